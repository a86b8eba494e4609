#pragma once

#include "platform/KeyBinding.h"
#include "platform/KeyMonitor.h"

#include <QObject>
#include <QPointer>

class GlobalShortcuts;
class RecordingControl;
class UserProfile;

// Turns keyboard input anywhere on the desktop into start, stop and cancel: the two named
// shortcuts, a tap of the right Super key alone (when enabled) and Escape.
class HotkeyManager final : public QObject
{
    Q_OBJECT
public:
    static inline const QString startRecordingName = QStringLiteral("startRecording");
    static inline const QString quickDictationName = QStringLiteral("quickDictation");
    static constexpr KeyBinding startRecordingDefault{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
    static constexpr KeyBinding quickDictationDefault{2, KeyBinding::shiftFlag | KeyBinding::altFlag};

    // Registers both shortcuts with their defaults and starts watching the key monitor (which
    // may be null where the desktop offers none: then only the shortcuts work).
    HotkeyManager(RecordingControl &appState, UserProfile &profile, GlobalShortcuts &shortcuts,
                  KeyMonitor *monitor, QObject *parent = nullptr);
    ~HotkeyManager() override;

private:
    void handleShortcut(bool quickDictation);
    // Gives up a waiting screenshot pick, when one waits.
    void endScreenshotPick();
    void installEventMonitors();
    void handleFlagsChanged(KeyMonitor::Key key, quint32 modifierFlags);
    void handleKeyDown(KeyMonitor::Key key);
    void toggleRecording();

    RecordingControl &m_appState;
    UserProfile &m_profile;
    QPointer<KeyMonitor> m_monitor;
    // The tap detector's whole memory: no key is kept beyond these two flags.
    bool m_rightCommandDown = false;
    bool m_rightCommandCandidate = false;
};
