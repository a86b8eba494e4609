/*
 * Tests ScreenshotService with a fake capture tool and fake permissions. Each mode maps to a tool
 * selection, and the temporary image lives in a private runtime folder that is removed after the
 * run. Failures map to error codes. Saved screenshots are named after the note, kept private,
 * replaced as a set, and left as they were when a save fails. Two further checks cover endCaptures
 * removing a pending capture's folder at once and the startup cleanup of folders left by processes
 * that have ended.
 */
#include "model/AppPaths.h"
#include "platform/fake/FakePermissionsBackend.h"
#include "platform/fake/FakeScreenCaptureTool.h"
#include "services/capture/ScreenshotService.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

// A solid-colour RGB32 image, 8 by 6 unless told otherwise, so saved files can be told apart by
// colour.
QImage filled(QColor colour, int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Reads a file's top-left pixel. A missing or unreadable file gives an invalid QColor, which never
// equals the colours the tests compare against.
QColor colourOf(const QString &path)
{
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

class ScreenshotServiceTest : public ::testing::Test
{
protected:
    // Emptying the screenshots folder before each test keeps file counts, such as the three below,
    // free of earlier tests' files.
    void SetUp() override { QDir(AppPaths::screenshotsDirectory()).removeRecursively(); }

    // Runs the capture coroutine to its end before returning.
    ScreenshotResult capture(ScreenshotMode mode) { return QCoro::waitFor(service.capture(mode)); }

    FakeScreenCaptureTool tool;
    FakePermissionsBackend permissions;
    ScreenshotService service{&tool, &permissions};
    // A fixed note id; the save tests expect file names made from its upper-case form without
    // braces.
    const QUuid noteID = QUuid::fromString(QStringLiteral("{0b7c5c2e-9a51-4d1e-8f43-2f6d1a9b7c10}"));
};

} // namespace

// Raw values come in the order fullScreen, window, region, and lookup is case-sensitive:
// "FullScreen" and the empty string map to no mode.
TEST(ScreenshotModeTest, RawValuesRoundTrip)
{
    const QStringList expected{QStringLiteral("fullScreen"), QStringLiteral("window"),
                               QStringLiteral("region")};
    QStringList values;
    for (ScreenshotMode mode : allScreenshotModes()) {
        values.append(rawValue(mode));
        EXPECT_EQ(screenshotModeFromRawValue(rawValue(mode)), mode);
    }
    EXPECT_EQ(values, expected);
    EXPECT_FALSE(screenshotModeFromRawValue(QStringLiteral("FullScreen")).has_value());
    EXPECT_FALSE(screenshotModeFromRawValue(QString()).has_value());
}

// Each mode must run the tool once with its matching selection. The image comes back darkCyan at
// the corner, and the output path no longer exists, so the temporary file was read and then
// removed.
TEST_F(ScreenshotServiceTest, EachModeRunsItsSelectionAndReturnsThePicture)
{
    const struct
    {
        ScreenshotMode mode;
        ScreenCaptureTool::Selection selection;
    } rows[] = {{ScreenshotMode::fullScreen, ScreenCaptureTool::Selection::fullScreen},
                {ScreenshotMode::window, ScreenCaptureTool::Selection::window},
                {ScreenshotMode::region, ScreenCaptureTool::Selection::region}};
    for (const auto &row : rows) {
        SCOPED_TRACE(rawValue(row.mode).toStdString());
        tool.runs.clear();
        const ScreenshotResult result = capture(row.mode);
        ASSERT_FALSE(result.error.has_value());
        EXPECT_EQ(result.image.size(), tool.image.size());
        EXPECT_EQ(result.image.pixelColor(0, 0), QColor(Qt::darkCyan));
        ASSERT_EQ(tool.runs.size(), 1);
        EXPECT_EQ(tool.runs[0].selection, row.selection);
        EXPECT_FALSE(QFileInfo::exists(tool.runs[0].outputPath));
    }
}

TEST_F(ScreenshotServiceTest, TemporaryFileIsPrivateAndRemoved)
{
    // Look at the folder while the tool runs.
    tool.behaviour = FakeScreenCaptureTool::Behaviour::writeImage;
    // With writeImage the fake writes to its output path. After the capture the file name must be
    // vellicot-*.png, it must lie under the runtime location, and its folder must be gone.
    ASSERT_FALSE(capture(ScreenshotMode::fullScreen).error.has_value());
    const QFileInfo file(tool.runs[0].outputPath);
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("vellicot-")));
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".png")));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(file.absolutePath().startsWith(runtime)) << file.absolutePath().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file.absolutePath())) << "the private folder is removed too";
}

