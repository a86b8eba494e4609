/*
 * Checks how opening the database reacts to a file it cannot write, a FIFO in place of the file or
 * its journal, a read-only folder, loose permissions and damage that only the quick check finds.
 * Each test builds a file through the fixture, changes it with chmod, chattr, mkfifo or raw byte
 * writes, then opens it and checks that the DatabaseError or warning names the path and the cause.
 * The tests that loop over a Case table label each case with SCOPED_TRACE. Most tests also compare
 * the file's bytes before and after, so that a refused start is shown to write nothing.
 */
#include "StorageFixture.h"
#include "WithoutWaiting.h"

#include "storage/NoteStore.h"
#include "storage/TemplateStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so before/after comparisons of a file that
// does not exist compare two empty arrays.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Masking with 0777 keeps only the permission bits and drops the file-type bits. The stat result
// is not checked, so a path that cannot be read gives 0 from the zero-initialised struct.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// True only on exit status 0; QProcess::execute returns -2 when the program cannot start, so a
// missing chattr counts as a failed lock.
bool runTool(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

class DatabaseStartup : public StorageFixture
{
protected:
    // An up-to-date file with notes, closed again.
    void makeDatabaseWithNotes(int count)
    {
        // Creates and migrates the file, then closes it, so the raw connection below is the only
        // one open.
        openDatabase().reset();
        SQLite::Database raw = rawConnection();
        // The recursive CTE yields i = 1..count. For i = 1 the id is
        // 00000001-0000-4000-8000-000000000000, createdAt is 1 and transcriptRaw is 'note 1'.
        raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(count) +
                 ") INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
                 "SELECT printf('%08d-0000-4000-8000-000000000000', i), i, 'note ' || i, 'x' FROM n");
    }
};

} // namespace

// A file SQLite can only open for reading used to start, then fail the first write with
// "attempt to write a readonly database" and no file name.
TEST_F(DatabaseStartup, UnwritableFileIsRefusedNamingTheFileAndTheCause)
{
    struct Case
    {
        const char *name;
        bool needsNonRoot; // the superuser may write whatever the permissions say; the owner's bits
                           // are honoured all the same
        std::function<bool(DatabaseStartup &)> lock;
        std::function<void(DatabaseStartup &)> unlock;
        const char *cause;
    };
    const Case cases[] = {
        {"file mode 444", false,
         [](DatabaseStartup &f) {
             return ::chmod(QFile::encodeName(f.databasePath()).constData(), 0444) == 0;
         },
         [](DatabaseStartup &f) { ::chmod(QFile::encodeName(f.databasePath()).constData(), 0600); },
         "the file is read-only"},
        {"read-only folder", false,
         [](DatabaseStartup &f) {
             return ::chmod(QFile::encodeName(QFileInfo(f.databasePath()).absolutePath()).constData(),
                            0500) == 0;
         },
         [](DatabaseStartup &f) {
             ::chmod(QFile::encodeName(QFileInfo(f.databasePath()).absolutePath()).constData(), 0700);
         },
         "cannot be written"},
        {"immutable file", false,
         [](DatabaseStartup &f) {
             return runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), f.databasePath()});
         },
         [](DatabaseStartup &f) {
             runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), f.databasePath()});
         },
         "immutable"},
    };
    makeDatabaseWithNotes(3);
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A lock that fails, for instance when chattr is missing or not permitted, is undone and
        // the case is skipped. All three cases here have needsNonRoot false, so the euid test
        // never skips one.
        if ((c.needsNonRoot && ::geteuid() == 0) || !c.lock(*this)) {
            c.unlock(*this);
            continue;
        }
        ++ran;
        const QByteArray before = readAll(databasePath());
        try {
            auto database = openDatabase();
            // Both the open and the TemplateStore construction sit inside the try, so the expected
            // DatabaseError may come from either.
            TemplateStore templates(database, true);
            ADD_FAILURE() << "opening should fail";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(databasePath())) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.cause))) << error.what();
        }
        // Permissions are restored before the byte comparison and before the next case, so each
        // case starts from a writable file and folder.
        c.unlock(*this);
        EXPECT_EQ(readAll(databasePath()), before);
    }
    // The test skips only when no case could lock the file at all.
    if (ran == 0)
        GTEST_SKIP() << "no way to make a file unwritable here";
}

