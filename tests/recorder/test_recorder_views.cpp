/*
 * Checks the recorder's floating views against a scripted model. Each test sets a view state on
 * the model, builds a notch view, pill view, category picker or screenshot-mode picker over it,
 * and reads back titles, colours, child widgets and the calls the view made on the model. The
 * table-driven suites run one test body per row. Other tests change the model's state after
 * construction and call apply() to check that a live view follows the change. Every fixture turns
 * instant animation on in SetUp before any view exists.
 */
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"

#include "recorder/CategoryPicker.h"
#include "recorder/ContextChip.h"
#include "recorder/FloatingNotchRecorderView.h"
#include "recorder/FloatingPillStyle.h"
#include "recorder/FloatingRecorderPillView.h"
#include "recorder/NotchCategoryChip.h"
#include "recorder/NotchIconButton.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SavedToastView.h"
#include "recorder/ScreenshotModePicker.h"
#include "recorder/ScreenshotPickNotice.h"
#include "recorder/VellicotLiveMark.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace {

// Converting to std::string lets gtest print readable text on failure and compare directly with
// the const char* literals in the tables.
std::string text(const QString &value)
{
    return value.toStdString();
}

class RecorderViews : public ::testing::Test
{
protected:
    void SetUp() override { recorderanimation::setInstant(true); }
    ScriptedRecorderModel model;
};

// --- Notch layout -------------------------------------------------------------------------

struct NotchRow
{
    // Used as the instance name and by PrintTo, so it must hold only letters, digits and
    // underscores, as gtest requires of parameter names.
    const char *name;
    RecorderViewState state;
    const char *title;
    // A subtitle ending in an ellipsis is matched as a prefix by the test body; any other subtitle
    // must match exactly.
    const char *subtitle;
    // nullopt means the view must have no mark at all.
    std::optional<MarkState> mark;
    // This flag and the four after it say whether that child widget exists (is non-null), not
    // whether it is visible.
    bool camera;
    bool cancel;
    bool categoryChip;
    bool undo;
    bool mainWindow;
};

// Lets gtest print a failing row by its name instead of dumping its bytes.
void PrintTo(const NotchRow &row, std::ostream *os)
{
    *os << row.name;
}

class NotchStates : public ::testing::TestWithParam<NotchRow>
{
protected:
    void SetUp() override { recorderanimation::setInstant(true); }
};

TEST_P(NotchStates, ShowTheirTitleSubtitleAndActions)
{
    const NotchRow &row = GetParam();
    // Each row builds its own model and view, so no state carries over from one row to the next.
    ScriptedRecorderModel model;
    model.set(row.state);
    FloatingNotchRecorderView view(model);
    EXPECT_EQ(text(view.title()), row.title);
    // The elapsed time counts on while the tests run: "1:2…" matches any second of that range.
    const QString subtitle = QString::fromUtf8(row.subtitle);
    // The same rule also covers "Transcribing…": chopping the ellipsis leaves "Transcribing", so
    // any subtitle starting with that word passes, including the full "Transcribing…".
    if (subtitle.endsWith(u'\u2026'))
        EXPECT_TRUE(view.subtitle().startsWith(subtitle.chopped(1))) << text(view.subtitle());
    else
        EXPECT_EQ(view.subtitle(), subtitle);
    // Existence is compared first, and the mark's state is read only when both sides say a mark
    // exists, so a missing mark fails once and is never dereferenced.
    EXPECT_EQ(view.mark() != nullptr, row.mark.has_value());
    if (view.mark() && row.mark) {
        EXPECT_EQ(view.mark()->state(), *row.mark);
    }
    EXPECT_EQ(view.cameraButton() != nullptr, row.camera);
    EXPECT_EQ(view.cancelButton() != nullptr, row.cancel);
    EXPECT_EQ(view.categoryChip() != nullptr, row.categoryChip);
    EXPECT_EQ(view.undoButton() != nullptr, row.undo);
    EXPECT_EQ(view.mainWindowButton() != nullptr, row.mainWindow);
}

