/*
 * Tests the saved-note toast against a scripted model that records, as strings, each call the
 * toast makes to it. A parameterised table pairs user actions on the toast with the exact ordered
 * list of dismissal and model calls they must produce, read back with takeCalls. Fixture tests
 * then check which controls show as the workflow capsule changes, which transcript text is copied,
 * the starting category, how long the brief-copy confirmation lasts, and the colour fades. SetUp
 * makes animations instant so checks see final values; only the fade test turns them back on.
 */
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"
#include "WaitUntil.h"

#include "recorder/LabelChip.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SavedToastView.h"
#include "recorder/SymbolButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <functional>

namespace {

// One user action on the toast and the dismissal calls it must make, in order.
struct HoldRow
{
    // Used both as the test-case suffix and by PrintTo. GoogleTest accepts only letters, digits
    // and underscores in a case name, so it must stay a plain identifier.
    const char *name;
    std::function<void(SavedToastView &)> act;
    // Compared exactly and in order, so a missing, extra or reordered call fails the row.
    QStringList calls;
};

// GoogleTest finds this through argument-dependent lookup. It prints a failing row by name,
// because std::function has no useful printed form.
void PrintTo(const HoldRow &row, std::ostream *os)
{
    *os << row.name;
}

class ToastHold : public ::testing::TestWithParam<HoldRow>
{
protected:
    // Animated changes then land at once, so each test can check state without waiting.
    void SetUp() override { recorderanimation::setInstant(true); }
};

TEST_P(ToastHold, HoldsAndRestartsTheDismissal)
{
    // The state carries a workflow capsule and screen-capture permission, because several rows
    // pick workflows or open the screenshot picker.
    ScriptedRecorderModel model;
    RecorderViewState state = fixtures::saved();
    state.activeWorkflowCapsule = fixtures::capsule(true);
    state.screenCaptureGranted = true;
    model.set(state);
    // The model is set before the toast is built, so the toast starts from this state.
    SavedToastView toast(model, state.recordingState.note());
    toast.show();
    GetParam().act(toast);
    // The comparison is exact, so any recorded call from building or showing the toast would
    // appear here as well.
    EXPECT_EQ(model.takeCalls(), GetParam().calls);
}

// Names of the dismissal calls shared by the rows below.
const QString hold = QStringLiteral("hold");
const QString restart = QStringLiteral("restart");
const QString holdForGood = QStringLiteral("hold for good");

// The last lambda names each case after its row, for example Recorder/ToastHold.undo.
INSTANTIATE_TEST_SUITE_P(
    Recorder, ToastHold,
    ::testing::Values(HoldRow{"pointerEnters", [](SavedToastView &t) { t.pointerEntered(); }, {hold}},
                      HoldRow{"pointerLeaves", [](SavedToastView &t) { t.pointerLeft(); }, {restart}},
                      HoldRow{"categoryChipHolds", [](SavedToastView &t) { t.openCategoryPicker(); }, {hold}},
                      HoldRow{"pointerLeavesWhileCategoryPickerOpen",
                              [](SavedToastView &t) {
                                  t.openCategoryPicker();
                                  // With the picker open, leaving gives no restart: the expected
                                  // list has only the hold.
                                  t.pointerLeft();
                              },
                              {hold}},
                      HoldRow{"categoryPickerClosedFromOutside",
                              [](SavedToastView &t) {
                                  t.openCategoryPicker();
                                  // Closing the picker is what restarts the dismissal, so the list
                                  // is hold then restart.
                                  t.closeCategoryPicker();
                              },
                              {hold, restart}},
                      HoldRow{"categoryChosen",
                              [](SavedToastView &t) {
                                  t.openCategoryPicker();
                                  // The category change is recorded between the hold and the
                                  // restart.
                                  t.chooseCategory(AnyCategory(NoteCategory::task));
                              },
                              {hold, QStringLiteral("changeCategory Task"), restart}},
                      HoldRow{"cameraHolds", [](SavedToastView &t) { t.openScreenshotPicker(); }, {hold}},
                      HoldRow{"screenshotPickerDismissesItself",
                              [](SavedToastView &t) {
                                  t.openScreenshotPicker();
                                  // This row expects two restarts after one close.
                                  t.closeScreenshotPicker();
                              },
                              {hold, restart, restart}},
                      HoldRow{"workflowPickedHoldsForGood",
                              [](SavedToastView &t) {
                                  t.pickWorkflow(WorkflowKind::review);
                                  // Once a workflow is picked, holdForGood comes before the
                                  // selection call, and leaving afterwards adds nothing.
                                  t.pointerLeft();
                              },
                              {holdForGood, QStringLiteral("selectWorkflowKind review")}},
                      HoldRow{"afterAWorkflowAPickerStillRestarts",
                              [](SavedToastView &t) {
                                  t.pickWorkflow(WorkflowKind::build);
                                  t.openCategoryPicker();
                                  // The category picker still holds and restarts after a
                                  // hold-for-good.
                                  t.closeCategoryPicker();
                              },
                              {holdForGood, QStringLiteral("selectWorkflowKind build"), hold, restart}},
                      HoldRow{"afterAWorkflowTheScreenshotPickerStillRestarts",
                              [](SavedToastView &t) {
                                  t.pickWorkflow(WorkflowKind::extractActions);
                                  t.openScreenshotPicker();
                                  t.closeScreenshotPicker();
                                  // Entering after the pickers close gives holdForGood again, not
                                  // a plain hold.
                                  t.pointerEntered();
                              },
                              {holdForGood, QStringLiteral("selectWorkflowKind extractActions"), hold,
                               restart, restart, holdForGood}},
                      HoldRow{"copiesLeaveTheTimerAlone",
                              [](SavedToastView &t) {
                                  t.copyBrief();
                                  // Neither copy touches the dismissal. The copied text is the
                                  // fixture note's transcript.
                                  t.copyTranscript();
                              },
                              {QStringLiteral("copyWorkflowBrief"),
                               QStringLiteral("copyText Call the printer about the proofs.")}},
                      HoldRow{
                          "undo", [](SavedToastView &t) { t.undo(); }, {QStringLiteral("deleteSavedNote")}}),
    [](const auto &info) { return std::string(info.param.name); });

class SavedToast : public ::testing::Test
{
protected:
    void SetUp() override { recorderanimation::setInstant(true); }

