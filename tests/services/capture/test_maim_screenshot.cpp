#include "WaitUntil.h"

#include "platform/process/MaimScreenCaptureTool.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyGrabber.h"
#include "platform/x11/X11PermissionsBackend.h"
#include "services/capture/ScreenshotService.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Other test binaries run side by side in the same session: a capture folder of theirs in a
// shared runtime folder must not count as one this capture left behind.
class PrivateRuntimeFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QString folder = QDir::homePath() + QStringLiteral("/runtime");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
};
const ::testing::Environment *const privateRuntimeFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

QStringList captureFolders()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .entryList({QStringLiteral("vellicot-capture-*")}, QDir::AllEntries | QDir::Hidden);
}

// Presses and releases in calls of their own: slop misses a press and release sent in one.
void xdotool(const QString &down, const QString &up, const QString &what)
{
    QProcess::execute(QStringLiteral("xdotool"), {down, what});
    QProcess::execute(QStringLiteral("xdotool"), {up, what});
}

// Whether another client holds the pointer, as slop does while a pick waits.
bool pointerHeldByAPick()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return result == AlreadyGrabbed;
}

// Whether another client holds the keyboard, as slop did for its own Escape.
bool keyboardHeldByAnother()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int result =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    return result == AlreadyGrabbed;
}

// The tool as the application makes it: Escape is grabbed through the shortcuts' grabber.
struct GrabbingTool
{
    std::shared_ptr<X11Connection> connection = X11Connection::open();
    X11KeyGrabber grabber{connection};
    MaimScreenCaptureTool tool{QStringLiteral("maim"), &grabber};
};

} // namespace

// maim against the session's Xvfb display.
TEST(MaimScreenshot, FullScreenCaptureDecodes)
{
    MaimScreenCaptureTool tool;
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::fullScreen));
    ASSERT_FALSE(result.error.has_value()) << result.error->description().toStdString();
    EXPECT_EQ(result.image.size(), QSize(1920, 1080));
    EXPECT_TRUE(captureFolders().isEmpty());
}

TEST(MaimScreenshot, EscapeCancelsARegionCapture)
{
    GrabbingTool grabbing;
    MaimScreenCaptureTool &tool = grabbing.tool;
    tool.setInteractiveTimeLimit(20s);
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);

    // slop only notices Escape as a separate press and release, and only once it has
    // grabbed the keyboard: keep pressing until the capture ends.
    QTimer escape;
    escape.setInterval(250);
    QObject::connect(&escape, &QTimer::timeout, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Escape")});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Escape")});
    });
    escape.start();
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::region));
    escape.stop();

    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::cancelled);
    EXPECT_TRUE(captureFolders().isEmpty()) << "no temporary file is left";
}

TEST(MaimScreenshot, AClickCapturesTheWindowUnderThePointer)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Capture me"));
    window.setStyleSheet(QStringLiteral("background: #3070b0;"));
    window.resize(400, 300);
    window.move(300, 200);
    window.show();
    ASSERT_TRUE(waitUntil(
        [&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); }));
    const QPoint centre = window.mapToGlobal(window.rect().center());

    MaimScreenCaptureTool tool;
    tool.setInteractiveTimeLimit(20s);
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);

    // The click only counts once slop has grabbed the pointer: click until the capture ends.
    QTimer click;
    click.setInterval(250);
    QObject::connect(&click, &QTimer::timeout, [centre] {
        QProcess::execute(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    });
    click.start();
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::window));
    click.stop();

    ASSERT_FALSE(result.error.has_value()) << result.error->description().toStdString();
    // The window with whatever frame the window manager gives it, not the whole screen.
    EXPECT_GE(result.image.width(), 400);
    EXPECT_LT(result.image.width(), 480);
    EXPECT_GE(result.image.height(), 300);
    EXPECT_LT(result.image.height(), 380);
    EXPECT_EQ(result.image.pixelColor(result.image.rect().center()), QColor(0x30, 0x70, 0xb0));
    EXPECT_TRUE(captureFolders().isEmpty());
}

TEST(MaimScreenshot, MissingToolIsALaunchFailure)
{
    MaimScreenCaptureTool tool(QStringLiteral("/nonexistent/maim"));
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::fullScreen));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::launchFailed);
    EXPECT_TRUE(captureFolders().isEmpty());
}

// While a pick waits, a desktop shortcut (the record shortcut) still reaches its grab and leaves
// the pick waiting; each way of giving up then ends it as cancelled, before its time limit.
TEST(MaimScreenshot, APickLetsTheShortcutsThroughAndEndsAsCancelled)
{
    using Selection = ScreenCaptureTool::Selection;
    const KeyBinding recordShortcut{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
    const struct
    {
        const char *name;
        Selection selection;
        std::function<void(MaimScreenCaptureTool &)> giveUp;
    } rows[] = {
        {"Escape in a window pick", Selection::window,
         [](MaimScreenCaptureTool &) {
             xdotool(QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("Escape"));
         }},
        {"right click in a region pick", Selection::region,
         [](MaimScreenCaptureTool &) {
             xdotool(QStringLiteral("mousedown"), QStringLiteral("mouseup"), QStringLiteral("3"));
         }},
        {"ended by the application", Selection::window,
         [](MaimScreenCaptureTool &tool) { tool.cancelSelection(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GrabbingTool grabbing;
        ASSERT_EQ(grabbing.grabber.grab(recordShortcut), KeyGrabber::GrabResult::Grabbed);
        QSignalSpy pressed(&grabbing.grabber, &KeyGrabber::pressed);
        MaimScreenCaptureTool &tool = grabbing.tool;
        tool.setInteractiveTimeLimit(60s);

        bool ended = false;
        ScreenCaptureTool::Outcome outcome;
        const QString path = QDir::temp().filePath(QStringLiteral("vellicot-pick-test.png"));
        QCoro::connect(tool.capture(row.selection, path), &grabbing.grabber,
                       [&](const ScreenCaptureTool::Outcome &result) {
                           outcome = result;
                           ended = true;
                       });
        ASSERT_TRUE(waitUntil([&] { return pointerHeldByAPick() || ended; }, 20000)) << "the pick began";
        ASSERT_FALSE(ended) << outcome.errorText.toStdString();

        // slop took the keyboard a moment after the pointer, in its own time.
        EXPECT_FALSE(waitUntil(keyboardHeldByAnother, 3000)) << "the pick took the keyboard";
        constexpr int presses = 3;
        for (int i = 0; i < presses && !ended; ++i) {
            xdotool(QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("shift+alt+space"));
            waitUntil([&] { return pressed.size() > i || ended; });
        }
        EXPECT_EQ(pressed.size(), presses) << "the shortcut's grab missed a press";
        EXPECT_FALSE(ended) << "the shortcut ended the pick";

        // slop notices the way out only once it is ready for it: give up until the pick ends.
        EXPECT_TRUE(waitUntil(
            [&] {
                if (!ended)
                    row.giveUp(tool);
                return ended;
            },
            30000));
        EXPECT_TRUE(outcome.launched);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(QFile::exists(path)) << "a given-up pick wrote a picture";
        EXPECT_TRUE(waitUntil([] { return !pointerHeldByAPick(); })) << "the pointer stayed held";
        QFile::remove(path);
    }
}