// The naming lambda gives instances such as
// Recorder/NotchStates.ShowTheirTitleSubtitleAndActions/savedStored. The idle row uses a
// default-constructed state and expects an empty title and subtitle and none of the widgets.
INSTANTIATE_TEST_SUITE_P(
    Recorder, NotchStates,
    ::testing::Values(NotchRow{"idle", RecorderViewState{}, "", "", std::nullopt, false, false, false, false,
                               false},
                      NotchRow{"recording", fixtures::recording(), "Recording", "1:2\u2026",
                               MarkState::recording, true, true, false, false, false},
                      NotchRow{"quickDictation", fixtures::recording(true), "Dictating", "1:2\u2026",
                               MarkState::quickDictation, false, true, false, false, false},
                      NotchRow{"processing", fixtures::processing(), "Processing", "Transcribing\u2026",
                               MarkState::transcribing, false, false, false, false, false},
                      NotchRow{"savedAutoPaste", fixtures::saved(fixtures::savedNote(), true), "Saved",
                               "Ready to paste", MarkState::saved, false, false, true, true, false},
                      NotchRow{"savedStored", fixtures::saved(fixtures::savedNote(), false), "Saved",
                               "Stored in Vellicot", MarkState::saved, false, false, true, true, false},
                      NotchRow{"failed", fixtures::failed(QStringLiteral("disk full")), "Failed", "Try again",
                               MarkState::error, false, false, false, false, true},
                      NotchRow{"permissionDenied", fixtures::permissionDenied(), "Mic access", "Required",
                               MarkState::error, false, false, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecorderViews, NotchCameraCountsPendingScreenshots)
{
    // No second view is built in this test: apply() is what brings the existing view up to date
    // with the changed model state.
    model.set(fixtures::recording());
    FloatingNotchRecorderView view(model);
    ASSERT_TRUE(view.cameraButton());
    EXPECT_EQ(view.cameraButton()->symbolColor(), recorderstyle::color(u"ffc940"));
    EXPECT_EQ(text(view.cameraButton()->toolTip()), "Attach screenshot");
    EXPECT_TRUE(view.cameraButton()->badge().isEmpty());

    // Starting from model.viewState() keeps the recording fixture as it is and changes only the
    // two screenshot fields.
    RecorderViewState state = model.viewState();
    state.hasPendingScreenshot = true;
    state.pendingScreenshotCount = 2;
    model.set(state);
    view.apply();
    EXPECT_EQ(view.cameraButton()->symbolColor(), recorderstyle::color(u"ff8c00"));
    EXPECT_EQ(text(view.cameraButton()->badge()), "2");
    EXPECT_EQ(text(view.cameraButton()->toolTip()), "2 screenshot(s) ready to attach");
}

TEST_F(RecorderViews, NotchCancelAndMainWindowButtonsAct)
{
    model.set(fixtures::recording());
    FloatingNotchRecorderView view(model);
    // The cancel click must record exactly one model call and nothing else.
    view.cancelButton()->click();
    EXPECT_EQ(model.takeCalls(), QStringList{QStringLiteral("cancelRecording")});

    model.set(fixtures::permissionDenied());
    view.apply();
    // mainWindowButton is cast to QAbstractButton so it can be clicked. The click must record
    // showMainWindow and then clearBlockingState, in that order.
    qobject_cast<QAbstractButton *>(view.mainWindowButton())->click();
    EXPECT_EQ(model.takeCalls(),
              (QStringList{QStringLiteral("showMainWindow"), QStringLiteral("clearBlockingState")}));
    // This check relies on the state the scripted model holds after those two calls. The message
    // names that state idle, in which the notch shows no buttons.
    view.apply();
    EXPECT_EQ(view.mainWindowButton(), nullptr) << "idle: the bar is empty";
}

TEST_F(RecorderViews, NotchChipFollowsTheSavedNotesCategory)
{
    const CustomCategory errands =
        fixtures::customCategory(QStringLiteral("Errands"), QStringLiteral("cart"));
    Note note = fixtures::savedNote(NoteCategory::task);
    // The chip finds the note's customCategoryId among state.customCategories; while the id is
    // found, the chip shows the custom category rather than the note's system category.
    note.customCategoryId = errands.id;
    RecorderViewState state = fixtures::saved(note);
    state.customCategories = {errands};
    model.set(state);
    FloatingNotchRecorderView view(model);
    EXPECT_EQ(view.selectedCategory(), AnyCategory(errands));
    EXPECT_EQ(text(view.categoryChip()->toolTip()), "Category: Errands");

    // The custom category was deleted: the chip falls back to the note's system category.
    state.customCategories.clear();
    model.set(state);
    view.apply();
    // The fallback is checked on a newly built view, so it covers the category the constructor
    // picks; view.apply() above only brings the old view to the same state.
    FloatingNotchRecorderView fresh(model);
    EXPECT_EQ(fresh.selectedCategory(), AnyCategory(NoteCategory::task));

    // A category changed elsewhere shows at once.
    Note changed = note;
    // The id is cleared so the system category decides. The model's new state also carries no
    // custom categories, and apply() alone must move the existing chip to journal.
    changed.customCategoryId.reset();
    changed.category = NoteCategory::journal;
    model.set(fixtures::saved(changed));
    fresh.apply();
    EXPECT_EQ(fresh.categoryChip()->category(), AnyCategory(NoteCategory::journal));
}

TEST_F(RecorderViews, NotchCategoryPickerHoldsTheDismissalUntilClosed)
{
    model.set(fixtures::saved(fixtures::savedNote(NoteCategory::idea)));
    FloatingNotchRecorderView view(model);
    view.show();
    // Opening the picker records "hold". Choosing a category then records the change followed by
    // "restart" and closes the picker, and the chip takes the chosen category.
    view.categoryChip()->click();
    EXPECT_TRUE(view.categoryPickerOpen());
    EXPECT_EQ(model.takeCalls(), QStringList{QStringLiteral("hold")});

    view.selectCategory(AnyCategory(NoteCategory::meeting));
    EXPECT_FALSE(view.categoryPickerOpen());
    EXPECT_EQ(model.takeCalls(),
              (QStringList{QStringLiteral("changeCategory Meeting Note"), QStringLiteral("restart")}));
    EXPECT_EQ(view.categoryChip()->category(), AnyCategory(NoteCategory::meeting));

    // Closing without choosing starts the wait again too.
    view.openCategoryPicker();
    // Discards the "hold" from reopening, so only the calls made by closing are checked.
    model.takeCalls();
    view.setCategoryPickerShown(false);
    EXPECT_EQ(model.takeCalls(), QStringList{QStringLiteral("restart")});
}

TEST_F(RecorderViews, LeavingTheSavedStateWithAPickerOpenRestartsNothing)
{
    model.set(fixtures::saved());
    FloatingNotchRecorderView view(model);
    view.show();
    view.openCategoryPicker();
    model.takeCalls();
    // Only the recording state changes to idle while the picker is still open; apply must then
    // record no call at all, for the reason the message gives.
    model.setRecordingState(RecordingState::idle());
    view.apply();
    EXPECT_TRUE(model.takeCalls().isEmpty()) << "a dismissal scheduled now would end the next capture";
}

TEST_F(RecorderViews, CategoryPickerRows)
{
    const AnyCategory task(NoteCategory::task);
    CategoryPicker plain({}, task, CategoryPicker::notchLook(), [](const AnyCategory &) {});
    // With no custom categories there are 6 rows, the picker builds one button per row, and no
    // divider is shown.
    EXPECT_EQ(CategoryPicker::rows({}).size(), 6);
    EXPECT_FALSE(plain.hasDivider());
    EXPECT_EQ(plain.findChildren<QAbstractButton *>().size(), 6);

    const CustomCategory errands =
        fixtures::customCategory(QStringLiteral("Errands"), QStringLiteral("cart"));
    AnyCategory chosen;
    CategoryPicker withCustom({errands}, task, CategoryPicker::toastLook(),
                              [&chosen](const AnyCategory &category) { chosen = category; });
    // With one custom category there are 7 buttons and a divider. The test takes the last button
    // found as the custom row, and clicking it must hand that category to the callback.
    EXPECT_TRUE(withCustom.hasDivider());
    const auto rows = withCustom.findChildren<QAbstractButton *>();
    ASSERT_EQ(rows.size(), 7);
    rows.last()->click();
    EXPECT_EQ(chosen, AnyCategory(errands));
}

// --- Pill layout ----------------------------------------------------------------------------

struct PillRow
{
    const char *name;
    RecorderViewState state;
    // Background and border are hex codes passed to recorderstyle::color. The border is compared
    // together with its opacity, for example code ff8c00 at 0.45 in the recording row.
    const char16_t *background;
    const char16_t *border;
    qreal borderOpacity;
    bool camera;
    // Each text only has to appear somewhere in the pill's labels joined by "|", so "1:2" passes
    // against an elapsed time such as "1:23".
    QStringList texts;
};

void PrintTo(const PillRow &row, std::ostream *os)
{
    *os << row.name;
}

class PillStates : public ::testing::TestWithParam<PillRow>
{
protected:
    void SetUp() override { recorderanimation::setInstant(true); }
};

// findChildren searches all descendants, not just direct children, and does not filter by
// visibility, so hidden labels are included too.
QStringList labelTexts(const QWidget &widget)
{
    QStringList result;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        result << label->text();
    return result;
}

TEST_P(PillStates, ShowTheirColoursTextsAndCamera)
{
    const PillRow &row = GetParam();
    ScriptedRecorderModel model;
    model.set(row.state);
    FloatingRecorderPillView view(model);
    ASSERT_TRUE(view.pill());
    // The same 260×46 size is expected in every row, so no state may grow or shrink the pill.
    EXPECT_EQ(view.pill()->size(), QSize(260, 46)) << "one size in every state";
    EXPECT_EQ(view.pill()->background(), recorderstyle::color(row.background));
    EXPECT_EQ(view.pill()->border(), recorderstyle::color(row.border, row.borderOpacity));
    EXPECT_EQ(view.cameraButton() != nullptr, row.camera);
    const QString texts = labelTexts(*view.pill()).join(u'|');
    for (const QString &expected : row.texts)
        EXPECT_TRUE(texts.contains(expected)) << text(expected) << " in " << text(texts);
}

// The saved rows take their paste hint from pasteKeyName: the fixture default gives the Ctrl+V
// hint, and setting "Shift+Insert" changes the hint text. A failure with an empty message shows
// "Transcription failed", while a failure with text shows that text.
INSTANTIATE_TEST_SUITE_P(
    Recorder, PillStates,
    ::testing::Values(
        PillRow{
            "recording", fixtures::recording(), u"1a1000", u"ff8c00", 0.45, true, {QStringLiteral("1:2")}},
        PillRow{"quickDictation",
                fixtures::recording(true),
                u"001824",
                u"1a80c4",
                0.45,
                false,
                {QStringLiteral("Quick Dictation"), QStringLiteral("1:2")}},
        PillRow{"processing",
                fixtures::processing(),
                u"14100a",
                u"ffc940",
                0.25,
                false,
                {QStringLiteral("Transcribing")}},
        PillRow{"savedAutoPaste",
                fixtures::saved(fixtures::savedNote(), true),
                u"ffffff",
                u"2f7f74",
                0.25,
                false,
                {QStringLiteral("Saved"), QStringLiteral("Press Ctrl+V if it didn't paste")}},
        PillRow{"savedPastedIntoXterm",
                [] {
                    auto state = fixtures::saved(fixtures::savedNote(), true);
                    state.pasteKeyName = QStringLiteral("Shift+Insert");
                    return state;
                }(),
                u"ffffff",
                u"2f7f74",
                0.25,
                false,
                {QStringLiteral("Saved"), QStringLiteral("Press Shift+Insert if it didn't paste")}},
        PillRow{"failedWithoutText",
                fixtures::failed(QString()),
                u"1a0f00",
                u"ffc940",
                0.3,
                false,
                {QStringLiteral("Transcription failed")}},
        PillRow{"failed",
                fixtures::failed(QStringLiteral("Could not start audio: busy")),
                u"1a0f00",
                u"ffc940",
                0.3,
                false,
                {QStringLiteral("Could not start audio: busy")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecorderViews, PillSavedWithoutAutoPasteShowsOnlySaved)
{
    // Without auto-paste the pill's labels are exactly "Saved", with no paste hint, and a toast
    // exists. After the model goes idle, apply must remove both the toast and the pill.
    model.set(fixtures::saved(fixtures::savedNote(), false));
    FloatingRecorderPillView view(model);
    EXPECT_EQ(labelTexts(*view.pill()), QStringList{QStringLiteral("Saved")});
    EXPECT_TRUE(view.toast());
    model.setRecordingState(RecordingState::idle());
    view.apply();
    EXPECT_FALSE(view.toast());
    EXPECT_FALSE(view.pill()) << "idle: the row is empty";
}

TEST_F(RecorderViews, PillContextChipOnlyForAKnownApplication)
{
    // The view is returned as a unique_ptr so it outlives the lambda and findChild can run on it.
    // A chip must be absent for a general context even with a name, and for a code context without
    // a name.
    auto chipOf = [this](const RecorderViewState &state) {
        model.set(state);
        auto view = std::make_unique<FloatingRecorderPillView>(model);
        return view;
    };
    EXPECT_FALSE(
        chipOf(fixtures::withContext(fixtures::recording(), CaptureContext::general, QStringLiteral("Kate")))
            ->findChild<ContextChip *>());
    RecorderViewState noName = fixtures::recording();
    noName.capturedContext = CaptureContext::code;
    EXPECT_FALSE(chipOf(noName)->findChild<ContextChip *>());

    auto view = chipOf(fixtures::withContext(fixtures::recording(), CaptureContext::email,
                                             QStringLiteral("A mail program with a very long name indeed")));
    // The view is shown before the chip's width is read, so the width comes from the laid-out
    // view. Even with a very long application name, the chip must stay at most 90 wide.
    view->show();
    auto *chip = view->findChild<ContextChip *>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(text(ContextChip::symbolFor(CaptureContext::email)), "envelope");
    EXPECT_LE(chip->width(), 90);
}

TEST_F(RecorderViews, PillCameraTurnsGreenWithTheFirstScreenshot)
{
    model.set(fixtures::recording());
    FloatingRecorderPillView view(model);
    view.show();
    ASSERT_TRUE(view.cameraButton());
    // Before any screenshot the camera uses code ffc940 at 0.65 opacity and has no badge. Unlike
    // the notch, the pill exposes its badge on the view itself rather than on the button.
    EXPECT_EQ(view.cameraButton()->symbolColor(), recorderstyle::color(u"ffc940", 0.65));
    EXPECT_TRUE(view.cameraBadge().isEmpty());
    EXPECT_EQ(text(view.cameraButton()->toolTip()), "Attach screenshot");

    RecorderViewState state = model.viewState();
    state.hasPendingScreenshot = true;
    state.pendingScreenshotCount = 1;
    model.set(state);
    view.apply();
    EXPECT_EQ(view.cameraButton()->symbolColor(), recorderstyle::color(u"34c759"));
    EXPECT_EQ(text(view.cameraBadge()), "1");
    EXPECT_EQ(text(view.cameraButton()->toolTip()), "1 screenshot(s) ready to attach");

    // The level moves the mark without rebuilding the row.
    VellicotLiveMark *mark = view.mark();
    state.audioLevel = 0.9f;
    model.set(state);
    view.apply();
    EXPECT_EQ(view.mark(), mark);
    EXPECT_FLOAT_EQ(mark->audioLevel(), 0.9f);
}

TEST_F(RecorderViews, PillCameraTogglesThePicker)
{
    model.set(fixtures::recording());
    FloatingRecorderPillView view(model);
    view.show();
    // The first click opens the picker and a second click on the same button closes it again.
    view.cameraButton()->click();
    EXPECT_TRUE(view.screenshotPickerOpen());
    view.cameraButton()->click();
    EXPECT_FALSE(view.screenshotPickerOpen());
}

// --- A waiting screenshot pick -----------------------------------------------------------------

// While a pick waits, the recorder says what it waits for and how to give up, in the place of
// the controls the pick keeps the pointer from (the saved toast, the notch's actions), and
// promises Escape only where Escape gives the pick up (another program may hold the key). The
// notice moves nothing: the pill and the notch's status stay where they are. When the pick
// ends, the controls come back.
TEST_F(RecorderViews, AWaitingPickIsSaidUntilItEnds)
{
    const struct
    {
        const char *name;
        RecorderViewState state;
        ScreenshotMode mode;
        bool escapes;
        const char *text;
        const char *hint;
    } rows[] = {
        {"recording, window", fixtures::recording(), ScreenshotMode::window, true,
         "Click the window to capture", "Esc or right-click to cancel"},
        {"saved, region", fixtures::saved(), ScreenshotMode::region, true, "Drag over the area to capture",
         "Esc or right-click to cancel"},
        {"recording, window, Escape held elsewhere", fixtures::recording(), ScreenshotMode::window, false,
         "Click the window to capture", "Right-click to cancel"},
        {"saved, region, Escape held elsewhere", fixtures::saved(), ScreenshotMode::region, false,
         "Drag over the area to capture", "Right-click to cancel"},
    };
    // Every row runs in both layouts. The notice text depends only on the mode, while the hint
    // drops "Esc or" when Escape does not give the pick up.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const PillPositionMode layout : {PillPositionMode::free, PillPositionMode::notch}) {
            SCOPED_TRACE(layout == PillPositionMode::free ? "pill" : "notch");
            RecorderViewState state = row.state;
            state.pillPositionMode = layout;
            model.set(state);
            // Both views are built over the same model in each layout, and setPick applies to
            // both, but only the view that the layout selects is shown and checked.
            FloatingRecorderPillView pill(model);
            FloatingNotchRecorderView notch(model);
            QWidget &view = layout == PillPositionMode::free ? static_cast<QWidget &>(pill) : notch;
            view.show();
            // notice, displaced and anchor are lambdas rather than values, so they query the views
            // again after each apply. In the notch, the displaced widget is the camera button's
            // parent, or null when there is no camera; in the pill, it is the toast.
            const auto notice = [&] {
                return layout == PillPositionMode::free ? pill.pickNotice() : notch.pickNotice();
            };
            const auto displaced = [&]() -> QWidget * {
                if (layout == PillPositionMode::notch)
                    return notch.cameraButton() ? notch.cameraButton()->parentWidget() : nullptr;
                return pill.toast();
            };
            // What shows the state: the pill, or the notch's status.
            const auto anchor = [&]() -> QRect {
                QWidget *shown = layout == PillPositionMode::free
                    ? static_cast<QWidget *>(pill.pill())
                    : notch.findChild<QWidget *>(QStringLiteral("statusRow"));
                return shown ? QRect(shown->mapTo(&view, QPoint(0, 0)), shown->size()) : QRect();
            };
            // Before any pick the notice already exists but is hidden. The anchor's rectangle at
            // this point is the reference that later checks compare against.
            ASSERT_NE(notice(), nullptr);
            EXPECT_FALSE(notice()->isVisible());
            const QRect atRest = anchor();
            ASSERT_TRUE(atRest.isValid());

            // Edits the model's state in place through edit(), passes it back through model.set,
            // then applies both views and runs pending events, so layout and visibility changes
            // have landed before the checks read them.
            const auto setPick = [&](std::optional<ScreenshotMode> pick) {
                model.edit().screenshotPick = pick;
                model.edit().screenshotPickEscapes = row.escapes;
                model.set(model.viewState());
                pill.apply();
                notch.apply();
                QCoreApplication::processEvents();
            };
            setPick(row.mode);
            EXPECT_TRUE(notice()->isVisible());
            EXPECT_EQ(text(notice()->text()), row.text);
            EXPECT_EQ(text(notice()->hint()), row.hint);
            EXPECT_EQ(anchor(), atRest) << "the notice moved what shows the state";
            // Three geometry rules hold while the pick waits: the notice lies wholly inside the
            // view, it does not overlap the anchor, and the anchor has not moved.
            EXPECT_TRUE(view.rect().contains(notice()->geometry())) << "the notice is cut";
            EXPECT_FALSE(notice()->geometry().intersects(anchor())) << "the notice covers the state";
            if (displaced()) {
                EXPECT_FALSE(displaced()->isVisible());
            }
            if (layout == PillPositionMode::free) {
                // Only the pill has an outline region; the notice's centre must fall inside it, or
                // the notice would be cut off by the window's shape.
                EXPECT_TRUE(pill.outlineRegion().contains(notice()->geometry().center()))
                    << "the panel's window is cut to what it draws";
            }

            // Ending the pick must hide the notice, leave the anchor where it was, and show the
            // displaced controls again.
            setPick(std::nullopt);
            EXPECT_FALSE(notice()->isVisible());
            EXPECT_EQ(anchor(), atRest) << "the notice's end moved what shows the state";
            if (displaced()) {
                EXPECT_TRUE(displaced()->isVisible());
            }
        }
    }
}

// --- Screenshot mode picker -------------------------------------------------------------------

TEST_F(RecorderViews, PickerWithAccessOffersOnlyTheModes)
{
    RecorderViewState state = fixtures::recording();
    state.screenCaptureGranted = true;
    model.set(state);
    // The dismiss callback records "dismissed" into the same call list as the model, so its order
    // relative to the model's calls can be checked.
    ScreenshotModePicker picker(model, [this] { model.mark(QStringLiteral("dismissed")); });
    // With access granted the enable row is hidden, and a mode click records dismiss, then the
    // access check, then the capture, in that order.
    EXPECT_TRUE(picker.findChild<QAbstractButton *>(QStringLiteral("enableScreenRecording"))->isHidden());
    auto *window = picker.findChild<QAbstractButton *>(QStringLiteral("mode-window"));
    ASSERT_TRUE(window);
    window->click();
    EXPECT_EQ(model.takeCalls(),
              (QStringList{QStringLiteral("dismissed"), QStringLiteral("checkAccess"),
                           QStringLiteral("capture window")}))
        << "the popover is gone before the capture starts";
}

TEST_F(RecorderViews, PickerWithoutAccessAsksInsteadOfCapturing)
{
    RecorderViewState state = fixtures::recording();
    state.screenCaptureGranted = false;
    model.set(state);
    ScreenshotModePicker picker(model, [this] { model.mark(QStringLiteral("dismissed")); });
    picker.findChild<QAbstractButton *>(QStringLiteral("mode-region"))->click();
    // Without access, a mode click records the access check followed by an access request, and
    // never a capture.
    EXPECT_EQ(model.takeCalls(),
              (QStringList{QStringLiteral("dismissed"), QStringLiteral("checkAccess"),
                           QStringLiteral("requestAccess")}));
    auto *enable = picker.findChild<QAbstractButton *>(QStringLiteral("enableScreenRecording"));
    ASSERT_TRUE(enable);
    // The enable row records the request first and dismisses afterwards, the reverse of a mode
    // click, which dismisses before doing anything.
    enable->click();
    EXPECT_EQ(model.takeCalls(), (QStringList{QStringLiteral("requestAccess"), QStringLiteral("dismissed")}));
}

// The picker asks for the access whenever it is drawn, so granting it from elsewhere while the
// picker is open takes the enable row away, and taking it back brings the row back.
TEST_F(RecorderViews, PickerFollowsTheAccessWhileOpen)
{
    RecorderViewState state = fixtures::recording();
    state.screenCaptureGranted = false;
    model.set(state);
    // No apply() is called in this test: model.set alone must update the open picker. The same
    // enable pointer is checked after every change, so the row is hidden and shown rather than
    // rebuilt.
    ScreenshotModePicker picker(model, [] {});
    auto *enable = picker.findChild<QAbstractButton *>(QStringLiteral("enableScreenRecording"));
    ASSERT_TRUE(enable);
    EXPECT_FALSE(enable->isHidden());
    state.screenCaptureGranted = true;
    model.set(state);
    EXPECT_TRUE(enable->isHidden());
    state.screenCaptureGranted = false;
    model.set(state);
    EXPECT_FALSE(enable->isHidden());
}

// The row hangs from the bar's 14-point top padding instead of sitting in the middle of the rest.
TEST_F(RecorderViews, NotchRowHangsFromTheTopPadding)
{
    for (const RecorderViewState &base : {fixtures::recording(), fixtures::saved(), fixtures::processing()}) {
        RecorderViewState state = base;
        state.pillPositionMode = PillPositionMode::notch;
        model.set(state);
        FloatingNotchRecorderView view(model);
        view.show();
        QCoreApplication::processEvents();
        // top starts at the view's height, so rows that are missing or have zero height cannot
        // lower it. For example, a statusRow at 14 and an actionRow at 40 give 14.
        int top = view.height();
        for (const char *name : {"statusRow", "actionRow"}) {
            if (auto *part = view.findChild<QWidget *>(QString::fromLatin1(name)); part && part->height() > 0)
                top = qMin(top, part->geometry().top());
        }
        // On failure the message prints the recording state's kind as an integer, to show which of
        // the three states broke.
        EXPECT_EQ(top, 14) << int(state.recordingState.kind());
    }
}

} // namespace
