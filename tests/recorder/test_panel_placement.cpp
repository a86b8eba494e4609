/*
 * Tests the panel placement arithmetic in flipped coordinates, where the origin is the bottom-left
 * corner and y grows upward, on a 1920 by 1080 screen, then drives the floating recorder
 * controller offscreen against fake screens, a fake desktop and the scripted model. The controller
 * tests check when the panel is created and shown, where it lands in free and notch modes, which
 * origin is written to settings and when, how an error is cleared after its display time, the
 * marking for every workspace, and the window mask and shadows with and without a compositing
 * manager.
 */
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"

#include "WaitUntil.h"

#include "app/QtScheduler.h"
#include "model/Settings.h"
#include "platform/fake/FakeFloatingWindowDesktop.h"
#include "platform/fake/FakeScreenInfo.h"
#include "recorder/FloatingRecorderController.h"
#include "recorder/PanelPlacement.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderPanel.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// The single screen most tests use; its height is what flips y.
const QRect fullHd(0, 0, 1920, 1080);

TEST(FlippedCoordinates, RoundTripsAndPutsTheOriginAtTheBottomLeft)
{
    // The flipped y is 1080 - (910 + 136) = 34, and topLeftFor undoes it.
    const FlippedCoordinates flip(fullHd);
    // A panel 620 by 136 whose top-left corner is at (650, 910) in Qt has its bottom-left
    // corner 34 above the bottom of the screen.
    EXPECT_EQ(flip.originFor(QPointF(650, 910), QSizeF(620, 136)), QPointF(650, 34));
    EXPECT_EQ(flip.topLeftFor(QPointF(650, 34), QSizeF(620, 136)), QPointF(650, 910));
    // Flipping the whole screen gives a frame from y 0 to 1080.
    const FlippedRect frame = flip.fromQt(QRectF(fullHd));
    EXPECT_EQ(frame.minY(), 0);
    EXPECT_EQ(frame.maxY(), 1080);
    // A second screen to the right and higher up.
    EXPECT_EQ(flip.fromQt(QRectF(1920, -200, 1280, 1024)).maxY(), 1280);
}

TEST(Placement, FreeDefaultIsCentredAboveTheBottomOfTheVisibleArea)
{
    const FlippedCoordinates flip(fullHd);
    // A panel 40 high along the bottom edge.
    const FlippedRect visible = flip.fromQt(QRectF(0, 0, 1920, 1040));
    const QPointF origin =
        placement::freeOrigin(std::nullopt, QSizeF(620, 136), flip.fromQt(QRectF(fullHd)), visible);
    // x is (1920 - 620) / 2 = 650, and y is 34 above the visible bottom at 40.
    EXPECT_EQ(origin, QPointF(650, 40 + 34));
}

struct ClampRow
{
    const char *name;
    // A stored origin in flipped coordinates, and where the panel should end up.
    QPointF saved;
    QPointF expected;
};

void PrintTo(const ClampRow &row, std::ostream *os)
{
    *os << row.name;
}

class SavedOrigin : public ::testing::TestWithParam<ClampRow>
{
};

TEST_P(SavedOrigin, IsClampedIntoTheWholeFrame)
{
    const FlippedCoordinates flip(fullHd);
    const FlippedRect frame = flip.fromQt(QRectF(fullHd));
    // The visible area loses 30 at the top, so in flipped coordinates it runs from 0 to 1050.
    const FlippedRect visible = flip.fromQt(QRectF(0, 30, 1920, 1050));
    EXPECT_EQ(placement::freeOrigin(GetParam().saved, QSizeF(620, 136), frame, visible), GetParam().expected);
}

