#pragma once

#include "platform/MicAuthorization.h"

#include <QCoroTask>

// The desktop's privacy gates: the microphone, synthetic input ("accessibility") and
// screen capture. Reads never prompt; only the request calls may ask the user.
class PermissionsBackend
{
public:
    enum class PrivacyPane { microphone, accessibility };

    virtual ~PermissionsBackend() = default;

    virtual MicAuthorization micAuthorizationStatus() const = 0;
    // Asks for microphone access once; true when it is granted.
    virtual QCoro::Task<bool> requestMicAccess() = 0;

    // With prompt set, the desktop may show its own trust question.
    virtual bool isAccessibilityTrusted(bool prompt) = 0;

    virtual bool preflightScreenCapture() const = 0;
    // Asks for screen-capture access; true when it is granted.
    virtual bool requestScreenCapture() = 0;

    // Brings this application to the front so a question shows above other windows.
    virtual void activateApplication() = 0;
    // Opens the desktop's settings page for a permission, where it has one.
    virtual void openPrivacySettings(PrivacyPane pane) = 0;
    // Whether the desktop has such a page, so a view can offer to open it or say what else
    // the user can do.
    virtual bool hasPrivacySettings(PrivacyPane /*pane*/) const { return false; }
};
