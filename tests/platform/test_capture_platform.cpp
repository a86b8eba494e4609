/*
 * Tests the maim-based screen capture tool and the two screen-information sources. The argument
 * test calls MaimScreenCaptureTool::arguments directly, with no process run. The capture tests run
 * a real program through QCoro::waitFor, which blocks until the coroutine ends, and check the
 * outcome's launched, timedOut and errorText fields. The screen tests read the live Qt screens and
 * drive the fake source through its setters.
 */
#include "TestPaths.h"

#include "platform/fake/FakeScreenInfo.h"
#include "platform/process/MaimScreenCaptureTool.h"
#include "platform/system/QtScreenInfo.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace std::chrono_literals;
using Selection = ScreenCaptureTool::Selection;

// Every selection starts with the same three options and ends with "--" then the path, so a path
// that begins with a dash is not taken as an option. Window and region both add -s and
// --nokeyboard; only window adds the tolerance.
TEST(MaimScreenCaptureTool, ArgumentsPerSelection)
{
    const struct
    {
        const char *name;
        Selection selection;
        QStringList arguments;
    } rows[] = {
        {"fullScreen",
         Selection::fullScreen,
         {QStringLiteral("-u"), QStringLiteral("-q"), QStringLiteral("--format=png"), QStringLiteral("--"),
          QStringLiteral("/run/x.png")}},
        {"window",
         Selection::window,
         {QStringLiteral("-u"), QStringLiteral("-q"), QStringLiteral("--format=png"), QStringLiteral("-s"),
          QStringLiteral("--nokeyboard"), QStringLiteral("--tolerance=9999999"), QStringLiteral("--"),
          QStringLiteral("/run/x.png")}},
        {"region",
         Selection::region,
         {QStringLiteral("-u"), QStringLiteral("-q"), QStringLiteral("--format=png"), QStringLiteral("-s"),
          QStringLiteral("--nokeyboard"), QStringLiteral("--"), QStringLiteral("/run/x.png")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MaimScreenCaptureTool::arguments(row.selection, QStringLiteral("/run/x.png")),
                  row.arguments);
    }
}

TEST(MaimScreenCaptureTool, AToolThatHangsIsStoppedAtItsLimit)
{
    MaimScreenCaptureTool tool(QString::fromStdString(testpaths::data("capture/hanging-screenshot-tool")));
    tool.setFullScreenTimeLimit(300ms);
    QElapsedTimer timer;
    timer.start();
    const auto outcome =
        QCoro::waitFor(tool.capture(Selection::fullScreen, QStringLiteral("/nonexistent/x.png")));
    EXPECT_TRUE(outcome.launched);
    EXPECT_TRUE(outcome.timedOut);
    // With a 300 ms limit, ending well under 20 seconds shows the hanging program was stopped at
    // its limit and not run to its end. The wide margin keeps slow machines from failing the test.
    EXPECT_LT(timer.elapsed(), 20000) << "the tool was killed, not waited for";
}

TEST(MaimScreenCaptureTool, AMissingProgramFailsToLaunch)
{
    MaimScreenCaptureTool tool(QStringLiteral("/nonexistent/maim"));
    const auto outcome =
        QCoro::waitFor(tool.capture(Selection::region, QStringLiteral("/nonexistent/x.png")));
    // A missing program is reported as not launched, with an error message, rather than as a
    // timeout.
    EXPECT_FALSE(outcome.launched);
    EXPECT_FALSE(outcome.errorText.isEmpty());
}

TEST(ScreenInfo, LinuxScreensHaveNoInsets)
{
    QtScreenInfo info;
    const auto main = info.mainScreen();
    ASSERT_TRUE(main.has_value());
    EXPECT_FALSE(main->frame.isEmpty());
    EXPECT_TRUE(main->frame.contains(main->visibleFrame));
    EXPECT_TRUE(main->safeAreaInsets.isNull());
    // The main screen is expected to be first in the full list.
    EXPECT_EQ(info.screens().value(0), *main);
}

TEST(ScreenInfo, FakeCanForceACameraHousing)
{
    FakeScreenInfo info;
    QSignalSpy changed(&info, &ScreenInfo::screensChanged);
    info.setMainScreenInsets(QMargins(0, 32, 0, 0));
    EXPECT_EQ(info.mainScreen()->safeAreaInsets.top(), 32);
    EXPECT_EQ(changed.count(), 1);
    info.setScreens({});
    EXPECT_FALSE(info.mainScreen().has_value());
}
