/*
 * Checks what the X11 permissions backend reports through PermissionsManager. On a working
 * display, the microphone, synthetic input and screen capture all count as granted, and requesting
 * or opening settings changes none of that. Pointed at a display that does not exist, only the
 * microphone stays authorized.
 */
#include "platform/x11/X11PermissionsBackend.h"
#include "services/capture/PermissionsManager.h"

#include <gtest/gtest.h>

#include <QCoroTask>

// What the X11 backend reports on a real display, and without one.
TEST(X11Permissions, ReportsWhatWorksOnThisDisplay)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    X11PermissionsBackend backend;
    PermissionsManager manager(&backend);
    EXPECT_EQ(manager.micStatus(), MicAuthorization::authorized);
    EXPECT_TRUE(manager.accessibilityGranted()) << "Xvfb offers XTEST";
    EXPECT_TRUE(manager.screenCaptureGranted());

    QCoro::waitFor(manager.requestMic());
    EXPECT_EQ(manager.micStatus(), MicAuthorization::authorized);
    manager.openAccessibilitySettings(); // opens nothing on X11
    EXPECT_TRUE(manager.accessibilityGranted());
}

TEST(X11Permissions, WithoutADisplayNothingIsGranted)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");
    X11PermissionsBackend backend;
    PermissionsManager manager(&backend);
    // DISPLAY is put back before any query, so the answers below depend on the display the backend
    // saw when it was built.
    qputenv("DISPLAY", display);
    EXPECT_EQ(manager.micStatus(), MicAuthorization::authorized);
    EXPECT_FALSE(manager.accessibilityGranted());
    EXPECT_FALSE(manager.screenCaptureGranted());
}
