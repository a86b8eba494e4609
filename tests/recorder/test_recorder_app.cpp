// The recorder on the real coordinator (on the platform fakes): it follows a whole capture and
// acts on the saved note through AppState.
#include "app/AppStateFixture.h"

#include "recorder/FloatingRecorderController.h"
#include "recorder/FloatingRecorderPillView.h"
#include "recorder/FloatingRecorderSurfaceView.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderPanel.h"
#include "recorder/SavedToastView.h"
#include "services/desktop/HotkeyManager.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Runs the recorder over the app coordinator from AppStateFixture, with instant animations so
// panel changes need no waiting on animations.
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
        // The controller is created over the app and then handed to it, in that order.
        AppState &state = make();
        auto *controller = new FloatingRecorderController(state);
        state.setFloatingRecorderController(controller);
        return *controller;
    }

    // False when no panel exists yet.
    static bool panelShown(const FloatingRecorderController &controller)
    {
        return controller.panel() && controller.panel()->isVisible();
    }
};

TEST_F(RecorderOnAppState, FollowsAWholeCapture)
{
    // The confirmation lasts 6 seconds; the 6100 ms advance below passes it.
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
    // The toast is reached through the panel's surface and pill view.
    SavedToastView *toast = controller.panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);

    // The toast acts on the saved note through the coordinator.
    toast->copyTranscript();
    // The fake clipboard receives the saved note's display text.
    EXPECT_EQ(clipboard.text(), savedNote().displayText());
    // The pointer on the toast stops the pending dismissal, and leaving starts it again.
    toast->pointerEntered();
    EXPECT_FALSE(app->hasSavedDismissPending());
    toast->pointerLeft();
    EXPECT_TRUE(app->hasSavedDismissPending());
    // The category change lands later, so the test waits for it before checking the store.
    toast->chooseCategory(AnyCategory(NoteCategory::journal));
    ASSERT_TRUE(waitUntil([&] { return savedNote().category == NoteCategory::journal; }));
    EXPECT_EQ(app->noteStore()->notes().first().category, NoteCategory::journal);

    // Advancing the test scheduler past 6 seconds ends the saved state.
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
    // Undo deletes the note and returns the app to idle.
    controller.panel()->surface()->pillView()->toast()->undo();
    ASSERT_TRUE(waitUntil([&] { return app->recordingState().is(RecordingState::Kind::idle); }));
    EXPECT_TRUE(app->noteStore()->notes().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !panelShown(controller); }));
}

TEST_F(RecorderOnAppState, ClearsADeniedMicrophoneAfterTheErrorTime)
{
    // At 3.9 seconds the denied state holds; 200 ms more, past 4 seconds, clears it.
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
    // The notch setting swaps the pill view for the notch view and resizes the panel to 76.
    profile->setPillPositionMode(PillPositionMode::notch);
    ASSERT_TRUE(waitUntil([&] { return controller.panel()->size() == QSize(620, 76); }));
    EXPECT_TRUE(controller.panel()->surface()->notchView());
    EXPECT_FALSE(controller.panel()->surface()->pillView());
}

// What the user did on the toast before pressing a shortcut, and whether the shortcut then
// ends the saved note and starts: only where nothing on screen would end the saved state.
struct ShortcutOnToastRow
{
    // The name, what is done on the toast, and whether a shortcut then starts a recording.
    const char *name;
    std::function<void(SavedToastView &)> act;
    bool starts;
};

using testsupport::PrintTo;

class ShortcutDuringTheSavedNote : public RecorderOnAppState,
                                   public ::testing::WithParamInterface<ShortcutOnToastRow>
{
};

