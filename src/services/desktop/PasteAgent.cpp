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

bool PasteAgent::isTerminalEmulator(const QString &applicationId)
{
    static const QSet<QString> terminals{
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
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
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
    return terminals.contains(applicationId);
}

void PasteAgent::paste(const QString &text, const std::optional<RunningApplication> &target)
{
    // Everything the user had copied is kept, not only its text: an image or formatted text
    // must not be lost because a dictation passed through the clipboard.
    const Snapshot previous(m_clipboard.snapshot().release());
    m_clipboard.setText(text);
    QTimer::singleShot(m_delays.activation, this,
                       [this, text, target, previous] { activateThenPaste(text, target, previous); });
}

void PasteAgent::activateThenPaste(const QString &text, const std::optional<RunningApplication> &target,
                                   const Snapshot &previous)
{
    activateTargetApp(target);
    QTimer::singleShot(m_delays.keystroke, this,
                       [this, text, target, previous] { sendPasteKeystroke(text, target, previous); });
}

void PasteAgent::activateTargetApp(const std::optional<RunningApplication> &target)
{
    // A window that is gone cannot be activated; the keystroke then goes to whatever is in front.
    if (target)
        m_frontmost.activate(*target);
}

void PasteAgent::sendPasteKeystroke(const QString &text, const std::optional<RunningApplication> &target,
                                    const Snapshot &previous)
{
    // The keystroke lands in the window that is in front now, so that window decides its form.
    const std::optional<RunningApplication> receiver = m_frontmost.frontmostApplication();
    const QString applicationId = receiver ? receiver->applicationId
        : target                           ? target->applicationId
                                           : QString();
    const auto shortcut = isTerminalEmulator(applicationId) ? KeystrokeSender::PasteShortcut::ControlShiftV
                                                            : KeystrokeSender::PasteShortcut::ControlV;
    if (!m_keys.sendPasteKeystroke(shortcut)) {
        // Nothing was pasted: the text stays on the clipboard for the user to paste by hand.
        Q_EMIT finished(false);
        return;
    }
    if (!previous) {
        Q_EMIT finished(false);
        return;
    }
    QTimer::singleShot(m_delays.restore, this, [this, text, previous] { restorePasteboard(text, previous); });
}

void PasteAgent::restorePasteboard(const QString &text, const Snapshot &previous)
{
    // Anything copied since the paste is the user's newer choice and stays.
    if (m_clipboard.text() != text) {
        Q_EMIT finished(false);
        return;
    }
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