// SQLite waits for good on a FIFO in the place of the file or of its journal; the start is
// refused instead, naming the file.
TEST_F(DatabaseStartup, FifoInPlaceOfTheFileOrItsJournalIsRefused)
{
    makeDatabaseWithNotes(3);
    const QString moved = databasePath() + QStringLiteral(".kept");
    // With the file moved aside, the first pass puts the FIFO where the database itself belongs.
    // The second pass moves the real file back and puts the FIFO at the journal path.
    ASSERT_TRUE(QFile::rename(databasePath(), moved));
    for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
        SCOPED_TRACE(suffix.toStdString());
        if (!suffix.isEmpty()) {
            ASSERT_TRUE(QFile::rename(moved, databasePath()));
        }
        const QString fifo = databasePath() + suffix;
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Gives the error message, or an empty string when opening succeeds; an empty string fails
        // both checks below.
        const QString message = withoutWaiting(
            [this] {
                try {
                    openDatabase();
                } catch (const DatabaseError &error) {
                    return error.message();
                }
                return QString();
            },
            [&] { releaseFifo(fifo); });
        EXPECT_TRUE(message.contains(fifo)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("FIFO"))) << message.toStdString();
        // Removing the FIFO keeps the next pass and later tests from meeting it.
        QFile::remove(fifo);
    }
}

// Making the folder private used to set it to 0700, giving back the write permission the user
// had taken away, and the database was then written into it.
TEST_F(DatabaseStartup, ReadOnlyFolderStaysReadOnlyAndIsNeverWritten)
{
    struct Case
    {
        const char *name;
        bool withDatabase;
    };
    const Case cases[] = {{"holding the database", true}, {"empty", false}};
    const QString folder = QFileInfo(databasePath()).absolutePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh folder, so no file from the previous case can affect the
        // count of entries.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (c.withDatabase)
            makeDatabaseWithNotes(3);
        const QByteArray before = readAll(databasePath());
        // After opening, the expected mode is 0555 & 0700 = 0500: read and search are taken from
        // group and others, and the owner's write bit is not added back.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        try {
            auto database = openDatabase();
            ADD_FAILURE() << "opening should fail";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(folder)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String("cannot be written"))) << error.what();
        }
        EXPECT_EQ(modeOf(folder), mode_t(0500));
        EXPECT_EQ(QFileInfo::exists(databasePath()), c.withDatabase);
        EXPECT_EQ(readAll(databasePath()), before);
        // Hidden files are counted too, so a journal or temporary file left by the refused open
        // would raise the count above 1 or 0.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.withDatabase ? 1 : 0);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