TEST_P(ShortcutDuringTheSavedNote, StartsOnlyWhereNothingElseWouldEndIt)
{
    FloatingRecorderController &controller = makeWithRecorder();
    record();
    stopAndProcess();
    ASSERT_TRUE(app->recordingState().is(RecordingState::Kind::saved));
    ASSERT_TRUE(app->activeWorkflowCapsule());
    ASSERT_TRUE(waitUntil([&] { return panelShown(controller); }));
    SavedToastView *toast = controller.panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);
    GetParam().act(*toast);

    // Both default bindings are tried, recording and quick dictation, each from a fresh saved
    // note.
    for (const auto &[binding, quick] : {std::pair{HotkeyManager::startRecordingDefault, false},
                                         std::pair{HotkeyManager::quickDictationDefault, true}}) {
        SCOPED_TRACE(quick ? "quick dictation" : "record");
        // The count before the press, to show that starting keeps the note.
        const qsizetype stored = app->noteStore()->notes().size();
        grabber.press(binding);
        // Where nothing starts, the state stays saved after events run.
        if (!GetParam().starts) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::saved));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return app->recordingState().is(RecordingState::Kind::recording); }));
        EXPECT_EQ(app->quickDictationActive(), quick);
        EXPECT_FALSE(app->activeWorkflowCapsule()) << "the saved note ended as its dismissal ends it";
        EXPECT_EQ(app->noteStore()->notes().size(), stored) << "and stays stored";
        // Cancelling and recording again gives the next binding a new toast, and the row's action
        // is repeated on it.
        app->cancelRecording();
        // The next round starts from the same place.
        record();
        stopAndProcess();
        ASSERT_TRUE(app->recordingState().is(RecordingState::Kind::saved));
        ASSERT_TRUE(waitUntil([&] { return controller.panel()->surface()->pillView()->toast(); }));
        toast = controller.panel()->surface()->pillView()->toast();
        GetParam().act(*toast);
    }
    // Closes any picker a row left open.
    toast->closeCategoryPicker();
    toast->closeScreenshotPicker();
}

// Recording starts after a workflow pick, also after the pointer left, or after a picker was
// closed and the pointer came back; it does not start with no pick, after a picker closed without
// the pointer returning, with a picker open, or with the pointer over the toast.
INSTANTIATE_TEST_SUITE_P(
    Recorder, ShortcutDuringTheSavedNote,
    ::testing::Values(
        ShortcutOnToastRow{"workflowPicked", [](SavedToastView &t) { t.pickWorkflow(WorkflowKind::review); },
                           true},
        ShortcutOnToastRow{"workflowPickedAndThePointerGone",
                           [](SavedToastView &t) {
                               t.pointerEntered();
                               t.pickWorkflow(WorkflowKind::build);
                               t.pointerLeft();
                           },
                           true},
        ShortcutOnToastRow{"workflowPickedPickerClosedAndThePointerBack",
                           [](SavedToastView &t) {
                               t.pickWorkflow(WorkflowKind::extractActions);
                               t.openCategoryPicker();
                               t.closeCategoryPicker();
                               t.pointerEntered();
                           },
                           true},
        ShortcutOnToastRow{"dismissalRunning", [](SavedToastView &) {}, false},
        ShortcutOnToastRow{"workflowPickedThenAPickerClosed",
                           [](SavedToastView &t) {
                               t.pickWorkflow(WorkflowKind::review);
                               t.openScreenshotPicker();
                               t.closeScreenshotPicker();
                           },
                           false},
        ShortcutOnToastRow{"workflowPickedCategoryPickerOpen",
                           [](SavedToastView &t) {
                               t.pickWorkflow(WorkflowKind::review);
                               t.openCategoryPicker();
                           },
                           false},
        ShortcutOnToastRow{"workflowPickedScreenshotPickerOpen",
                           [](SavedToastView &t) {
                               t.pickWorkflow(WorkflowKind::review);
                               t.openScreenshotPicker();
                           },
                           false},
        ShortcutOnToastRow{"pointerOverTheToast", [](SavedToastView &t) { t.pointerEntered(); }, false}),
    testsupport::RowTestName());

} // namespace