    // isVisibleTo asks whether the child would show if the toast did, so this works on toasts that
    // were never shown. A child with no such object name counts as hidden.
    bool visible(SavedToastView &toast, const char *name)
    {
        auto *widget = toast.findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(&toast);
    }

    ScriptedRecorderModel model;
};

TEST_F(SavedToast, WorkflowGroupFollowsTheCapsule)
{
    RecorderViewState state = fixtures::saved();
    model.set(state);
    SavedToastView toast(model, state.recordingState.note());
    // With no capsule, the workflow chips and the brief button are hidden, while copy, camera and
    // undo stay visible.
    EXPECT_FALSE(visible(toast, "workflow-review"));
    EXPECT_FALSE(visible(toast, "copyBrief"));
    EXPECT_TRUE(visible(toast, "copyTranscript"));
    EXPECT_TRUE(visible(toast, "toastCamera"));
    EXPECT_TRUE(visible(toast, "toastUndo"));

    state.activeWorkflowCapsule = fixtures::capsule(false);
    model.set(state);
    // apply re-reads the model, so each set here is followed by an apply.
    toast.apply();
    EXPECT_TRUE(visible(toast, "workflow-review"));
    EXPECT_TRUE(visible(toast, "workflow-extractActions"));
    EXPECT_FALSE(visible(toast, "copyBrief")) << "no brief yet";

    state.activeWorkflowCapsule = fixtures::capsule(true);
    // A capsule built with true, plus a chosen kind, brings the brief button out and fills that
    // kind's chip.
    state.selectedWorkflowKind = WorkflowKind::build;
    model.set(state);
    toast.apply();
    EXPECT_TRUE(visible(toast, "copyBrief"));
    auto *build = toast.findChild<LabelChip *>(QStringLiteral("workflow-build"));
    EXPECT_EQ(build->foreground(), QColor(Qt::white)) << "the chosen kind is filled";
}

TEST_F(SavedToast, CopiesTheRawTranscriptWhenTheCleanOneIsOnlyNoise)
{
    Note note = fixtures::savedNote();
    // The clean transcript holds only the noise tag, so the toast must fall back to the raw one,
    // which is copied with the tag removed.
    note.transcriptClean = QStringLiteral("[BLANK_AUDIO]");
    note.transcriptRaw = QStringLiteral("[BLANK_AUDIO] buy stamps");
    model.set(fixtures::saved(note));
    SavedToastView toast(model, note);
    toast.copyTranscript();
    EXPECT_EQ(model.takeCalls(), QStringList{QStringLiteral("copyText buy stamps")});
    EXPECT_TRUE(toast.copyConfirmed());
}

TEST_F(SavedToast, StartsWithTheSystemCategoryWhenTheCustomOneIsGone)
{
    Note note = fixtures::savedNote(NoteCategory::reference);
    // A freshly made UUID names no custom category the fixture state could hold, so the note's
    // system category must be selected.
    note.customCategoryId = QUuid::createUuid();
    model.set(fixtures::saved(note));
    SavedToastView toast(model, note);
    EXPECT_EQ(toast.selectedCategory(), AnyCategory(NoteCategory::reference));
}

TEST_F(SavedToast, BriefConfirmationEndsOneAndAHalfSecondsAfterTheFirstPress)
{
    RecorderViewState state = fixtures::saved();
    state.activeWorkflowCapsule = fixtures::capsule(true);
    model.set(state);
    SavedToastView toast(model, state.recordingState.note());
    toast.copyBrief();
    QTest::qWait(500);
    // The second press comes 500 ms after the first and must not extend the confirmation.
    toast.copyBrief();
    EXPECT_TRUE(toast.briefCopyConfirmed());
    // This checks at confirmationMs + 200 ms after the first press but only confirmationMs − 300
    // ms after the second. The confirmation is off only if the first press set the deadline.
    QTest::qWait(SavedToastView::confirmationMs - 500 + 200);
    EXPECT_FALSE(toast.briefCopyConfirmed());
}

// The copy button, the workflow chips and the brief button change colour over 0.15 s rather
// than at once.
TEST_F(SavedToast, ChangesFadeInOverAMoment)
{
    RecorderViewState state = fixtures::saved();
    state.activeWorkflowCapsule = fixtures::capsule(true);
    model.set(state);
    SavedToastView toast(model, state.recordingState.note());
    // Turned off only after the toast is built, so the starting colours were applied instantly and
    // only the later changes animate.
    recorderanimation::setInstant(false);
    auto *copy = toast.findChild<SymbolButton *>(QStringLiteral("copyTranscript"));
    auto *build = toast.findChild<LabelChip *>(QStringLiteral("workflow-build"));
    auto *brief = toast.findChild<LabelChip *>(QStringLiteral("copyBrief"));
    // ASSERT stops the test before any null child is dereferenced below.
    ASSERT_TRUE(copy && build && brief);
    const QColor copyBefore = copy->fill();
    const QColor buildBefore = build->fillColor();
    const QColor briefBefore = brief->foreground();

    toast.copyTranscript();
    toast.copyBrief();
    state.selectedWorkflowKind = WorkflowKind::build;
    model.set(state);
    toast.apply();
    // No event loop has run since the changes, so an animated colour has not moved yet.
    EXPECT_EQ(copy->fill(), copyBefore) << "nothing jumps";
    EXPECT_EQ(build->fillColor(), buildBefore);
    EXPECT_EQ(brief->foreground(), briefBefore);

    // waitUntil runs the event loop for up to its 5 s default while the fades play out.
    EXPECT_TRUE(waitUntil([&] {
        return copy->fill() == recorderstyle::color(u"2f7f74", 0.12) &&
            build->fillColor() == recorderstyle::color(u"4f6fb5") &&
            brief->foreground() == recorderstyle::color(u"2f7f74");
    })) << "each ends at its new colour";
    // The animation setting is process-wide, so it is put back for whatever runs next.
    recorderanimation::setInstant(true);
}

} // namespace
