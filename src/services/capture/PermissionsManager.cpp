/*
 * Keeps the last known microphone, accessibility and screen-capture states read from a
 * PermissionsBackend, and publishes each through its own signal plus changed(). The states are
 * read at construction and again on each refresh(). Only requestMic() updates a state by itself;
 * the other actions leave the cached values until the next refresh().
 */
#include "services/capture/PermissionsManager.h"

#include "platform/PermissionsBackend.h"

#include <QPointer>

PermissionsManager::PermissionsManager(PermissionsBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    refresh();
}

void PermissionsManager::refresh()
{
    setMicStatus(m_backend->micAuthorizationStatus());
    setAccessibilityGranted(m_backend->isAccessibilityTrusted(false));
    setScreenCaptureGranted(m_backend->preflightScreenCapture());
}

QCoro::Task<> PermissionsManager::requestMic()
{
    // The QPointer detects the manager being destroyed during the await; the local backend copy is
    // what the code after the await reads.
    QPointer<PermissionsManager> self(this);
    PermissionsBackend *backend = m_backend;
    backend->activateApplication();
    const bool granted = co_await backend->requestMicAccess();
    if (!self)
        co_return;
    // A refusal reads the real status from the backend instead of assuming denied.
    setMicStatus(granted ? MicAuthorization::authorized : backend->micAuthorizationStatus());
}

void PermissionsManager::openAccessibilitySettings()
{
    // Called with true, unlike refresh()'s false; its result is not used.
    m_backend->isAccessibilityTrusted(true);
    m_backend->openPrivacySettings(PermissionsBackend::PrivacyPane::accessibility);
}

bool PermissionsManager::requestScreenCaptureAccess()
{
    return m_backend->requestScreenCapture();
}

bool PermissionsManager::canOpenAccessibilitySettings() const
{
    return m_backend->hasPrivacySettings(PermissionsBackend::PrivacyPane::accessibility);
}

bool PermissionsManager::canOpenMicrophoneSettings() const
{
    return m_backend->hasPrivacySettings(PermissionsBackend::PrivacyPane::microphone);
}

void PermissionsManager::openMicrophoneSettings()
{
    m_backend->openPrivacySettings(PermissionsBackend::PrivacyPane::microphone);
}

// Every assignment is published, as observers of the states expect a notice per read.
void PermissionsManager::setMicStatus(MicAuthorization status)
{
    m_micStatus = status;
    Q_EMIT micStatusChanged(status);
    Q_EMIT changed();
}

void PermissionsManager::setAccessibilityGranted(bool granted)
{
    m_accessibilityGranted = granted;
    Q_EMIT accessibilityGrantedChanged(granted);
    Q_EMIT changed();
}

void PermissionsManager::setScreenCaptureGranted(bool granted)
{
    m_screenCaptureGranted = granted;
    Q_EMIT screenCaptureGrantedChanged(granted);
    Q_EMIT changed();
}
