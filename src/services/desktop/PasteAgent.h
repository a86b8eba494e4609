#pragma once

#include "platform/RunningApplication.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class Clipboard;
class FrontmostApplication;
class KeystrokeSender;
class QMimeData;

// Puts a finished transcript at the text cursor of another application: the text goes on the
// clipboard, the remembered window comes back to the front, a synthetic paste keystroke
// follows, and 3 s later the user's own clipboard comes back, in every format it had, unless
// something else was copied meanwhile.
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

    // Terminal emulators paste with Ctrl+Shift+V (Ctrl+V is a control character there).
    static bool isTerminalEmulator(const QString &applicationId);

Q_SIGNALS:
    // The sequence of one paste ended; restored tells whether the previous clipboard came back.
    void finished(bool restored);

private:
    using Snapshot = std::shared_ptr<QMimeData>;

    void activateThenPaste(const QString &text, const std::optional<RunningApplication> &target,
                           const Snapshot &previous);
    void activateTargetApp(const std::optional<RunningApplication> &target);
    void sendPasteKeystroke(const QString &text, const std::optional<RunningApplication> &target,
                            const Snapshot &previous);
    void restorePasteboard(const QString &text, const Snapshot &previous);

    Clipboard &m_clipboard;
    FrontmostApplication &m_frontmost;
    KeystrokeSender &m_keys;
    Delays m_delays;
};
