#pragma once

#include "platform/KeystrokeSender.h"
#include "platform/RunningApplication.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class Clipboard;
class FrontmostApplication;
class QMimeData;

// Puts a finished transcript at the text cursor of another application: the text goes on the
// clipboard, the remembered window comes back to the front, a synthetic paste keystroke
// follows, and 3 s later the user's own clipboard comes back, in every format it had, unless
// something else was copied meanwhile. Terminals that paste only the PRIMARY selection get the
// text there too, and their previous selection back the same way.
class PasteAgent : public QObject
{
    Q_OBJECT
public:
    // The waits between the steps: the target window needs a moment to come to the front and
    // take the keyboard, and the receiving application to read the clipboard.
    struct Delays
    {
        std::chrono::milliseconds activation{50};
        std::chrono::milliseconds keystroke{200};
        std::chrono::milliseconds restore{3000};
    };

    PasteAgent(Clipboard &clipboard, FrontmostApplication &frontmost, KeystrokeSender &keys,
               QObject *parent = nullptr);

    // Returns at once; the steps run later on the event loop. Without a target the keystroke
    // goes to whatever window is in front.
    void paste(const QString &text, const std::optional<RunningApplication> &target);

    // For tests, which need not wait as long as a desktop does.
    void setDelays(const Delays &delays) { m_delays = delays; }

    using PasteShortcut = KeystrokeSender::PasteShortcut;

    // The keystroke that pastes in an application: Ctrl+V; Ctrl+Shift+V in terminal emulators
    // (Ctrl+V is a control character there); Shift+Insert in xterm and rxvt, which bind no
    // other paste key.
    static PasteShortcut pasteShortcut(const QString &applicationId);
    // The key as the user reads it: "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert".
    static QString keyName(PasteShortcut shortcut);

Q_SIGNALS:
    // The paste keystroke went to the window in front.
    void keystrokeSent(KeystrokeSender::PasteShortcut shortcut);
    // No keystroke could be sent: the text stays on the clipboard for a paste by hand.
    void keystrokeRefused();
    // The sequence of one paste ended; restored tells whether the previous clipboard came back.
    void finished(bool restored);

private:
    // One paste on its way: what it put where, and what was there before.
    struct Run
    {
        QString text;
        std::optional<RunningApplication> target;
        std::shared_ptr<QMimeData> previousClipboard; // null when the clipboard was empty
        bool tookSelection = false;                   // the text went to PRIMARY as well
        std::optional<QString> previousSelection;
    };
    using RunPtr = std::shared_ptr<Run>;

    void activateThenPaste(const RunPtr &run);
    void activateTargetApp(const std::optional<RunningApplication> &target);
    void sendPasteKeystroke(const RunPtr &run);
    void restorePasteboard(const RunPtr &run);

    Clipboard &m_clipboard;
    FrontmostApplication &m_frontmost;
    KeystrokeSender &m_keys;
    Delays m_delays;
};
