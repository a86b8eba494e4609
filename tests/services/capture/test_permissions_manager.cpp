/*
 * Tests PermissionsManager against FakePermissionsBackend. The constructor reads the backend's
 * three states, and refresh reads them again and publishes them through signals. requestMic waits
 * on the backend and publishes its answer. Opening the accessibility settings and requesting
 * screen capture reach the backend but leave the manager's stored states alone until the next
 * refresh.
 */
#include "platform/fake/FakePermissionsBackend.h"
#include "services/capture/PermissionsManager.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

TEST(PermissionsManager, ANewInstanceShowsTheCurrentStates)
{
    FakePermissionsBackend backend;
    backend.micStatus = MicAuthorization::denied;
    backend.accessibilityTrusted = false;
    backend.screenCaptureGranted = true;
    PermissionsManager manager(&backend);
    EXPECT_EQ(manager.micStatus(), MicAuthorization::denied);
    EXPECT_FALSE(manager.accessibilityGranted());
    EXPECT_TRUE(manager.screenCaptureGranted());
}

TEST(PermissionsManager, RefreshPublishesEveryState)
{
    FakePermissionsBackend backend;
    PermissionsManager manager(&backend);
    QSignalSpy mic(&manager, &PermissionsManager::micStatusChanged);
    QSignalSpy changed(&manager, &PermissionsManager::changed);
    backend.micStatus = MicAuthorization::restricted;
    backend.screenCaptureGranted = false;
    manager.refresh();
    EXPECT_EQ(manager.micStatus(), MicAuthorization::restricted);
    EXPECT_FALSE(manager.screenCaptureGranted());
    EXPECT_EQ(mic.count(), 1);
    // changed fires three times for one refresh, once for each of the three states the manager
    // reports, while micStatusChanged fires once.
    EXPECT_EQ(changed.count(), 3);
}

// One case: the status before the request, whether the fake grants when asked, and the status
// expected afterwards.
struct MicRequestRow
{
    const char *name;
    MicAuthorization before;
    bool userGrants;
    MicAuthorization after;
};

using testsupport::PrintTo;

class MicRequestTest : public ::testing::TestWithParam<MicRequestRow>
{
};

// Each case, including those already decided, expects exactly one request and one activation to
// reach the backend.
TEST_P(MicRequestTest, PublishesTheOutcome)
{
    const MicRequestRow row = GetParam();
    FakePermissionsBackend backend;
    backend.micStatus = row.before;
    backend.grantMicOnRequest = row.userGrants;
    PermissionsManager manager(&backend);
    QCoro::waitFor(manager.requestMic());
    // A status that is already decided stays as it is: a denied status with the fake set to grant
    // still ends up denied.
    EXPECT_EQ(manager.micStatus(), row.after);
    EXPECT_EQ(backend.micRequests, 1);
    EXPECT_EQ(backend.activations, 1);
}

// The name lambda turns each row's name into the test suffix, as in
// Answers/MicRequestTest.PublishesTheOutcome/AlreadyDenied.
INSTANTIATE_TEST_SUITE_P(Answers, MicRequestTest,
                         ::testing::Values(MicRequestRow{"UndecidedGranted", MicAuthorization::notDetermined,
                                                         true, MicAuthorization::authorized},
                                           MicRequestRow{"UndecidedRefused", MicAuthorization::notDetermined,
                                                         false, MicAuthorization::denied},
                                           MicRequestRow{"AlreadyDenied", MicAuthorization::denied, true,
                                                         MicAuthorization::denied},
                                           MicRequestRow{"AlreadyRestricted", MicAuthorization::restricted,
                                                         true, MicAuthorization::restricted},
                                           MicRequestRow{"AlreadyAuthorized", MicAuthorization::authorized,
                                                         false, MicAuthorization::authorized}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PermissionsManager, AccessibilitySettingsPromptButChangeNothingUntilRefresh)
{
    FakePermissionsBackend backend;
    backend.accessibilityTrusted = false;
    PermissionsManager manager(&backend);
    backend.accessibilityTrusted = true; // the user grants it in the settings
    // The call prompts once and opens the accessibility pane once. It does not read the trust
    // state again, so the manager keeps the false it read at construction.
    manager.openAccessibilitySettings();
    EXPECT_EQ(backend.accessibilityPrompts, 1);
    EXPECT_EQ(backend.openedPanes,
              QList<PermissionsBackend::PrivacyPane>{PermissionsBackend::PrivacyPane::accessibility});
    EXPECT_FALSE(manager.accessibilityGranted());
    manager.refresh();
    EXPECT_TRUE(manager.accessibilityGranted());
}

TEST(PermissionsManager, ScreenCaptureRequestChangesNothingUntilRefresh)
{
    FakePermissionsBackend backend;
    backend.screenCaptureGranted = false;
    backend.grantScreenCaptureOnRequest = true;
    PermissionsManager manager(&backend);
    // The call returns true here, with the fake set to grant, yet screenCaptureGranted keeps the
    // constructor's false until refresh reads the backend.
    EXPECT_TRUE(manager.requestScreenCaptureAccess());
    EXPECT_FALSE(manager.screenCaptureGranted());
    manager.refresh();
    EXPECT_TRUE(manager.screenCaptureGranted());
}
