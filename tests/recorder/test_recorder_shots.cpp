// Pictures of every state of the recorder, over a light and a dark desktop (the recorder's own
// colours are fixed), for a reviewer to look at: build/shots/recorder-*.png.
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"

#include "recorder/CategoryPicker.h"
#include "recorder/FloatingRecorderSurfaceView.h"
#include "recorder/PanelPlacement.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"
#include "recorder/ScreenshotModePicker.h"
#include "recorder/VellicotLiveMark.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Builds the output folder under the build directory given by the compile-time binary-directory
// macro and creates it, with any missing parents, on every call, so each shot can be saved without
// a separate set-up step. A folder that cannot be made shows up as the save assertion failing in
// saveShots.
QString shotsDir()
{
    const QString dir = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
    QDir().mkpath(dir);
    return dir;
}

// The widget's picture over a desktop of each appearance, at twice the size for detail.
void saveShots(QWidget &widget, const QString &name)
{
    // Polishing before adjustSize lets the style sheet's fonts and paddings count toward the size
    // hint, so the image is sized to the widget as styled. show and processEvents then let pending
    // layout and show events run before anything is rendered.
    widget.ensurePolished();
    widget.adjustSize();
    widget.show();
    QCoreApplication::processEvents();
    // Each appearance gives one file. The backdrop is a hex code handed to recorderstyle::color,
    // and only that background differs between the two pictures, since the widget is rendered the
    // same way both times.
    for (const auto &[appearance, backdrop] :
         {std::pair{QStringLiteral("light"), u"f4f2ee"}, std::pair{QStringLiteral("dark"), u"1a1814"}}) {
        constexpr qreal scale = 2.0;
        constexpr int margin = 16;
        // The image covers the widget plus a 16-unit margin on every side, multiplied by the
        // scale. For example, a 100×40 widget gives (100+32)×2 by (40+32)×2, which is 264×144
        // pixels. Setting the device pixel ratio afterwards makes the painter work in unscaled
        // units, so the margin and widget coordinates need no scaling of their own.
        QImage image(((widget.size() + QSize(2 * margin, 2 * margin)) * scale), QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(recorderstyle::color(backdrop));
        QPainter painter(&image);
        // With DrawChildren alone and no DrawWindowBackground, Qt does not paint the widget's
        // window background, so its unfilled areas show the backdrop. Rendering at (margin,
        // margin) leaves a backdrop-coloured border all round.
        widget.render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
        // Ending the painter before save makes sure all painting has gone into the image.
        painter.end();
        // For example, the name "pill-saved" with appearance "dark" gives
        // recorder-pill-saved-dark.png.
        const QString path = shotsDir() + QStringLiteral("recorder-%1-%2.png").arg(name, appearance);
        // A fatal assertion inside a void helper returns only from saveShots, so the calling test
        // goes on to its next shot. The message carries the path that failed to save.
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

class RecorderShots : public ::testing::Test
{
protected:
    // This runs before any view in the test is built, so every view is constructed with instant
    // animation already switched on.
    void SetUp() override { recorderanimation::setInstant(true); }
    // One scripted model per test, reused across states: each loop step replaces its state with
    // set before building a new view over it.
    ScriptedRecorderModel model;
};

TEST_F(RecorderShots, PillStates)
{
    // Each entry pairs a file-name suffix with a view state. Plain entries come straight from a
    // fixture, while the immediately invoked lambdas copy a fixture and change only the fields
    // that make that variant: pending screenshots, paste key, workflow capsule, a waiting
    // screenshot pick, and whether Escape gives that pick up.
    const std::vector<std::pair<QString, RecorderViewState>> states{
        {QStringLiteral("recording"),
         fixtures::withContext(fixtures::recording(), CaptureContext::code, QStringLiteral("Kate"))},
        {QStringLiteral("recording-screenshots"),
         [] {
             auto state = fixtures::recording();
             state.hasPendingScreenshot = true;
             state.pendingScreenshotCount = 2;
             return state;
         }()},
        {QStringLiteral("quick-dictation"), fixtures::recording(true)},
        {QStringLiteral("processing"), fixtures::processing()},
        {QStringLiteral("saved"), fixtures::saved()},
        {QStringLiteral("saved-terminal"),
         [] {
             auto state = fixtures::saved();
             state.pasteKeyName = QStringLiteral("Ctrl+Shift+V");
             return state;
         }()},
        {QStringLiteral("failed-paste"), fixtures::failed(QStringLiteral("Copied, not pasted"))},
        {QStringLiteral("saved-workflow"),
         [] {
             auto state = fixtures::saved();
             state.activeWorkflowCapsule = fixtures::capsule(true);
             state.selectedWorkflowKind = WorkflowKind::build;
             return state;
         }()},
        {QStringLiteral("failed"),
         fixtures::failed(QStringLiteral("The operation couldn\u2019t be completed"))},
        {QStringLiteral("permission-denied"), fixtures::permissionDenied()},
        {QStringLiteral("recording-window-pick"),
         [] {
             auto state = fixtures::recording();
             state.screenshotPick = ScreenshotMode::window;
             return state;
         }()},
        {QStringLiteral("saved-region-pick"),
         [] {
             auto state = fixtures::saved();
             state.screenshotPick = ScreenshotMode::region;
             return state;
         }()},
        {QStringLiteral("recording-window-pick-escape-held-elsewhere"),
         [] {
             auto state = fixtures::recording();
             state.screenshotPick = ScreenshotMode::window;
             state.screenshotPickEscapes = false;
             return state;
         }()},
    };
    // A fresh view is built after each model.set, so each picture shows a view constructed from
    // that state rather than one carried over from the previous state. The fixed size is the
    // free-mode panel size, so every pill shot has the same frame.
    for (const auto &[name, state] : states) {
        model.set(state);
        FloatingRecorderSurfaceView view(model);
        view.setFixedSize(placement::panelSize(PillPositionMode::free).toSize());
        saveShots(view, QStringLiteral("pill-") + name);
    }
}

TEST_F(RecorderShots, NotchStates)
{
    const std::vector<std::pair<QString, RecorderViewState>> states{
        {QStringLiteral("recording"),
         [] {
             auto state = fixtures::recording();
             state.hasPendingScreenshot = true;
             state.pendingScreenshotCount = 2;
             return state;
         }()},
        {QStringLiteral("quick-dictation"), fixtures::recording(true)},
        {QStringLiteral("processing"), fixtures::processing()},
        {QStringLiteral("saved"), fixtures::saved()},
        {QStringLiteral("failed"), fixtures::failed(QStringLiteral("unused here"))},
        {QStringLiteral("permission-denied"), fixtures::permissionDenied()},
        {QStringLiteral("recording-window-pick"),
         [] {
             auto state = fixtures::recording();
             state.screenshotPick = ScreenshotMode::window;
             return state;
         }()},
        {QStringLiteral("saved-region-pick"),
         [] {
             auto state = fixtures::saved();
             state.screenshotPick = ScreenshotMode::region;
             return state;
         }()},
        {QStringLiteral("recording-window-pick-escape-held-elsewhere"),
         [] {
             auto state = fixtures::recording();
             state.screenshotPick = ScreenshotMode::window;
             state.screenshotPickEscapes = false;
             return state;
         }()},
    };
    // The pair is taken by value so the notch position mode can be set on this copy without
    // touching the list. Views are sized to the notch panel rather than the free one.
    for (auto [name, state] : states) {
        state.pillPositionMode = PillPositionMode::notch;
        model.set(state);
        FloatingRecorderSurfaceView view(model);
        view.setFixedSize(placement::panelSize(PillPositionMode::notch).toSize());
        saveShots(view, QStringLiteral("notch-") + name);
    }
}

TEST_F(RecorderShots, Pickers)
{
    // One shot with screen-capture access and one without. The picker's dismiss callback does
    // nothing here.
    for (bool granted : {true, false}) {
        auto state = fixtures::recording();
        state.screenCaptureGranted = granted;
        model.set(state);
        ScreenshotModePicker picker(model, [] {});
        saveShots(picker,
                  granted ? QStringLiteral("screenshot-picker")
                          : QStringLiteral("screenshot-picker-no-access"));
    }
    // One custom category makes the picker add a custom row and its divider after the system rows,
    // so both appear in the picture.
    const QList<CustomCategory> custom{
        fixtures::customCategory(QStringLiteral("Errands"), QStringLiteral("cart"))};
    for (const auto &[name, look] : {std::pair{QStringLiteral("notch"), CategoryPicker::notchLook()},
                                     std::pair{QStringLiteral("toast"), CategoryPicker::toastLook()}}) {
        // The frame gives the picker a fixed light background and a zero-margin layout, so the
        // picker's own size decides the shot. The frame owns the layout and the picker and deletes
        // them when it leaves scope at the end of each step.
        QWidget frame;
        frame.setStyleSheet(QStringLiteral("background: #fbfaf7;"));
        auto *layout = new QHBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            new CategoryPicker(custom, AnyCategory(NoteCategory::task), look, [](const AnyCategory &) {}));
        saveShots(frame, QStringLiteral("category-picker-") + name);
    }
}

TEST_F(RecorderShots, LiveMarks)
{
    // Every mark is built with the same size and level and differs only in its state, so any
    // difference between the marks in the picture comes from the state alone.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setSpacing(12);
    for (MarkState state : {MarkState::recording, MarkState::quickDictation, MarkState::transcribing,
                            MarkState::saved, MarkState::error})
        layout->addWidget(new VellicotLiveMark(64, state, 0.7f));
    saveShots(row, QStringLiteral("live-marks"));
}

} // namespace
