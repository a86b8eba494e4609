#pragma once

#include "platform/PermissionsBackend.h"

// X11 has no privacy gates: the microphone is open to every client, synthetic input works
// wherever the server offers the XTEST extension, and any client of the display may read
// its pixels. The answers say what actually works on this display.
class X11PermissionsBackend : public PermissionsBackend
{
public:
    MicAuthorization micAuthorizationStatus() const override;
    QCoro::Task<bool> requestMicAccess() override;
    bool isAccessibilityTrusted(bool prompt) override;
    bool preflightScreenCapture() const override;
    bool requestScreenCapture() override;
    void activateApplication() override;
    // X11 has no settings page for these gates; for the microphone the desktop's sound
    // settings are opened where one of the known programs is installed.
    void openPrivacySettings(PrivacyPane pane) override;
    bool hasPrivacySettings(PrivacyPane pane) const override;
};