// x 2500 is pulled to 1920 - 620 = 1300, negatives go to 0, and y 1070 stops at 1080 - 136 = 944,
// which is the full frame rather than the visible top's 1050 - 136 = 914.
INSTANTIATE_TEST_SUITE_P(Recorder, SavedOrigin,
                         ::testing::Values(ClampRow{"inside", {100, 200}, {100, 200}},
                                           ClampRow{"onARemovedScreenToTheRight", {2500, 300}, {1300, 300}},
                                           ClampRow{"belowTheScreen", {-50, -400}, {0, 0}},
                                           ClampRow{"overTheTopUsesTheFullFrame", {10, 1070}, {10, 944}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Placement, NotchHangsEightBelowTheVisibleTopOrFromAHousing)
{
    const FlippedCoordinates flip(fullHd);
    const FlippedRect frame = flip.fromQt(QRectF(fullHd));
    // The visible area starts 28 below the top of the screen.
    const FlippedRect belowPanel = flip.fromQt(QRectF(0, 28, 1920, 1052));
    const QSizeF size(620, 76);
    // With no housing the panel hangs at 28 + 8 = 36; with a housing of 32 it sits flush at 0.
    const QPointF plain = placement::notchOrigin(size, frame, belowPanel, 0);
    EXPECT_EQ(flip.topLeftFor(plain, size), QPointF(650, 28 + 8));
    const QPointF housing = placement::notchOrigin(size, frame, belowPanel, 32);
    EXPECT_EQ(flip.topLeftFor(housing, size), QPointF(650, 0));
}

TEST(Placement, OnlyFiniteNumbersCountAsAStoredPosition)
{
    // Integers and doubles are accepted; a numeric string, an empty variant, NaN and infinity are
    // not.
    EXPECT_EQ(placement::storedCoordinate(QVariant(12.5)), 12.5);
    EXPECT_EQ(placement::storedCoordinate(QVariant(qint64(40))), 40.0);
    EXPECT_FALSE(placement::storedCoordinate(QVariant(QStringLiteral("12"))));
    EXPECT_FALSE(placement::storedCoordinate(QVariant()));
    EXPECT_FALSE(placement::storedCoordinate(QVariant(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(placement::storedCoordinate(QVariant(std::numeric_limits<double>::infinity())));
}

TEST(Placement, TargetIsTheScreenUnderThePointer)
{
    const ScreenDescription left{QStringLiteral("left"), fullHd, fullHd, {}};
    const ScreenDescription right{
        QStringLiteral("right"), QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), {}};
    // The screen under the pointer wins; with the pointer on no screen the third argument is used
    // before the fourth, and no screens give no result.
    EXPECT_EQ(placement::targetScreen({left, right}, QPoint(2000, 10), left, left)->name,
              QStringLiteral("right"));
    EXPECT_EQ(placement::targetScreen({left, right}, QPoint(-5, -5), right, left)->name,
              QStringLiteral("right"));
    EXPECT_EQ(placement::targetScreen({left, right}, QPoint(-5, -5), std::nullopt, left)->name,
              QStringLiteral("left"));
    EXPECT_FALSE(placement::targetScreen({}, QPoint(0, 0), std::nullopt, std::nullopt));
}

// --- The controller, offscreen, on screens set by the test ----------------------------------

class Controller : public ::testing::Test
{
protected:
    // The settings file lives in the temporary directory, and the controller is built last, over
    // the model, settings, screens, scheduler and fake desktop.
    void SetUp() override
    {
        recorderanimation::setInstant(true);
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        screens.setScreens({{QStringLiteral("main"), fullHd, fullHd, {}}});
        controller =
            std::make_unique<FloatingRecorderController>(model, *settings, screens, scheduler, &desktop);
    }

    // Processing events lets queued reactions to the new state run before the test looks.
    void enter(const RecorderViewState &state)
    {
        model.set(state);
        QCoreApplication::processEvents();
    }
    // False when no panel has been made yet.
    bool shown() const { return controller->panel() && controller->panel()->isVisible(); }
    // (-1, -1) when the controller reports no position.
    QPoint topLeft() const { return controller->panelTopLeft().value_or(QPoint(-1, -1)); }
    QVariant stored(const QString &key) const { return settings->value(key); }

    // Members are destroyed in reverse order, so the controller goes before the model, scheduler
    // and settings it uses, and the directory outlives the settings file.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    FakeScreenInfo screens;
    FakeFloatingWindowDesktop desktop;
    QtScheduler scheduler;
    ScriptedRecorderModel model;
    std::unique_ptr<FloatingRecorderController> controller;
};

TEST_F(Controller, NoPanelUntilTheFirstCapture)
{
    // An idle state neither creates a panel nor stores an origin.
    enter(RecorderViewState{});
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_FALSE(settings->contains(FloatingRecorderController::originXKey));

    enter(fixtures::recording());
    ASSERT_TRUE(shown());
    // The default top is 1080 - 34 - 136 = 910.
    EXPECT_EQ(controller->panel()->size(), QSize(620, 136));
    EXPECT_EQ(topLeft(), QPoint(650, 1080 - 34 - 136));
    EXPECT_EQ(controller->panel()->windowOpacity(), 1.0);
    EXPECT_TRUE(controller->panel()->movable());
    // Window managers keep whatever they manage under a focused full-screen window.
    EXPECT_TRUE(controller->panel()->bypassesWindowManager());
    // Clicks around the pill (and its glow) reach the windows below.
    EXPECT_EQ(controller->panel()->mask().boundingRect(), QRect(180 - 12, 45 - 8, 260 + 24, 46 + 28));
}

TEST_F(Controller, StaysPutThroughTheCaptureAndHidesOnIdle)
{
    enter(fixtures::recording());
    // A drag moves the panel, and the place holds through processing and saved.
    Q_EMIT controller->panel()->dragged(QPoint(100, 120));
    EXPECT_EQ(topLeft(), QPoint(100, 120));
    enter(fixtures::processing());
    enter(fixtures::saved());
    EXPECT_EQ(topLeft(), QPoint(100, 120));
    // Going idle hides the panel and stores the origin: y is 1080 - 120 - 136 = 824.
    enter(RecorderViewState{});
    EXPECT_FALSE(shown());
    // The stored origin is the bottom-left corner, y up.
    EXPECT_EQ(stored(FloatingRecorderController::originXKey).toDouble(), 100);
    EXPECT_EQ(stored(FloatingRecorderController::originYKey).toDouble(), 1080 - 120 - 136);
    enter(fixtures::recording());
    EXPECT_EQ(topLeft(), QPoint(100, 120)) << "comes back where it was left";
}

TEST_F(Controller, BadStoredPositionsGiveTheDefaultPlace)
{
    // A text x makes the stored pair unusable even though y is a valid number, so the default
    // place is used.
    settings->setValue(FloatingRecorderController::originXKey, QStringLiteral("left"));
    settings->setValue(FloatingRecorderController::originYKey, 300.0);
    enter(fixtures::recording());
    EXPECT_EQ(topLeft(), QPoint(650, 910));
    // Showing counts as a move, so the default x replaces the bad value.
    EXPECT_EQ(stored(FloatingRecorderController::originXKey).toDouble(), 650)
        << "overwritten by the next move";

    enter(RecorderViewState{});
    // One missing key is enough to fall back to the default.
    settings->remove(FloatingRecorderController::originYKey);
    enter(fixtures::recording());
    EXPECT_EQ(topLeft(), QPoint(650, 910));
}

TEST_F(Controller, OffScreenOriginIsPulledOntoTheScreenUnderThePointer)
{
    const ScreenDescription second{
        QStringLiteral("second"), QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), {}};
    screens.setScreens({{QStringLiteral("main"), fullHd, fullHd, {}}, second});
    // The stored origin lies on no screen, and the pointer is on the second one.
    settings->setValue(FloatingRecorderController::originXKey, 5000.0);
    settings->setValue(FloatingRecorderController::originYKey, -300.0);
    screens.setCursorPosition(QPoint(2500, 500));
    enter(fixtures::recording());
    // Right edge on the second screen's right edge, bottom edge on its bottom edge.
    EXPECT_EQ(topLeft(), QPoint(1920 + 1280 - 620, 1024 - 136));
}

TEST_F(Controller, NotchModeHangsFromTheTopAndStoresNothing)
{
    RecorderViewState state = fixtures::recording();
    state.pillPositionMode = PillPositionMode::notch;
    // A 30-high bar at the top shrinks the visible area.
    screens.setScreens({{QStringLiteral("main"), fullHd, QRect(0, 30, 1920, 1050), {}}});
    enter(state);
    ASSERT_TRUE(shown());
    // The notch layout is 76 high and hangs 8 below the visible top at 30.
    EXPECT_EQ(controller->panel()->size(), QSize(620, 76));
    EXPECT_EQ(topLeft(), QPoint(650, 30 + 8));
    EXPECT_FALSE(controller->panel()->movable());
    EXPECT_TRUE(controller->panel()->bypassesWindowManager());
    // Going idle in notch mode writes no origin.
    state.recordingState = RecordingState::idle();
    enter(state);
    EXPECT_FALSE(settings->contains(FloatingRecorderController::originXKey));

    // Top insets of 32 make the panel sit flush with the top of the screen.
    screens.setMainScreenInsets(QMargins(0, 32, 0, 0));
    state.recordingState = fixtures::recording().recordingState;
    enter(state);
    EXPECT_EQ(topLeft(), QPoint(650, 0)) << "a camera housing: flush with the top of the screen";
}

TEST_F(Controller, SwitchingThePositionMovesAVisiblePanel)
{
    // Here the visible area is the whole screen, so the notch top lands at 0 + 8.
    enter(fixtures::recording());
    RecorderViewState state = model.viewState();
    state.pillPositionMode = PillPositionMode::notch;
    enter(state);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->panel()->size(), QSize(620, 76));
    EXPECT_EQ(topLeft(), QPoint(650, 8));
    EXPECT_TRUE(controller->panel()->isVisible());

    // Hidden, it is only configured and resized.
    state.recordingState = RecordingState::idle();
    // The panel is hidden first, then switched back to free mode.
    enter(state);
    state.pillPositionMode = PillPositionMode::free;
    enter(state);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->panel()->size(), QSize(620, 136));
    EXPECT_FALSE(controller->panel()->isVisible());
}

TEST_F(Controller, ErrorsClearAfterTheirDisplayTime)
{
    RecorderViewState state = fixtures::permissionDenied();
    // The scripted model's clearBlockingState returns a denied state to idle, which is what the
    // wait looks for.
    state.errorDisplayDuration = 0.05;
    enter(state);
    EXPECT_TRUE(shown());
    ASSERT_TRUE(
        waitUntil([this] { return model.viewState().recordingState.is(RecordingState::Kind::idle); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(model.takeCalls().contains(QStringLiteral("clearBlockingState")));
}

TEST_F(Controller, AnErrorCheckLooksOnlyAtTheStateWhenItFires)
{
    RecorderViewState failed = fixtures::failed(QStringLiteral("first"));
    // The recording arrives before the 0.3 second check fires, so at 400 ms the check finds a
    // recording and does nothing.
    failed.errorDisplayDuration = 0.3;
    enter(failed);
    RecorderViewState recording = fixtures::recording();
    recording.errorDisplayDuration = 0.3;
    enter(recording);
    QTest::qWait(400);
    EXPECT_TRUE(model.viewState().recordingState.is(RecordingState::Kind::recording))
        << "a recording is left alone";
    // No call at all, not even clearBlockingState.
    EXPECT_TRUE(model.takeCalls().isEmpty());
}

// Every show marks the window for all workspaces again: the window manager drops the marks of
// a hidden window.
TEST_F(Controller, MarksThePanelForEveryWorkspaceBeforeEachShow)
{
    enter(fixtures::recording());
    ASSERT_TRUE(shown());
    // The fake desktop lists each window it prepared; a second show adds a second entry.
    const quintptr window = quintptr(controller->panel()->winId());
    EXPECT_EQ(desktop.prepared(), (QList<quintptr>{window}));
    enter(RecorderViewState{});
    enter(fixtures::recording());
    EXPECT_EQ(desktop.prepared().size(), 2);
    EXPECT_TRUE(controller->panel()->testAttribute(Qt::WA_AlwaysShowToolTips))
        << "the panel is never active, and Qt shows tooltips only in active windows";
}

struct OutlineCase
{
    const char *name;
    PillPositionMode mode;
    RecorderViewState state;
    QPoint inside;
    QPoint outside; // within the shadow's room, outside the shape
};

void PrintTo(const OutlineCase &row, std::ostream *out)
{
    *out << row.name;
}

// The controller fixture with a table row.
class PanelOutline : public Controller, public ::testing::WithParamInterface<OutlineCase>
{
};

// Without a compositing manager the window is cut to what it draws and no shadow is drawn
// (clear pixels and shadows would show black); with one, today's look comes back.
TEST_P(PanelOutline, FollowsTheCompositingManager)
{
    const OutlineCase &row = GetParam();
    RecorderViewState state = row.state;
    state.pillPositionMode = row.mode;
    // Compositing is turned off before the first show, so the panel starts cut to its shape.
    desktop.setCompositing(false);
    enter(state);
    ASSERT_TRUE(shown());
    RecorderPanel *panel = controller->panel();
    // True when any child widget carries an enabled drop shadow.
    const auto shadowsOn = [panel] {
        for (QWidget *widget : panel->findChildren<QWidget *>()) {
            if (auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(widget->graphicsEffect());
                effect && effect->isEnabled())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(panel->mask().contains(row.inside));
    EXPECT_FALSE(panel->mask().contains(row.outside));
    EXPECT_FALSE(shadowsOn());

    // Turning compositing on while shown brings the shadows back, and the mask is removed or
    // widened over the outside point.
    desktop.setCompositing(true);
    EXPECT_TRUE(shadowsOn());
    EXPECT_TRUE(panel->mask().isEmpty() || panel->mask().contains(row.outside));
}

// The pill spans x 180 to 440 and y 45 to 91, so (182, 47) is inside its box but outside the
// rounded capsule; (2, 62) lies in the rounded corner of the 76-high bar.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelOutline,
    ::testing::Values(
        // The pill is 260 by 46, centred in the 620 by 136 panel; its corner lies outside the capsule.
        OutlineCase{"pillCapsule", PillPositionMode::free, fixtures::recording(), QPoint(310, 68),
                    QPoint(180 + 2, 45 + 2)},
        // The notch bar's bottom corners are rounded over 22 points.
        OutlineCase{"notchBar", PillPositionMode::notch, fixtures::recording(), QPoint(310, 30),
                    QPoint(2, 62)}),
    [](const auto &info) { return std::string(info.param.name); });

// A move the panel did not make itself (a window manager's, a script's) is stored as well.
TEST_F(Controller, RemembersEveryMoveOfThePill)
{
    // The move is made directly on the panel, not through a drag.
    enter(fixtures::recording());
    ASSERT_TRUE(shown());
    controller->panel()->move(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(FloatingRecorderController::originXKey).toDouble(), 300);
    // y is 1080 - 200 - 136 = 744.
    EXPECT_EQ(stored(FloatingRecorderController::originYKey).toDouble(), 1080 - 200 - 136);
    // No events are processed after this move, so only the store made on hiding can record 320.
    controller->panel()->move(320, 240);
    enter(RecorderViewState{});
    EXPECT_EQ(stored(FloatingRecorderController::originXKey).toDouble(), 320)
        << "hiding stores where the panel is, not where it was last sent";
}

} // namespace
