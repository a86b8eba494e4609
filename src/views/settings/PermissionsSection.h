#pragma once

#include <QWidget>

class AppState;
class PermissionCard;

// "Permissions": the microphone, screen recording and paste at cursor, each with its state
// and, while missing, the way to grant it. All three follow PermissionsManager, so this
// section and the main window's permission banner always agree.
class PermissionsSection : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsSection(AppState &appState, QWidget *parent = nullptr);

    PermissionCard *microphoneCard() const { return m_microphone; }
    PermissionCard *screenRecordingCard() const { return m_screenRecording; }
    PermissionCard *accessibilityCard() const { return m_accessibility; }

    void requestMicrophoneAccess();
    void openMicrophoneSettings();
    void enableScreenRecording();

private:
    void refresh();
    void handleMicrophoneButton();

    AppState &m_appState;
    PermissionCard *m_microphone;
    PermissionCard *m_screenRecording;
    PermissionCard *m_accessibility;
};
