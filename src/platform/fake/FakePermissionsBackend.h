#pragma once

#include "platform/PermissionsBackend.h"

#include <QList>

// Permission states set by a test, with the desktop's answers to requests and a record of
// what was asked, so the states X11 never reaches can be exercised.
class FakePermissionsBackend : public PermissionsBackend
{
public:
    MicAuthorization micStatus = MicAuthorization::authorized;
    // What the user answers when asked while the status is NotDetermined.
    bool grantMicOnRequest = true;
    bool accessibilityTrusted = true;
    bool screenCaptureGranted = true;
    // What the user answers when asked for screen capture.
    bool grantScreenCaptureOnRequest = false;

    int micRequests = 0;
    int accessibilityPrompts = 0;
    int screenCaptureRequests = 0;
    int activations = 0;
    QList<PrivacyPane> openedPanes;
    // Whether the desktop has a settings page to open for the permissions.
    bool hasSettingsPages = false;

    MicAuthorization micAuthorizationStatus() const override { return micStatus; }

    QCoro::Task<bool> requestMicAccess() override
    {
        ++micRequests;
        // Like the desktop, only an undecided status is asked about.
        if (micStatus == MicAuthorization::notDetermined)
            micStatus = grantMicOnRequest ? MicAuthorization::authorized : MicAuthorization::denied;
        co_return micStatus == MicAuthorization::authorized;
    }

    bool isAccessibilityTrusted(bool prompt) override
    {
        if (prompt)
            ++accessibilityPrompts;
        return accessibilityTrusted;
    }

    bool preflightScreenCapture() const override { return screenCaptureGranted; }

    bool requestScreenCapture() override
    {
        ++screenCaptureRequests;
        if (!screenCaptureGranted && grantScreenCaptureOnRequest)
            screenCaptureGranted = true;
        return screenCaptureGranted;
    }

    void activateApplication() override { ++activations; }
    void openPrivacySettings(PrivacyPane pane) override { openedPanes.append(pane); }
    bool hasPrivacySettings(PrivacyPane) const override { return hasSettingsPages; }
};
