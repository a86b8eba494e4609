/*
 * Tests the desktop-entry reader. Files that only look like entries must yield no entry without
 * the test hanging. Name lookup must fall through to a later data folder when the first match
 * can't be read. Names must be cleaned for display, both by displayName and by read. FIFOs are
 * made with mkfifo in temporary folders, and each read that may touch one goes through
 * withoutWaiting with a releaseFifo step for that FIFO.
 */
#include "platform/xdg/DesktopEntries.h"

#include "WithoutWaiting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the full path of the written file. The QFile closes as it leaves scope, so the content
// is on disk once the call returns. A failed open is reported with EXPECT, so the calling test
// keeps going.
QString writeEntry(const QDir &folder, const QString &fileName, const QByteArray &content)
{
    QFile file(folder.filePath(fileName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

} // namespace

// Files named like desktop entries that are none: each gives no entry, and none is waited on.
TEST(DesktopEntries, ReadsOnlyRegularFilesOfEntrySize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const QString fifo = folder.filePath(QStringLiteral("fifo.desktop"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder.desktop")));
    const QString large = writeEntry(folder, QStringLiteral("large.desktop"),
                                     "[Desktop Entry]\nName=Large\n" + QByteArray(300 * 1024, '#'));
    const QString linked = folder.filePath(QStringLiteral("linked.desktop"));
    // A symbolic link with a .desktop name whose target is the FIFO, so a check of the link alone
    // would not show what it points to.
    ASSERT_TRUE(QFile::link(fifo, linked));

    const struct
    {
        const char *name;
        QString path;
    } rows[] = {
        {"fifo", fifo},
        {"symbolic link to a fifo", linked},
        {"folder", folder.filePath(QStringLiteral("folder.desktop"))},
        {"larger than any entry", large},
        {"missing", folder.filePath(QStringLiteral("missing.desktop"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const DesktopEntries::Entry entry =
            withoutWaiting([&] { return DesktopEntries::read(row.path); }, [&] { releaseFifo(fifo); });
        EXPECT_FALSE(entry.valid);
    }
}

// A FIFO in the most important folder is passed over for the real entry further down.
TEST(DesktopEntries, NameLookUpPassesOverAFifo)
{
    // The user's writable applications folder is searched before the folders in XDG_DATA_DIRS. The
    // FIFO goes here and the real entry goes in the temporary system folder, so the expected name
    // appears only if lookup moves past the FIFO.
    const QDir home(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/applications"));
    ASSERT_TRUE(home.mkpath(QStringLiteral(".")));
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    ASSERT_TRUE(QDir(system.path()).mkdir(QStringLiteral("applications")));
    writeEntry(QDir(system.path() + QStringLiteral("/applications")),
               QStringLiteral("org.example.Fifo.desktop"),
               "[Desktop Entry]\nType=Application\nName=Real Entry\n");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    // Points the system search at the temporary folder alone, so no installed entry can answer the
    // lookup. The old value is put back at the end.
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    const QString fifo = home.filePath(QStringLiteral("org.example.Fifo.desktop"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString name = withoutWaiting(
        [] { return DesktopEntries::applicationName(QStringLiteral("org.example.Fifo"), QString()); },
        [&] { releaseFifo(fifo); });
    EXPECT_EQ(name, QStringLiteral("Real Entry"));

    QFile::remove(fifo);
    qputenv("XDG_DATA_DIRS", dataDirs);
}

TEST(DesktopEntries, NamesAreCleanedForDisplay)
{
    // This name is 205 characters long, so the cut case keeps the first 64 and adds an ellipsis.
    const QString longName = QStringLiteral("Very ") + QString(200, QLatin1Char('x'));
    const struct
    {
        const char *name;
        QString raw;
        QString shown;
    } rows[] = {
        {"terminal escape", QStringLiteral("Evil\x1b[31mRed"), QStringLiteral("Evil[31mRed")},
        {"right-to-left override", QStringLiteral("Invoice\u202etxt.exe"), QStringLiteral("Invoicetxt.exe")},
        {"isolates and marks", QStringLiteral("\u2067Left\u2069\u200f Right"), QStringLiteral("Left Right")},
        {"zero-width space and byte order mark", QStringLiteral("Fl\u200bat\ufeff Chat\u2060"),
         QStringLiteral("Flat Chat")},
        {"tag characters", QStringLiteral("Flat\U000E0041\U000E007F Chat\U000E0001"),
         QStringLiteral("Flat Chat")},
        {"soft hyphen", QStringLiteral("Flat\u00adChat"), QStringLiteral("FlatChat")},
        {"joiners that shape a script or an emoji kept",
         QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \U0001F469\u200d\U0001F4BB"),
         QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \U0001F469\u200d\U0001F4BB")},
        {"control characters and breaks", QStringLiteral("One\tTwo\u2028Three\u0085"),
         QStringLiteral("OneTwoThree")},
        {"white space collapsed", QStringLiteral("  Text   Editor "), QStringLiteral("Text Editor")},
        {"long name cut with an ellipsis", longName, longName.left(64) + QStringLiteral("\u2026")},
        {"no pair is cut in two", QString(63, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600"),
         QString(63, QLatin1Char('a')) + QStringLiteral("\u2026")},
        {"ordinary names kept", QStringLiteral("Écrire – ✓ 漢字"), QStringLiteral("Écrire – ✓ 漢字")},
    };
    // In the pair row, 63 a's plus two emoji make 67 UTF-16 units. The 64th unit is the first half
    // of a pair, so the whole first emoji is dropped and the ellipsis follows the 63 a's.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DesktopEntries::displayName(row.raw), row.shown);
    }

    // The reader gives names in that form; a name of nothing but controls is no name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    // Raw bytes read from the file go through the same cleaning, giving the terminal escape row's
    // result.
    const DesktopEntries::Entry evil = DesktopEntries::read(writeEntry(
        folder, QStringLiteral("evil.desktop"), "[Desktop Entry]\nName=Evil\x1b[31mRed\xe2\x80\xae\n"));
    EXPECT_EQ(evil.name, QStringLiteral("Evil[31mRed"));
    // A Name made only of removed characters cleans down to empty, and the entry is then not
    // valid.
    EXPECT_FALSE(DesktopEntries::read(writeEntry(folder, QStringLiteral("blank.desktop"),
                                                 "[Desktop Entry]\nName=\x1b\xe2\x80\xae\n"))
                     .valid);
}
