#include "services/desktop/PasteAgent.h"

#include "platform/Clipboard.h"
#include "platform/FrontmostApplication.h"
#include "platform/KeystrokeSender.h"

#include <QMimeData>
#include <QSet>
#include <QTimer>

PasteAgent::PasteAgent(Clipboard &clipboard, FrontmostApplication &frontmost, KeystrokeSender &keys,
                       QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_frontmost(frontmost)
    , m_keys(keys)
{
}

PasteAgent::PasteShortcut PasteAgent::pasteShortcut(const QString &applicationId)
{
    static const QSet<QString> controlShiftV{
        // the terminals of the capture-context table by their macOS identifiers
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("com.github.wez.wezterm"),
        // Linux: reverse-DNS ids and lower-cased window classes
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.Ptyxis"),
        QStringLiteral("ptyxis"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.alacritty.Alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("terminology"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("com.raggesilver.BlackBox"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("dev.warp.Warp"),
        QStringLiteral("warp"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("ghostty"),
        QStringLiteral("contour"),
        QStringLiteral("org.contourterminal.Contour"),
    };
    // Stock xterm types ^V on Ctrl+Shift+V; these paste with Shift+Insert alone.
    static const QSet<QString> shiftInsert{
        QStringLiteral("xterm"), QStringLiteral("uxterm"),       QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),  QStringLiteral("rxvt-unicode"), QStringLiteral("urxvt-unicode"),
    };
    if (shiftInsert.contains(applicationId))
        return PasteShortcut::ShiftInsert;
    if (controlShiftV.contains(applicationId))
        return PasteShortcut::ControlShiftV;
    return PasteShortcut::ControlV;
}

QString PasteAgent::keyName(PasteShortcut shortcut)
{
    switch (shortcut) {
    case PasteShortcut::ControlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    case PasteShortcut::ShiftInsert:
        return QStringLiteral("Shift+Insert");
    case PasteShortcut::ControlV:
        break;
    }
    return QStringLiteral("Ctrl+V");
}

void PasteAgent::paste(const QString &text, const std::optional<RunningApplication> &target)
{
    auto run = std::make_shared<Run>();
    run->text = text;
    run->target = target;
    // Everything the user had copied is kept, not only its text: an image or formatted text
    // must not be lost because a dictation passed through the clipboard.
    run->previousClipboard.reset(m_clipboard.snapshot().release());
    m_clipboard.setText(text);
    QTimer::singleShot(m_delays.activation, this, [this, run] { activateThenPaste(run); });
}

void PasteAgent::activateThenPaste(const RunPtr &run)
{
    activateTargetApp(run->target);
    QTimer::singleShot(m_delays.keystroke, this, [this, run] { sendPasteKeystroke(run); });
}

void PasteAgent::activateTargetApp(const std::optional<RunningApplication> &target)
{
    // A window that is gone cannot be activated; the keystroke then goes to whatever is in front.
    if (target)
        m_frontmost.activate(*target);
}

void PasteAgent::sendPasteKeystroke(const RunPtr &run)
{
    // The keystroke lands in the window that is in front now, so that window decides its form.
    const std::optional<RunningApplication> receiver = m_frontmost.frontmostApplication();
    const QString applicationId = receiver ? receiver->applicationId
        : run->target                      ? run->target->applicationId
                                           : QString();
    const PasteShortcut shortcut = pasteShortcut(applicationId);
    if (shortcut == PasteShortcut::ShiftInsert) {
        // Shift+Insert pastes the PRIMARY selection, not the clipboard.
        run->previousSelection = m_clipboard.selectionText();
        run->tookSelection = true;
        m_clipboard.setSelectionText(run->text);
    }
    if (!m_keys.sendPasteKeystroke(shortcut)) {
        // Nothing was pasted: the text stays on the clipboard for the user to paste by hand.
        Q_EMIT keystrokeRefused();
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT keystrokeSent(shortcut);
    if (!run->previousClipboard && !run->previousSelection) {
        Q_EMIT finished(false);
        return;
    }
    QTimer::singleShot(m_delays.restore, this, [this, run] { restorePasteboard(run); });
}

void PasteAgent::restorePasteboard(const RunPtr &run)
{
    // Anything copied or selected since the paste is the user's newer choice and stays.
    if (run->previousSelection && m_clipboard.selectionText() == run->text)
        m_clipboard.setSelectionText(run->previousSelection);
    if (!run->previousClipboard || m_clipboard.text() != run->text) {
        Q_EMIT finished(false);
        return;
    }
    const std::shared_ptr<QMimeData> &previous = run->previousClipboard;
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : previous->formats()) {
        if (format == QLatin1String("application/x-qt-image"))
            continue; // the decoded image, set below
        const QByteArray bytes = previous->data(format);
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    if (previous->hasImage())
        copy->setImageData(previous->imageData());
    m_clipboard.restore(std::move(copy));
    Q_EMIT finished(true);
}
