#pragma once

#include "platform/MicAuthorization.h"

#include <QCoroTask>
#include <QObject>

class PermissionsBackend;

// The microphone, accessibility (synthetic paste) and screen-capture permissions as
// published state. Reads never prompt; requests go through the desktop.
class PermissionsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MicAuthorization micStatus READ micStatus NOTIFY micStatusChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY accessibilityGrantedChanged)
    Q_PROPERTY(bool screenCaptureGranted READ screenCaptureGranted NOTIFY screenCaptureGrantedChanged)

public:
    // The backend is not owned and must outlive the manager. Construction reads the states.
    explicit PermissionsManager(PermissionsBackend *backend, QObject *parent = nullptr);

    MicAuthorization micStatus() const { return m_micStatus; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    bool screenCaptureGranted() const { return m_screenCaptureGranted; }

    // Reads the three states again, without asking the user.
    void refresh();
    // Asks for microphone access and publishes the outcome.
    QCoro::Task<> requestMic();
    // Lets the desktop ask for accessibility trust and opens its settings page, where it
    // has one. The published state changes only at the next refresh.
    void openAccessibilitySettings();
    // Whether the desktop has such a page, so a view offers to open it only where it can.
    bool canOpenAccessibilitySettings() const;
    // Asks the desktop for screen-capture access; the published state changes only at the
    // next refresh.
    bool requestScreenCaptureAccess();
    // The desktop's microphone (sound) settings, where it has them; the published state
    // changes at the next refresh (the window refreshes when it becomes active again).
    bool canOpenMicrophoneSettings() const;
    void openMicrophoneSettings();

Q_SIGNALS:
    void micStatusChanged(MicAuthorization status);
    void accessibilityGrantedChanged(bool granted);
    void screenCaptureGrantedChanged(bool granted);
    // Any of the three was assigned, for observers that relay every change.
    void changed();

private:
    void setMicStatus(MicAuthorization status);
    void setAccessibilityGranted(bool granted);
    void setScreenCaptureGranted(bool granted);

    PermissionsBackend *m_backend;
    MicAuthorization m_micStatus = MicAuthorization::notDetermined;
    bool m_accessibilityGranted = false;
    bool m_screenCaptureGranted = false;
};