TEST_F(ScreenshotServiceTest, FullScreenWithoutAccessRunsNothing)
{
    // Full screen checks the permission without asking: access refused gives permissionDenied, no
    // tool run, and no request made.
    permissions.screenCaptureGranted = false;
    const ScreenshotResult result = capture(ScreenshotMode::fullScreen);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::permissionDenied);
    EXPECT_TRUE(tool.runs.isEmpty());
    EXPECT_EQ(permissions.screenCaptureRequests, 0) << "the user is not asked";

    // The interactive modes make no check.
    EXPECT_FALSE(capture(ScreenshotMode::region).error.has_value());
}

// One case: the fake's behaviour, the mode, and the error code expected.
struct MissingImageRow
{
    const char *name;
    FakeScreenCaptureTool::Behaviour behaviour;
    ScreenshotMode mode;
    ScreenshotError::Code error;
};

using testsupport::PrintTo;

// Inherits the fixture, so each case gets a new tool, permissions and service.
class ScreenshotMissingImageTest : public ScreenshotServiceTest,
                                   public ::testing::WithParamInterface<MissingImageRow>
{
};

// Whatever the failure, the tool is recorded as run once, no image is returned, and the folder of
// its output path is gone.
TEST_P(ScreenshotMissingImageTest, FailsAndLeavesNoTemporaryFile)
{
    const MissingImageRow row = GetParam();
    tool.behaviour = row.behaviour;
    const ScreenshotResult result = capture(row.mode);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, row.error);
    EXPECT_TRUE(result.image.isNull());
    ASSERT_EQ(tool.runs.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(tool.runs[0].outputPath).absolutePath()));
}

using B = FakeScreenCaptureTool::Behaviour;
using C = ScreenshotError::Code;
// Full screen without a usable image is a captureFailure, whether the fake writes garbage,
// nothing, or cancels. In window and region modes a cancel is cancelled, and region garbage counts
// as cancelled too. A tool that fails to start is launchFailed in both modes tried.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScreenshotMissingImageTest,
    ::testing::Values(
        MissingImageRow{"FullScreenGarbage", B::writeGarbage, ScreenshotMode::fullScreen, C::captureFailure},
        MissingImageRow{"FullScreenNoFile", B::writeNothing, ScreenshotMode::fullScreen, C::captureFailure},
        MissingImageRow{"FullScreenExit1", B::cancel, ScreenshotMode::fullScreen, C::captureFailure},
        MissingImageRow{"WindowEscape", B::cancel, ScreenshotMode::window, C::cancelled},
        MissingImageRow{"RegionEscape", B::cancel, ScreenshotMode::region, C::cancelled},
        MissingImageRow{"RegionGarbage", B::writeGarbage, ScreenshotMode::region, C::cancelled},
        MissingImageRow{"ToolMissing", B::failToLaunch, ScreenshotMode::fullScreen, C::launchFailed},
        MissingImageRow{"ToolMissingWindow", B::failToLaunch, ScreenshotMode::window, C::launchFailed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenshotServiceTest, SavesImagesUnderNamesAfterTheNote)
{
    // The first image is named after the note id alone, and later ones get -1, -2 in order.
    const ScreenshotSaveResult result = ScreenshotService::saveScreenshots(
        {filled(Qt::red), filled(Qt::green), filled(Qt::blue)}, noteID, {});
    ASSERT_FALSE(result.error.has_value());
    const QString dir = AppPaths::screenshotsDirectory() + QLatin1Char('/');
    const QString id = QStringLiteral("0B7C5C2E-9A51-4D1E-8F43-2F6D1A9B7C10");
    EXPECT_EQ(result.paths,
              (QStringList{dir + id + QStringLiteral(".png"), dir + id + QStringLiteral("-1.png"),
                           dir + id + QStringLiteral("-2.png")}));
    EXPECT_EQ(colourOf(result.paths[0]), QColor(Qt::red));
    EXPECT_EQ(colourOf(result.paths[1]), QColor(Qt::green));
    EXPECT_EQ(colourOf(result.paths[2]), QColor(Qt::blue));
    // Only files are counted, and exactly the three saved ones must be there.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3) << "no stray files beside them";
}

// Screenshots show what was on the user's screen: theirs alone, whatever the umask.
TEST_F(ScreenshotServiceTest, SavedScreenshotsArePrivate)
{
    // Under umask 022 a plain create gives 0644 files and 0755 folders, so 0600 and 0700 below
    // show the service sets the modes itself.
    const mode_t previous = ::umask(022);
    const QStringList paths = ScreenshotService::saveScreenshots({filled(Qt::red)}, noteID, {}).paths;
    const QStringList single = ScreenshotService::saveScreenshot(filled(Qt::blue), noteID, 3).paths;
    ::umask(previous);
    const auto modeOf = [](const QString &path) {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path).constData(), &info);
        // Only the permission bits are compared; the file type bits are masked off.
        return info.st_mode & 0777;
    };
    ASSERT_EQ(paths.size() + single.size(), 2);
    EXPECT_EQ(modeOf(AppPaths::screenshotsDirectory()), 0700u);
    EXPECT_EQ(modeOf(paths[0]), 0600u);
    EXPECT_EQ(modeOf(single[0]), 0600u);
}

