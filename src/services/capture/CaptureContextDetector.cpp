/*
 * Maps the id of the application in front to a capture kind (code, colleague, email, browser or
 * writing) through a static table, and gathers its id, other ids, window title and name into a
 * DetectedContext. The table is flattened on first use into one hash keyed by id, so each lookup
 * is a single exact match, with general for any id not listed. A row may also name
 * LinuxApplication entries, whose ids from LinuxApplicationIds join that row's kind.
 */
#include "services/capture/CaptureContextDetector.h"

#include "model/LinuxApplicationIds.h"
#include "platform/FrontmostApplication.h"

#include <QHash>

namespace {

// One row of the table: a kind, the literal ids that select it, and applications whose ids are
// added to it.
struct ContextIds
{
    CaptureContext context;
    // String literals, converted to QString only when contextById builds the hash.
    std::initializer_list<const char *> ids;
    // Applications whose Linux ids the built-in templates' triggers share.
    std::initializer_list<LinuxApplication> applications = {};
};

// Each kind lists the macOS bundle identifiers first, then the Linux ids of the same and
// similar applications: reverse-DNS ids (GTK, Flatpak) and lower-cased WM_CLASS classes.
const ContextIds contextTable[] = {
    {CaptureContext::code,
     {"com.apple.Terminal", "com.googlecode.iterm2", "net.kovidgoyal.kitty", "com.apple.dt.Xcode",
      "com.microsoft.VSCode", "io.zed.Zed", "com.github.wez.wezterm",
      // terminals
      "org.gnome.Terminal", "gnome-terminal", "gnome-terminal-server", "org.gnome.Console", "kgx",
      "org.gnome.Ptyxis", "ptyxis", "org.kde.konsole", "konsole", "org.kde.yakuake", "yakuake",
      "xfce4-terminal", "org.xfce.terminal", "kitty", "alacritty", "org.alacritty.Alacritty",
      "org.wezfurlong.wezterm", "wezterm", "foot", "footclient", "com.gexperts.Tilix", "tilix", "terminator",
      "lxterminal", "mate-terminal", "qterminal", "xterm", "uxterm", "urxvt", "rxvt", "st", "st-256color",
      "terminology", "io.elementary.terminal", "com.raggesilver.BlackBox", "guake", "tilda", "sakura",
      "cool-retro-term", "deepin-terminal", "dev.warp.Warp", "warp", "com.mitchellh.ghostty", "ghostty",
      // editors and IDEs
      "vscodium", "com.vscodium.codium", "dev.zed.Zed", "zed", "jetbrains-idea", "jetbrains-idea-ce",
      "jetbrains-pycharm", "jetbrains-pycharm-ce", "jetbrains-clion", "jetbrains-goland",
      "jetbrains-webstorm", "jetbrains-rider", "jetbrains-phpstorm", "jetbrains-rubymine",
      "jetbrains-rustrover", "jetbrains-studio", "com.jetbrains.IntelliJ-IDEA-Community",
      "com.jetbrains.PyCharm-Community", "com.google.AndroidStudio", "sublime_text", "com.sublimetext.three",
      "org.kde.kate", "kate", "org.kde.kwrite", "kwrite", "org.kde.kdevelop", "kdevelop", "org.gnome.Builder",
      "gnome-builder", "org.gnome.gedit", "gedit", "org.gnome.TextEditor", "gnome-text-editor",
      "org.xfce.mousepad", "mousepad", "pluma", "xed", "org.geany.Geany", "geany", "emacs", "org.gnu.emacs",
      "gvim", "neovide", "org.qt-project.qtcreator", "qtcreator", "lapce", "dev.lapce.lapce"},
     {LinuxApplication::visualStudioCode, LinuxApplication::cursor}},
    {CaptureContext::colleague,
     {"com.tinyspeck.slackmacgap",
      "com.microsoft.teams2",
      "com.hnc.Discord",
      "com.telegram.desktop",
      "ru.keepcoder.Telegram",
      "org.telegram.desktop",
      "telegram-desktop",
      "telegramdesktop",
      "teams-for-linux",
      "com.github.IsmaelMartinez.teams_for_linux",
      "microsoft teams - preview",
      "signal",
      "org.signal.Signal",
      "element",
      "im.riot.Riot",
      "mattermost",
      "com.mattermost.Desktop",
      "rocket.chat",
      "chat.rocket.RocketChat",
      "zulip",
      "org.zulip.Zulip",
      "org.gnome.Fractal",
      "fractal",
      "org.gnome.Polari",
      "polari",
      "hexchat",
      "io.github.Hexchat",
      "nheko",
      "io.github.NhekoReborn.Nheko",
      "skypeforlinux",
      "com.skype.Client",
      "whatsapp-for-linux",
      "com.github.eneshecan.WhatsAppForLinux",
      "ferdium",
      "org.ferdium.Ferdium",
      "org.kde.neochat",
      "neochat"},
     {LinuxApplication::slack, LinuxApplication::discord}},
    {CaptureContext::email,
     {"com.apple.mail", "com.mimestream.Mimestream", "io.hey.desktop", "com.superhuman.Superhuman",
      "betterbird", "eu.betterbird.Betterbird", "geary", "org.gnome.Geary", "kmail", "kmail2",
      "org.kde.kmail2", "mailspring", "com.getmailspring.Mailspring", "claws-mail",
      "org.claws_mail.Claws-Mail", "hey"},
     {LinuxApplication::evolution, LinuxApplication::thunderbird}},
    {CaptureContext::browser,
     {"com.apple.Safari",
      "com.google.Chrome",
      "company.thebrowser.Browser",
      "org.mozilla.firefox",
      "com.brave.Browser",
      "firefox",
      "firefox-esr",
      "navigator",
      "google-chrome",
      "google-chrome-stable",
      "chromium",
      "chromium-browser",
      "org.chromium.Chromium",
      "brave-browser",
      "microsoft-edge",
      "com.microsoft.Edge",
      "vivaldi-stable",
      "com.vivaldi.Vivaldi",
      "opera",
      "com.opera.Opera",
      "librewolf",
      "io.gitlab.librewolf-community",
      "org.gnome.Epiphany",
      "epiphany",
      "falkon",
      "org.kde.falkon",
      "zen",
      "app.zen_browser.zen",
      "waterfox",
      "net.waterfox.waterfox",
      "floorp",
      "one.ablaze.floorp",
      "qutebrowser",
      "org.qutebrowser.qutebrowser"}},
    {CaptureContext::writing,
     {"com.apple.Notes",
      "md.obsidian",
      "de.ralphalkemade.iAWriter",
      "net.shinyfrog.bear",
      "com.dayoneapp.dayone",
      "joplin",
      "net.cozic.joplin_desktop",
      "logseq",
      "com.logseq.Logseq",
      "notion-app",
      "notion-app-enhanced",
      "standard notes",
      "org.standardnotes.standardnotes",
      "simplenote",
      "com.simplenote.Simplenote",
      "org.gnome.Notes",
      "bijiben",
      "org.gnome.World.Iotas",
      "iotas",
      "com.github.xournalpp.xournalpp",
      "xournalpp",
      "zettlr",
      "com.zettlr.Zettlr",
      "typora",
      "io.typora.Typora",
      "marktext",
      "com.github.marktext.marktext",
      "ghostwriter",
      "org.kde.ghostwriter",
      "apostrophe",
      "org.gnome.gitlab.somas.Apostrophe",
      "focuswriter",
      "org.gottcode.FocusWriter",
      "notesnook",
      "com.notesnook.Notesnook",
      "trilium notes",
      "com.github.zadam.trilium",
      "libreoffice-writer",
      "org.libreoffice.LibreOffice.writer",
      "abiword",
      "com.abisource.AbiWord",
      "org.kde.calligrawords",
      "calligrawords",
      "anytype",
      "io.anytype.anytype",
      "affine",
      "pro.affine.AFFiNE",
      "cherrytree",
      "com.giuspen.cherrytree",
      "zim",
      "org.zim_wiki.Zim"},
     {LinuxApplication::obsidian}},
};

// Built once by the lambda on the first call and kept for the program's life; C++ runs a
// function-local static's initialiser once, even when first calls come from several threads.
const QHash<QString, CaptureContext> &contextById()
{
    static const QHash<QString, CaptureContext> table = [] {
        QHash<QString, CaptureContext> byId;
        // Rows are visited in table order, and within a row the literal ids come before the
        // applications' ids, so that order settles every id listed twice.
        for (const ContextIds &row : contextTable) {
            for (const char *id : row.ids) {
                // The first kind listing an id wins, as in a search in table order.
                const QString key = QString::fromLatin1(id);
                // Example: an id listed under code and again under browser stays code. An id from
                // a row's applications never replaces one from an earlier row, but wins over the
                // same id in a later row.
                if (!byId.contains(key))
                    byId.insert(key, row.context);
            }
            // Empty for rows that name no applications, such as browser.
            for (const LinuxApplication application : row.applications) {
                // These ids are inserted as they come, with no case folding.
                for (const QString &id : LinuxApplicationIds::of(application)) {
                    if (!byId.contains(id))
                        byId.insert(id, row.context);
                }
            }
        }
        return byId;
    }();
    return table;
}

} // namespace