// The user's dictations are nobody else's to read, whatever the umask.
TEST_F(DatabaseStartup, FolderAndFileArePrivate)
{
    // Under umask 022, new files would be 0644 and folders 0755, so the 0600/0700 checks show that
    // opening sets the modes itself. The old umask is put back at the end.
    const mode_t previous = ::umask(022);
    struct Case
    {
        const char *name;
        std::function<void(DatabaseStartup &)> prepare;
    };
    const Case cases[] = {
        {"new", [](DatabaseStartup &) {}},
        {"left open by an earlier build",
         [](DatabaseStartup &f) {
             // Creates the file, then widens the folder to 0755 and the file to 0644 before the
             // open under test.
             f.openDatabase().reset();
             ::chmod(QFile::encodeName(QFileInfo(f.databasePath()).absolutePath()).constData(), 0755);
             ::chmod(QFile::encodeName(f.databasePath()).constData(), 0644);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(databasePath()).absolutePath()).removeRecursively();
        c.prepare(*this);
        auto database = openDatabase();
        EXPECT_EQ(modeOf(QFileInfo(databasePath()).absolutePath()), mode_t(0700));
        EXPECT_EQ(modeOf(databasePath()), mode_t(0600));
    }
    ::umask(previous);
}

TEST_F(DatabaseStartup, SoundFileLetsWritesThrough)
{
    makeDatabaseWithNotes(3);
    auto database = openDatabase();
    // The quick check starts before the store exists. A verdict of nullopt means no damage was
    // found, and then writes are not refused.
    database->startQuickCheck();
    NoteStore store(database);
    await(store.saveNote(makeNote(QStringLiteral("new"), 10)));
    EXPECT_EQ(await(database->quickCheckVerdict()), std::nullopt);
    EXPECT_FALSE(database->writesRefused());
    EXPECT_EQ(store.notes().size(), 4);
}

// Damage that a load does not meet (here in the id index, which reading every note does not
// use) used to go unnoticed until a write made it worse.
TEST_F(DatabaseStartup, DamagedFileIsCopiedAsideAndNeverWritten)
{
    makeDatabaseWithNotes(2000);
    int indexRoot = 0;
    {
        SQLite::Database raw = rawConnection();
        // sqlite_autoindex_note_1 is the index SQLite builds for a UNIQUE or PRIMARY KEY
        // constraint of the note table; its rootpage is a 1-based page number.
        SQLite::Statement root(raw,
                               "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_note_1'");
        ASSERT_TRUE(root.executeStep());
        indexRoot = root.getColumn(0).getInt();
    }
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Page n begins at (n - 1) * 4096 with 4096-byte pages. The first 8 bytes of the page are
        // kept, and 4000 bytes after them are overwritten.
        file.seek(qint64(indexRoot - 1) * 4096 + 8);
        file.write(QByteArray(4000, char(0xA5)));
    }
    const QByteArray damaged = readAll(databasePath());

    auto database = openDatabase();
    database->startQuickCheck();
    NoteStore store(database);
    TemplateStore templates(database, true);
    const std::optional<QString> verdict = await(store.damageWarning());
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->contains(databasePath())) << verdict->toStdString();
    EXPECT_TRUE(verdict->contains(QLatin1String("can still be read"))) << verdict->toStdString();
    // The copy is looked up by pattern because its name carries a suffix after "damaged-" that the
    // test does not know in advance.
    const QStringList copies = QDir(QFileInfo(databasePath()).absolutePath())
                                   .entryList({QStringLiteral("vellicot.sqlite.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QFileInfo(databasePath()).absolutePath() + QLatin1Char('/') + copies.first();
    EXPECT_TRUE(verdict->contains(copy)) << verdict->toStdString();
    EXPECT_EQ(readAll(copy), damaged);
    EXPECT_EQ(modeOf(copy), mode_t(0600));

    // Reading every note does not use the id index, so all 2000 notes load. The save is refused
    // with an error naming the file, and the list stays at 2000.
    await(store.reloadNotes());
    EXPECT_EQ(store.notes().size(), 2000);
    const auto refused = failureOf(store.saveNote(makeNote(QStringLiteral("new"), 1)));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->message().contains(databasePath())) << refused->what();
    EXPECT_EQ(store.notes().size(), 2000);
    database.reset();
    // Once the connection is closed, the file must still match the damaged bytes, showing that the
    // refused save wrote nothing.
    EXPECT_EQ(readAll(databasePath()), damaged);

    // The next start finds the same damage and names the copy it already has, instead of
    // adding one more full copy at every start.
    auto again = openDatabase();
    again->startQuickCheck();
    // The second start must name the copy made before, and the count of damaged copies must stay
    // at one.
    const std::optional<QString> secondVerdict = await(again->quickCheckVerdict());
    ASSERT_TRUE(secondVerdict);
    EXPECT_TRUE(secondVerdict->contains(copy)) << secondVerdict->toStdString();
    EXPECT_EQ(QDir(QFileInfo(databasePath()).absolutePath())
                  .entryList({QStringLiteral("vellicot.sqlite.damaged-*")}, QDir::Files)
                  .size(),
              1);
}