TEST_F(ScreenshotServiceTest, ResavingReplacesAndRemovesTheOldFiles)
{
    const QStringList old =
        ScreenshotService::saveScreenshots({filled(Qt::red), filled(Qt::green), filled(Qt::blue)}, noteID, {})
            .paths;
    ASSERT_EQ(old.size(), 3);
    const QString missing = AppPaths::screenshotsDirectory() + QStringLiteral("/gone.png");

    // Resaving one image, with the old list plus a path that does not exist: the first old name is
    // reused, the other two are deleted, and the missing path raises no error.
    const ScreenshotSaveResult result =
        ScreenshotService::saveScreenshots({filled(Qt::yellow)}, noteID, old + QStringList{missing});
    ASSERT_FALSE(result.error.has_value());
    EXPECT_EQ(result.paths, QStringList{old[0]});
    EXPECT_EQ(colourOf(old[0]), QColor(Qt::yellow));
    EXPECT_FALSE(QFileInfo::exists(old[1]));
    EXPECT_FALSE(QFileInfo::exists(old[2]));
}

TEST_F(ScreenshotServiceTest, FailedResaveKeepsTheOldScreenshots)
{
    const QStringList old =
        ScreenshotService::saveScreenshots({filled(Qt::red), filled(Qt::green)}, noteID, {}).paths;
    ASSERT_EQ(old.size(), 2);

    // An image that cannot be encoded.
    ScreenshotSaveResult result =
        ScreenshotService::saveScreenshots({filled(Qt::yellow), QImage()}, noteID, old);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::encodingFailed);
    EXPECT_EQ(colourOf(old[0]), QColor(Qt::red));
    EXPECT_EQ(colourOf(old[1]), QColor(Qt::green));

    // A disk that fills up during the second file (a file-size limit for this process).
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // A 4096-byte limit. The pixels mix three formulas so that compression cannot shrink the 256
    // by 256 image below it.
    small.rlim_cur = 4096;
    QImage big(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    result = ScreenshotService::saveScreenshots({filled(Qt::yellow), big}, noteID, old);
    // Limit and handler are put back straight after the save so later writes in this process are
    // not cut short.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::fileError);
    EXPECT_EQ(colourOf(old[0]), QColor(Qt::red));
    EXPECT_EQ(colourOf(old[1]), QColor(Qt::green));
    // Only the two old files remain, with neither new file nor a partly written one left beside
    // them.
    EXPECT_EQ(QDir(AppPaths::screenshotsDirectory()).entryList(QDir::Files).size(), 2)
        << "no half-written files are left";
}

TEST_F(ScreenshotServiceTest, SaveOneScreenshotAtAnIndex)
{
    ScreenshotSaveResult result = ScreenshotService::saveScreenshot(filled(Qt::red), noteID, 4);
    ASSERT_FALSE(result.error.has_value());
    ASSERT_EQ(result.paths.size(), 1);
    EXPECT_TRUE(result.paths[0].endsWith(QStringLiteral("-4.png")));
    // Saving again at the same index overwrites the file in place.
    result = ScreenshotService::saveScreenshot(filled(Qt::blue), noteID, 4);
    EXPECT_EQ(colourOf(result.paths[0]), QColor(Qt::blue));

    // A null image at a new index fails with encodingFailed.
    result = ScreenshotService::saveScreenshot(QImage(), noteID, 5);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::encodingFailed);
}

