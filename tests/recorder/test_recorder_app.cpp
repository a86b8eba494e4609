// The recorder on the real coordinator (on the platform fakes): it follows a whole capture and
// acts on the saved note through AppState.
#include "app/AppStateFixture.h"

#include "recorder/FloatingRecorderController.h"
#include "recorder/FloatingRecorderPillView.h"
#include "recorder/FloatingRecorderSurfaceView.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderPanel.h"
#include "recorder/SavedToastView.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class RecorderOnAppState : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        recorderanimation::setInstant(true);
    }

    // Builds the coordinator with its recorder, as the shell does.
    FloatingRecorderController &makeWithRecorder()
    {
        AppState &state = make();
        auto *controller = new FloatingRecorderController(state);
        state.setFloatingRecorderController(controller);
        return *controller;
    }

    static bool panelShown(const FloatingRecorderController &controller)
    {
        return controller.panel() && controller.panel()->isVisible();
    }
};

TEST_F(RecorderOnAppState, FollowsAWholeCapture)
{
    profile->setSavedConfirmationDuration(6.0);
    FloatingRecorderController &controller = makeWithRecorder();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.panel());

    record();
    ASSERT_TRUE(waitUntil([&] { return panelShown(controller); }));
    stopAndProcess();
    ASSERT_TRUE(app->recordingState().is(RecordingState::Kind::saved));
    QCoreApplication::processEvents();
    ASSERT_TRUE(panelShown(controller));
    SavedToastView *toast = controller.panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);

    // The toast acts on the saved note through the coordinator.
    toast->copyTranscript();
    EXPECT_EQ(clipboard.text(), savedNote().displayText());
    toast->pointerEntered();
    EXPECT_FALSE(app->hasSavedDismissPending());
    toast->pointerLeft();
    EXPECT_TRUE(app->hasSavedDismissPending());
    toast->chooseCategory(AnyCategory(NoteCategory::journal));
    ASSERT_TRUE(waitUntil([&] { return savedNote().category == NoteCategory::journal; }));
    EXPECT_EQ(app->noteStore()->notes().first().category, NoteCategory::journal);

    scheduler.advance(6100ms);
    EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::idle));
    ASSERT_TRUE(waitUntil([&] { return !panelShown(controller); }));
}

TEST_F(RecorderOnAppState, UndoFromTheToastDeletesTheNote)
{
    FloatingRecorderController &controller = makeWithRecorder();
    record();
    stopAndProcess();
    ASSERT_TRUE(waitUntil([&] { return panelShown(controller); }));
    ASSERT_EQ(app->noteStore()->notes().size(), 1);
    controller.panel()->surface()->pillView()->toast()->undo();
    ASSERT_TRUE(waitUntil([&] { return app->recordingState().is(RecordingState::Kind::idle); }));
    EXPECT_TRUE(app->noteStore()->notes().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !panelShown(controller); }));
}

TEST_F(RecorderOnAppState, ClearsADeniedMicrophoneAfterTheErrorTime)
{
    profile->setErrorDisplayDuration(4.0);
    FloatingRecorderController &controller = makeWithRecorder();
    permissions.micStatus = MicAuthorization::denied;
    auto starting = app->startRecording(false);
    ASSERT_TRUE(app->recordingState().is(RecordingState::Kind::permissionDenied));
    ASSERT_TRUE(waitUntil([&] { return panelShown(controller); }));
    scheduler.advance(3900ms);
    EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::permissionDenied));
    scheduler.advance(200ms);
    EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::idle));
    ASSERT_TRUE(waitUntil([&] { return !panelShown(controller); }));
}

TEST_F(RecorderOnAppState, SwitchesLayoutWithThePositionSetting)
{
    FloatingRecorderController &controller = makeWithRecorder();
    record();
    ASSERT_TRUE(waitUntil([&] { return panelShown(controller); }));
    profile->setPillPositionMode(PillPositionMode::notch);
    ASSERT_TRUE(waitUntil([&] { return controller.panel()->size() == QSize(620, 76); }));
    EXPECT_TRUE(controller.panel()->surface()->notchView());
    EXPECT_FALSE(controller.panel()->surface()->pillView());
}

} // namespace
