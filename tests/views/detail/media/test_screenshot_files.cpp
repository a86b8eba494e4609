/*
 * Tests the screenshot helpers of a note: the time label, thumbnail scaling, the shared thumbnail
 * cache, copying an image to a clipboard, and asking the session's file manager to reveal a file.
 * The cache tests write real PNGs into a temporary directory and spin the event loop until the
 * cache's callback answers. The reveal test registers a fake file-manager service on the session
 * bus, then waits for its slot to receive the call.
 */
#include "model/NoteScreenshot.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/xdg/FreedesktopFileManager.h"
#include "views/detail/media/ScreenshotFiles.h"
#include "views/detail/media/ScreenshotImageCache.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Fresh ids each time; only the timestamp and the optional file path matter to these tests.
NoteScreenshot screenshotAt(double timestamp, const QString &path = QString())
{
    return NoteScreenshot{QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(path), timestamp};
}

TEST(ScreenshotTimeLabel, RoundsHalvesUpAndShowsHoursOnlyPastAnHour)
{
    // The rows cover rounding at the half second (59.5 becomes 01:00), the extra hours field from
    // 3600 on, two-digit hours, and a negative time shown as 00:00.
    const std::pair<double, const char *> rows[] = {
        {0, "00:00"},      {59.4, "00:59"},   {59.5, "01:00"},     {3599.4, "59:59"},
        {3600, "1:00:00"}, {7325, "2:02:05"}, {36000, "10:00:00"}, {-3, "00:00"},
    };
    for (const auto &[timestamp, label] : rows)
        EXPECT_EQ(screenshotTimeLabel(screenshotAt(timestamp)), QString::fromUtf8(label)) << timestamp;
}

TEST(ScreenshotThumbnailSize, LongestSideShrinksToTheLimitAndNothingGrows)
{
    struct Row
    {
        QSize source;
        QSize expected;
    };
    // 2000x1000 scales by 320/2000 to 320x160; 300x200 is already within the limit and stays;
    // 2000x1 keeps a height of 1 rather than 0; an empty source comes out 1x1.
    const Row rows[] = {
        {{2000, 1000}, {320, 160}}, {{300, 200}, {300, 200}}, {{2000, 1}, {320, 1}},
        {{640, 640}, {320, 320}},   {{0, 0}, {1, 1}},
    };
    for (const Row &row : rows) {
        QImage source(row.source, QImage::Format_RGB32);
        EXPECT_EQ(ScreenshotImageCache::resizeImage(source, 320).size(), row.expected)
            << row.source.width() << "x" << row.source.height();
    }
}

class ScreenshotFilesTest : public ::testing::Test
{
protected:
    // Overwrites any file of the same name, which the cache test uses to change a file behind a
    // cached thumbnail.
    QString writePng(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The context object lives until the wait ends, so it outlasts the callback; if no answer
    // comes in time, the test fails and a null image is returned.
    QImage thumbnailOf(const QString &path)
    {
        QImage result;
        bool answered = false;
        QObject context;
        ScreenshotImageCache::shared().thumbnail(path, 320, &context, [&](const QImage &image) {
            result = image;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return result;
    }

    QTemporaryDir m_dir;
};

TEST_F(ScreenshotFilesTest, ThumbnailsAreScaledCachedAndFailuresAreRetried)
{
    const QString path = writePng(QStringLiteral("wide.png"), {1280, 640});
    EXPECT_EQ(thumbnailOf(path).size(), QSize(320, 160));

    // The cache answers from memory: replacing the file changes nothing.
    writePng(QStringLiteral("wide.png"), {100, 100});
    EXPECT_EQ(thumbnailOf(path).size(), QSize(320, 160));

    const QString late = m_dir.filePath(QStringLiteral("late.png"));
    // No file exists yet at this path, so the cache answers with a null image.
    EXPECT_TRUE(thumbnailOf(late).isNull());
    writePng(QStringLiteral("late.png"), {64, 32});
    EXPECT_EQ(thumbnailOf(late).size(), QSize(64, 32)) << "a failure is not cached";
}

TEST_F(ScreenshotFilesTest, CopyPutsTheFullImageOnTheClipboardOrLeavesItAlone)
{
    FakeClipboard clipboard;
    clipboard.setText(QStringLiteral("before"));
    // A missing file makes the copy fail, and the earlier text must stay on the clipboard.
    EXPECT_FALSE(copyScreenshotImage(clipboard, screenshotAt(1, m_dir.filePath(QStringLiteral("gone.png")))));
    EXPECT_EQ(clipboard.text(), QStringLiteral("before"));

    EXPECT_TRUE(
        copyScreenshotImage(clipboard, screenshotAt(1, writePng(QStringLiteral("full.png"), {900, 500}))));
    // The clipboard holds the full 900x500 image, not a thumbnail.
    EXPECT_EQ(qvariant_cast<QImage>(clipboard.data().imageData()).size(), QSize(900, 500));
}

// Stands in for the desktop's file manager on the test session's bus.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Every URI received through ShowItems, in order of arrival.
    QStringList shown;

public Q_SLOTS:
    // ExportAllSlots publishes this slot as the interface's ShowItems method; its second argument
    // is ignored.
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

TEST(FileManagerReveal, AsksTheSessionFileManagerToShowTheFile)
{
    // A connection of its own, so the call really crosses the bus.
    QDBusConnection service =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.isConnected()) << "the test session provides a session bus";
    FileManagerService fake;
    // The object path and the well-known name are both needed before the reveal, or the call has
    // no receiver.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FreedesktopFileManager fileManager;
    fileManager.reveal(QStringLiteral("/tmp/shots/a [1].png"));
    ASSERT_TRUE(waitUntil([&] { return !fake.shown.isEmpty(); }));
    // The path becomes a file URL with the space percent-encoded and the brackets kept as they
    // are.
    EXPECT_EQ(fake.shown, QStringList{QStringLiteral("file:///tmp/shots/a%20[1].png")});

    // Releases the name and closes the private connection, so that later tests on the bus do not
    // reach this fake.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

} // namespace

#include "test_screenshot_files.moc"
