#include "StorageFixture.h"

#include "storage/NoteStore.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>

#include <functional>

namespace {

class DamagedRows : public StorageFixture
{
protected:
    // `count` ideas saved through the store, each `words` words long, closed again.
    void storeNotes(int count, int words)
    {
        auto database = openDatabase();
        NoteStore store(database);
        QString text;
        for (int i = 0; i < words; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        for (int i = 0; i < count; ++i) {
            Note note = makeNote(text + QString::number(i), 1000 + i);
            note.category = NoteCategory::idea;
            await(store.saveNote(note));
        }
    }

    QByteArray bytesOfNoteTable()
    {
        SQLite::Database raw = rawConnection();
        SQLite::Statement rows(raw,
                               "SELECT quote(id), quote(createdAt), quote(transcriptRaw) FROM note "
                               "ORDER BY rowid");
        QByteArray all;
        while (rows.executeStep()) {
            for (int column = 0; column < 3; ++column)
                all += QByteArray::fromStdString(rows.getColumn(column).getString()) + '|';
        }
        return all;
    }
};

} // namespace

// One row the decoder could not make into a note used to fail the whole read: the window
// showed an empty list over a file full of notes, and every save failed its re-read.
TEST_F(DamagedRows, UndecodableRowsAreLeftOutCountedAndNeverWritten)
{
    struct Case
    {
        const char *name;
        const char *insert;
    };
    const Case cases[] = {
        {"id that is no UUID",
         "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) VALUES ('not-a-uuid', 5, 'a', "
         "'a')"},
        {"createdAt stored as text",
         "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) VALUES "
         "('AAAAAAAA-0000-4000-8000-000000000001', 'yesterday', 'a', 'a')"},
        {"transcript that is no text",
         "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) VALUES "
         "('AAAAAAAA-0000-4000-8000-000000000002', 6, 'a', X'00')"},
    };
    storeNotes(3, 4);
    {
        SQLite::Database raw = rawConnection();
        for (const Case &c : cases)
            raw.exec(c.insert);
    }
    const QByteArray before = bytesOfNoteTable();

    auto database = openDatabase();
    NoteStore store(database);
    await(store.reloadNotes());
    EXPECT_EQ(store.notes().size(), 3);
    EXPECT_EQ(store.unreadableNotes(), 3);
    EXPECT_TRUE(store.loadProblem().contains(databasePath())) << store.loadProblem().toStdString();
    EXPECT_TRUE(store.loadProblem().contains(QLatin1String("3 notes"))) << store.loadProblem().toStdString();

    // Saving goes on and shows the new note; the unreadable rows stay as they were.
    await(store.saveNote(makeNote(QStringLiteral("new"), 9000)));
    EXPECT_EQ(store.notes().size(), 4);
    EXPECT_EQ(store.notes().first().transcriptClean, QStringLiteral("new"));
    database.reset();
    const QByteArray after = bytesOfNoteTable();
    EXPECT_TRUE(after.startsWith(before));
}

// A file cut short loses the end of its last page, which SQLite reads as zeros: a row that
// straddles the cut keeps its id but its transcript, category and the rest read as NUL bytes.
// Such a half-read row is counted like the undecodable ones, never listed as an empty note.
TEST_F(DamagedRows, FileCutShortShowsEveryRowThatCanBeRead)
{
    storeNotes(60, 3);
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.resize(file.size() - 1000));
    }
    auto database = openDatabase();
    NoteStore store(database);
    await(store.reloadNotes());
    EXPECT_GT(store.notes().size(), 50);
    EXPECT_GE(store.unreadableNotes(), 1);
    EXPECT_EQ(store.notes().size() + store.unreadableNotes(), 60);
    EXPECT_TRUE(store.loadProblem().contains(databasePath()));
    for (const Note &note : store.notes()) {
        EXPECT_TRUE(note.transcriptRaw.startsWith(QLatin1String("word0 word1 word2 ")))
            << note.transcriptRaw.toStdString();
        EXPECT_EQ(note.category, NoteCategory::idea) << note.transcriptRaw.toStdString();
    }
}

// A row whose text continues on a damaged page stops SQLite's scan of the table at that row;
// the rows after it are still read, one by one.
TEST_F(DamagedRows, DamagedPageInTheMiddleHidesOnlyItsRow)
{
    storeNotes(5, 0);
    {
        auto database = openDatabase();
        NoteStore store(database);
        Note longNote = makeNote(QString(3000, QLatin1Char('a')) + QStringLiteral("MARKER") +
                                     QString(20000, QLatin1Char('b')),
                                 1002.5);
        await(store.saveNote(longNote));
        for (int i = 0; i < 5; ++i)
            await(store.saveNote(makeNote(QStringLiteral("after %1").arg(i), 2000 + i)));
    }
    {
        // The page holding the marker continues the long text: point its link to the next
        // page far past the end of the file.
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 at = file.readAll().indexOf("MARKER");
        ASSERT_GT(at, 0);
        file.seek(at / 4096 * 4096);
        file.write(QByteArray::fromHex("7ffffff0"));
    }
    auto database = openDatabase();
    NoteStore store(database);
    await(store.reloadNotes());
    EXPECT_EQ(store.notes().size(), 10);
    EXPECT_EQ(store.unreadableNotes(), 1);
}

// A read that fails is published, naming the file; a save that committed and then could not
// read the file back still shows the note it wrote (it used to fail and hide it).
TEST_F(DamagedRows, FailedReadIsPublishedAndCommittedSavesStayVisible)
{
    storeNotes(2, 2);
    {
        // Every read of the existing rows fails; a new row does not compute the column.
        SQLite::Database raw = rawConnection();
        raw.exec("ALTER TABLE note ADD COLUMN broken TEXT AS "
                 "(CASE WHEN createdAt < 3000 THEN json_extract(transcriptRaw, '$') END)");
    }
    auto database = openDatabase();
    NoteStore store(database);
    const auto failed = failureOf(store.reloadNotes());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(store.loadProblem().contains(databasePath())) << store.loadProblem().toStdString();
    EXPECT_TRUE(store.loadProblem().contains(failed->message())) << store.loadProblem().toStdString();

    const Note written = makeNote(QStringLiteral("kept"), 5000);
    EXPECT_EQ(failureOf(store.saveNote(written)), std::nullopt);
    ASSERT_EQ(store.notes().size(), 1);
    EXPECT_EQ(store.notes().first().id, written.id);
    EXPECT_FALSE(store.loadProblem().isEmpty());
}

// The background check's warning used to say "Your notes can still be read" also when
// nothing could be read at all.
TEST_F(DamagedRows, DamageWarningSaysWhetherTheNotesCouldBeRead)
{
    storeNotes(3, 2);
    int root = 0;
    {
        SQLite::Database raw = rawConnection();
        SQLite::Statement page(raw, "SELECT rootpage FROM sqlite_master WHERE name = 'note'");
        ASSERT_TRUE(page.executeStep());
        root = page.getColumn(0).getInt();
    }
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(qint64(root - 1) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
    auto database = openDatabase();
    database->startQuickCheck();
    NoteStore store(database);
    const std::optional<QString> warning = await(store.damageWarning());
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->contains(databasePath())) << warning->toStdString();
    EXPECT_FALSE(warning->contains(QLatin1String("can still be read"))) << warning->toStdString();
    EXPECT_TRUE(warning->contains(QLatin1String("could not be loaded"))) << warning->toStdString();
    EXPECT_FALSE(store.loadProblem().isEmpty());
}