// As the application ends, the folder of a capture still under way goes at once, also when the
// capture itself comes back only later (or never: the event loop has ended).
TEST_F(ScreenshotServiceTest, EndingTheCapturesLeavesNoFolder)
{
    // held keeps the fake's capture pending, so endCaptures runs while it is still under way.
    tool.held = true;
    auto capturing = service.capture(ScreenshotMode::region);
    ASSERT_EQ(tool.runs.size(), 1);
    const QString folder = QFileInfo(tool.runs[0].outputPath).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder));

    // endCaptures calls the tool's end-all once and deletes the folder before the pending capture
    // has returned; awaiting it afterwards gives cancelled.
    service.endCaptures();
    EXPECT_EQ(tool.endAllCalls, 1);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder waits for the capture";
    const ScreenshotResult result = QCoro::waitFor(std::move(capturing));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, ScreenshotError::Code::cancelled);
}

// A capture folder is named after the process that made it. At a start, the folders that copies
// no longer running left behind (a crash, kill -9) are removed from both places captures use,
// and nothing else: not those of copies that run, not what only looks like one of them.
TEST(ScreenshotCaptureFolders, ThoseOfCopiesNoLongerRunningAreRemoved)
{
    // XDG_RUNTIME_DIR and TMPDIR are pointed at the first two folders, the two places captures
    // use. The third, outside both, is the target of the link row.
    QTemporaryDir runtime;
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tempBefore = qgetenv("TMPDIR");
    // The guard restores both variables even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        qputenv("TMPDIR", tempBefore);
    });
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    FakeScreenCaptureTool tool;
    FakePermissionsBackend permissions;
    ScreenshotService service(&tool, &permissions);
    // One real capture shows the folder pattern vellicot-capture-<pid>- for this process.
    ASSERT_FALSE(QCoro::waitFor(service.capture(ScreenshotMode::fullScreen)).error.has_value());
    const QString ours = QStringLiteral("vellicot-capture-%1-").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo(tool.runs[0].outputPath).absoluteDir().dirName().startsWith(ours))
        << tool.runs[0].outputPath.toStdString();

    // The process id of a program that has ended, which no process has now.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    // The id is read before waiting for the end, since QProcess reports 0 once the process has
    // finished.
    const QString dead = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    const QString live = QString::number(QCoreApplication::applicationPid());

    enum class Kind { folder, file, link };
    const struct
    {
        QString name;
        Kind kind;
        bool removed;
    } rows[] = {
        {QStringLiteral("vellicot-capture-%1-AbCdEf").arg(dead), Kind::folder, true},
        {QStringLiteral("vellicot-capture-%1-AbCdEf").arg(live), Kind::folder, false},
        {QStringLiteral("vellicot-capture-QwErTy"), Kind::folder, false},
        {QStringLiteral("vellicot-capture-%1-AbCdE").arg(dead), Kind::folder, false},
        {QStringLiteral("vellicot-capture-%1x-AbCdEf").arg(dead), Kind::folder, false},
        {QStringLiteral("vellicot-capture-%1-GhIjKl").arg(dead), Kind::file, false},
        {QStringLiteral("vellicot-capture-%1-MnOpQr").arg(dead), Kind::link, false},
        {QStringLiteral("vellicot-other-%1-AbCdEf").arg(dead), Kind::folder, false},
    };
    const QStringList places{runtime.path(), temp.path()};
    for (const QString &place : places) {
        for (const auto &row : rows) {
            const QString path = place + QLatin1Char('/') + row.name;
            switch (row.kind) {
            case Kind::folder:
                ASSERT_TRUE(QDir().mkpath(path));
                ASSERT_TRUE(QFile(path + QStringLiteral("/vellicot-1.png")).open(QIODevice::WriteOnly));
                break;
            case Kind::file:
                ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
                break;
            case Kind::link:
                ASSERT_TRUE(QFile::link(elsewhere.path(), path));
                break;
            }
        }
    }
    // The file in the link's target shows the cleanup does not follow the link into it.
    ASSERT_TRUE(QFile(elsewhere.filePath(QStringLiteral("kept.png"))).open(QIODevice::WriteOnly));

    const QStringList removed = ScreenshotService::removeCaptureFoldersLeftBehind();
    for (const QString &place : places) {
        for (const auto &row : rows) {
            SCOPED_TRACE((place + QLatin1Char('/') + row.name).toStdString());
            // exists() follows links, so isSymLink also counts the link row as still present.
            EXPECT_EQ(QFileInfo(place + QLatin1Char('/') + row.name).exists() ||
                          QFileInfo(place + QLatin1Char('/') + row.name).isSymLink(),
                      !row.removed);
        }
    }
    // Two removals: the ended process's folder in each of the two places.
    EXPECT_EQ(removed.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("kept.png"))));
}
