#include "services/desktop/HotkeyManager.h"

#include "model/UserProfile.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/RecordingControl.h"

HotkeyManager::HotkeyManager(RecordingControl &appState, UserProfile &profile, GlobalShortcuts &shortcuts,
                             KeyMonitor *monitor, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_profile(profile)
    , m_monitor(monitor)
{
    // The connection ends with this object, so a key-down after teardown does nothing.
    connect(&shortcuts, &GlobalShortcuts::activated, this, [this](const QString &name) {
        if (name == startRecordingName)
            handleShortcut(false);
        else if (name == quickDictationName)
            handleShortcut(true);
    });
    shortcuts.registerShortcut(startRecordingName, startRecordingDefault);
    shortcuts.registerShortcut(quickDictationName, quickDictationDefault);
    installEventMonitors();
}

HotkeyManager::~HotkeyManager()
{
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
}

void HotkeyManager::installEventMonitors()
{
    if (!m_monitor)
        return;
    // One desktop-wide monitor sees the keys of every window, ours included, so the separate
    // monitors for our own windows are not needed. Its signals arrive on the main thread.
    connect(m_monitor, &KeyMonitor::flagsChanged, this, &HotkeyManager::handleFlagsChanged);
    connect(m_monitor, &KeyMonitor::keyDown, this, &HotkeyManager::handleKeyDown);
}

void HotkeyManager::handleShortcut(bool quickDictation)
{
    // A pick of a window or region gives way to a press that acts: the shortcut does at once
    // what it always does. A press that does nothing leaves the pick alone.
    switch (m_appState.recordingState().kind()) {
    case RecordingState::Kind::recording:
        endScreenshotPick();
        m_appState.stopRecording();
        break;
    case RecordingState::Kind::idle:
    case RecordingState::Kind::transcriptionFailed:
    case RecordingState::Kind::permissionDenied:
        endScreenshotPick();
        m_appState.startRecording(quickDictation);
        break;
    case RecordingState::Kind::saved:
        // A saved note normally goes by itself shortly; one held for good (a workflow kind
        // was picked on the toast) would leave the shortcuts dead until the user came back
        // to it, so the shortcut ends it and starts the capture.
        if (m_appState.endSavedStateHeldForGood()) {
            endScreenshotPick();
            m_appState.startRecording(quickDictation);
        }
        break;
    case RecordingState::Kind::processing:
        break;
    }
}

void HotkeyManager::endScreenshotPick()
{
    if (m_appState.screenshotPickWaiting())
        m_appState.endScreenshotPick();
}

void HotkeyManager::toggleRecording()
{
    handleShortcut(false);
}

void HotkeyManager::handleFlagsChanged(KeyMonitor::Key key, quint32 modifierFlags)
{
    if (!m_profile.rightCommandShortcutEnabled()) {
        m_rightCommandDown = false;
        m_rightCommandCandidate = false;
        return;
    }
    if (key == KeyMonitor::Key::RightSuper) {
        if (modifierFlags & KeyBinding::superFlag) {
            if (!m_rightCommandDown) {
                m_rightCommandDown = true;
                // Super alone: any other modifier or Caps Lock spoils the tap.
                m_rightCommandCandidate = (modifierFlags & 0xffff0000) == KeyBinding::superFlag;
            }
        } else if (m_rightCommandDown) {
            const bool wasCandidate = m_rightCommandCandidate;
            m_rightCommandDown = false;
            m_rightCommandCandidate = false;
            if (wasCandidate)
                toggleRecording();
        }
        return;
    }
    if (m_rightCommandDown)
        m_rightCommandCandidate = false;
}

void HotkeyManager::handleKeyDown(KeyMonitor::Key key)
{
    if (key == KeyMonitor::Key::Escape) {
        // Escape in a screenshot pick gives up the pick alone (its own grab sees it), never
        // the recording it was taken for.
        if (!m_appState.screenshotPickWaiting())
            m_appState.cancelRecording();
        return;
    }
    if (m_profile.rightCommandShortcutEnabled() && m_rightCommandDown && key != KeyMonitor::Key::RightSuper)
        m_rightCommandCandidate = false;
}
