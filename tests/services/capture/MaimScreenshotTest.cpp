/*
 * Runs the screenshot service end to end with the maim-based capture tool and the X11 permissions
 * backend on a live X display. Each capture coroutine is driven to completion with QCoro::waitFor,
 * which runs the event loop meanwhile. The tests check three outcomes: a full-screen capture
 * decodes to the display's size, Escape sent through xdotool cancels a region capture, and a tool
 * path that does not exist reports a launch failure. Each test then checks that no capture folder
 * is left in the runtime directory.
 */
#include "platform/process/MaimScreenCaptureTool.h"
#include "platform/x11/X11PermissionsBackend.h"
#include "services/ScreenshotService.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Lists capture folders in the runtime directory, hidden ones included. An empty list means the
// service removed its temporary files.
QStringList captureFolders()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .entryList({QStringLiteral("vellicot-capture-*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

// maim against the session's Xvfb display.
TEST(MaimScreenshot, FullScreenCaptureDecodes)
{
    MaimScreenCaptureTool tool;
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::fullScreen));
    // GoogleTest evaluates the streamed message only on failure, so error is dereferenced only
    // when it holds a value.
    ASSERT_FALSE(result.error.has_value()) << result.error->description().toStdString();
    // The X display is expected to run at 1920×1080.
    EXPECT_EQ(result.image.size(), QSize(1920, 1080));
    EXPECT_TRUE(captureFolders().isEmpty());
}

TEST(MaimScreenshot, EscapeCancelsARegionCapture)
{
    MaimScreenCaptureTool tool;
    // Bounds how long the interactive region selection may wait before giving up.
    tool.setInteractiveTimeLimit(20s);
    X11PermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);

    // slop only notices Escape as a separate press and release, and only once it has
    // grabbed the keyboard: keep pressing until the capture ends.
    QTimer escape;
    escape.setInterval(250);
    // QProcess::execute blocks until xdotool exits, so each tick sends a full press and release.
    QObject::connect(&escape, &QTimer::timeout, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Escape")});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Escape")});
    });
    escape.start();
    // waitFor spins the event loop, which lets the Escape timer fire while the capture is pending.
    const ScreenshotResult result = QCoro::waitFor(service.capture(ScreenshotMode::region));
    escape.stop();

    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::cancelled);
    EXPECT_TRUE(captureFolders().isEmpty()) << "no temporary file is left";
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