CaptureContext CaptureContextDetector::forBundleID(const QString &bundleID)
{
    // Example: "firefox" gives browser, while "Firefox" or an unknown id gets general as the
    // default of value().
    return contextById().value(bundleID, CaptureContext::general);
}

std::optional<QString> CaptureContextDetector::focusedWindowTitle(FrontmostApplication &frontmost,
                                                                  const RunningApplication &application)
{
    // Nothing is cached: each call asks the FrontmostApplication again.
    return frontmost.windowTitle(application);
}

DetectedContext CaptureContextDetector::detect(FrontmostApplication &frontmost,
                                               const std::optional<RunningApplication> &application)
{
    DetectedContext context;
    // No application and an empty id both return the default-constructed context untouched, so no
    // kind is looked up and no window title is read.
    if (!application || application->applicationId.isEmpty())
        return context;
    context.bundleID = application->applicationId;
    // Other ids are only copied for the caller; the kind comes from the primary id alone, so an
    // application listed only under one of its other ids stays general.
    context.otherBundleIDs = application->otherIds;
    context.captureContext = forBundleID(application->applicationId);
    // The title is read for every application with an id, whatever its kind.
    context.windowTitle = focusedWindowTitle(frontmost, *application);
    // An empty name leaves appName at its default instead of setting it to an empty string.
    if (!application->name.isEmpty())
        context.appName = application->name;
    return context;
}
