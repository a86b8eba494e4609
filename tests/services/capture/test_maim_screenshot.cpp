#include "WaitUntil.h"

#include "services/capture/ScreenshotMode.h"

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
#include <optional>

#include <signal.h>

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
    tool.setInteractiveTimeLimit(60s);
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);

    std::optional<ScreenshotResult> result;
    QCoro::connect(service.capture(ScreenshotMode::region), &grabbing.grabber,
                   [&](const ScreenshotResult &ended) { result = ended; });
    ASSERT_TRUE(waitUntil([&] { return pointerHeldByAPick() || result; }, 20000)) << "the pick began";
    ASSERT_FALSE(result.has_value());
    // The first press ends the pick.
    xdotool(QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000)) << "Escape did not end the pick";

    ASSERT_TRUE(result->error.has_value());
    EXPECT_EQ(result->error->code, ScreenshotError::Code::cancelled);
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
// the pick waiting; the first press or click of each way of giving up then ends it as
// cancelled, before its time limit. Escape is a way out only while no other program holds it,
// and the tool says which.
TEST(MaimScreenshot, APickLetsTheShortcutsThroughAndEndsAsCancelled)
{
    using Selection = ScreenCaptureTool::Selection;
    const KeyBinding recordShortcut{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
    const KeyBinding escape{53, 0};
    const struct
    {
        const char *name;
        Selection selection;
        bool escapeHeldElsewhere;
        std::function<void(MaimScreenCaptureTool &)> giveUp;
    } rows[] = {
        {"Escape in a window pick", Selection::window, false,
         [](MaimScreenCaptureTool &) {
             xdotool(QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("Escape"));
         }},
        {"right click in a region pick", Selection::region, false,
         [](MaimScreenCaptureTool &) {
             xdotool(QStringLiteral("mousedown"), QStringLiteral("mouseup"), QStringLiteral("3"));
         }},
        {"right click in a window pick, Escape held by another program", Selection::window, true,
         [](MaimScreenCaptureTool &) {
             xdotool(QStringLiteral("mousedown"), QStringLiteral("mouseup"), QStringLiteral("3"));
         }},
        {"ended by the application", Selection::window, false,
         [](MaimScreenCaptureTool &tool) { tool.cancelSelection(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GrabbingTool grabbing;
        ASSERT_EQ(grabbing.grabber.grab(recordShortcut), KeyGrabber::GrabResult::Grabbed);
        QSignalSpy pressed(&grabbing.grabber, &KeyGrabber::pressed);
        MaimScreenCaptureTool &tool = grabbing.tool;
        tool.setInteractiveTimeLimit(60s);
        // Another program, on a connection of its own.
        X11KeyGrabber otherProgram{X11Connection::open()};
        if (row.escapeHeldElsewhere) {
            ASSERT_EQ(otherProgram.grab(escape), KeyGrabber::GrabResult::Grabbed);
        }

        bool ended = false;
        ScreenCaptureTool::Outcome outcome;
        const QString path = QDir::temp().filePath(QStringLiteral("vellicot-pick-test.png"));
        QCoro::connect(tool.capture(row.selection, path), &grabbing.grabber,
                       [&](const ScreenCaptureTool::Outcome &result) {
                           outcome = result;
                           ended = true;
                       });
        EXPECT_EQ(tool.escapeCancelsSelection(), !row.escapeHeldElsewhere) << "said at once";
        ASSERT_TRUE(waitUntil([&] { return pointerHeldByAPick() || ended; }, 20000)) << "the pick began";
        ASSERT_FALSE(ended) << outcome.errorText.toStdString();
        EXPECT_EQ(tool.escapeCancelsSelection(), !row.escapeHeldElsewhere);

        // slop took the keyboard a moment after the pointer, in its own time.
        EXPECT_FALSE(waitUntil(keyboardHeldByAnother, 3000)) << "the pick took the keyboard";
        constexpr int presses = 3;
        for (int i = 0; i < presses && !ended; ++i) {
            xdotool(QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("shift+alt+space"));
            waitUntil([&] { return pressed.size() > i || ended; });
        }
        EXPECT_EQ(pressed.size(), presses) << "the shortcut's grab missed a press";
        EXPECT_FALSE(ended) << "the shortcut ended the pick";

        row.giveUp(tool);
        EXPECT_TRUE(waitUntil([&] { return ended; }, 30000)) << "the first press did not end the pick";
        EXPECT_TRUE(outcome.launched);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(QFile::exists(path)) << "a given-up pick wrote a picture";
        EXPECT_TRUE(waitUntil([] { return !pointerHeldByAPick(); })) << "the pointer stayed held";
        QFile::remove(path);
    }
}

// The screenshot tools that run as children of this process.
QList<pid_t> childScreenshotTools()
{
    QList<pid_t> tools;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            QFile command(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!pid.trimmed().isEmpty() && command.open(QIODevice::ReadOnly) &&
                command.readAll().trimmed() == "maim")
                tools.append(pid_t(pid.trimmed().toInt()));
        }
    }
    return tools;
}

// As the application ends, a pick still waiting ends with it, whether the user was to click a
// window or draw a region: the tool is stopped before the end returns, and the capture comes
// back without an image, without an event loop to run; the pointer is free and no capture
// folder is left.
TEST(MaimScreenshot, AWaitingPickEndsWithTheApplication)
{
    for (const ScreenshotMode mode : {ScreenshotMode::window, ScreenshotMode::region}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        GrabbingTool grabbing;
        MaimScreenCaptureTool &tool = grabbing.tool;
        X11PermissionsBackend permissions;
        ScreenshotService service(&tool, &permissions);
        std::optional<ScreenshotResult> result;
        QCoro::connect(service.capture(mode), &grabbing.grabber,
                       [&](const ScreenshotResult &ended) { result = ended; });
        ASSERT_TRUE(waitUntil([&] { return pointerHeldByAPick() || result; }, 20000)) << "the pick began";
        ASSERT_FALSE(result.has_value());
        const QList<pid_t> tools = childScreenshotTools();
        ASSERT_EQ(tools.size(), 1);
        ASSERT_EQ(captureFolders().size(), 1);

        service.endCaptures();
        ASSERT_TRUE(result.has_value()) << "the capture did not come back";
        ASSERT_TRUE(result->error.has_value());
        EXPECT_EQ(result->error->code, ScreenshotError::Code::cancelled);
        EXPECT_TRUE(childScreenshotTools().isEmpty()) << "the tool runs on";
        EXPECT_NE(::kill(tools.first(), 0), 0) << "the tool runs on";
        EXPECT_TRUE(captureFolders().isEmpty()) << "a capture folder is left";
        EXPECT_TRUE(waitUntil([] { return !pointerHeldByAPick(); })) << "the pointer stayed held";
    }
}
