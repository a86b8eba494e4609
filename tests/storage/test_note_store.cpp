/*
 * Tests NoteStore against a real database from the shared fixture, comparing the list the store
 * publishes with what lands in the file. Each test awaits the store's coroutines (saves, updates,
 * modifications, deletes, combines and reloads). It then reads the in-memory list through notes()
 * and the stored columns through a separate raw SQLite connection. Raw SQL edits simulate rows
 * changed outside the store, and triggers that raise an abort make chosen writes fail. Signal
 * spies count notesChanged emissions. Files created in the application's audio and screenshot
 * folders show which files a delete removes.
 */
#include "StorageFixture.h"

#include "model/AppPaths.h"
#include "model/StoredForms.h"
#include "storage/NoteStore.h"

#include "HeldWrites.h"

#include <QSignalSpy>

#include <SQLiteCpp/Statement.h>

namespace {

// SetUp gives each test a fresh database with a NoteStore built on it. The helpers read and change
// the file directly through their own connection, bypassing the store and its list.
class NoteStoreTest : public StorageFixture
{
protected:
    void SetUp() override
    {
        m_database = openDatabase();
        m_store = std::make_unique<NoteStore>(m_database);
    }

    // The stored text of one column of a note's row.
    QString column(const QUuid &id, const char *name)
    {
        // Each call opens a new raw connection, so the query sees the file as the store's writes
        // have left it.
        SQLite::Database raw = rawConnection();
        // The column name is spliced into the SQL text because SQLite cannot bind identifiers;
        // only the id is bound as a parameter.
        SQLite::Statement query(raw, std::string("SELECT ") + name + " FROM note WHERE id = ?");
        // The id is bound as the text StoredForms::uuidText produces for it.
        query.bind(1, StoredForms::uuidText(id).toStdString());
        // A missing row and a SQL NULL both give the marker "<null>", which tests compare against;
        // a stored empty string stays distinct from it.
        if (!query.executeStep() || query.getColumn(0).isNull())
            return QStringLiteral("<null>");
        return QString::fromStdString(query.getColumn(0).getString());
    }

    // The raw transcripts in the file, newest first.
    QStringList storedTexts()
    {
        SQLite::Database raw = rawConnection();
        // Sorting by createdAt descending lets the result be compared directly with notes(); SQL
        // leaves rows with equal createdAt in no defined order.
        SQLite::Statement query(raw, "SELECT transcriptRaw FROM note ORDER BY createdAt DESC");
        QStringList texts;
        while (query.executeStep())
            texts.append(QString::fromStdString(query.getColumn(0).getString()));
        return texts;
    }

    // Runs any SQL on a raw connection. Tests use it to edit rows behind the store, add refusing
    // triggers and clear the table, and call reloadNotes afterwards when the list must reflect the
    // change.
    void execRaw(const char *sql)
    {
        SQLite::Database raw = rawConnection();
        raw.exec(sql);
    }

    std::shared_ptr<Database> m_database;
    // Built after the database in SetUp. Tests drive its coroutines through await, or through
    // failureOf when they expect a possible error.
    std::unique_ptr<NoteStore> m_store;
};

} // namespace

// Saves three notes out of creation order and checks two things: the list is sorted newest first,
// and a note with every optional part filled reads back equal to what was saved.
TEST_F(NoteStoreTest, SavedNotesComeBackNewestFirstAndWhole)
{
    // The second argument is seconds, so 11 * 3600 = 39600 places this note between the ten-hour
    // and twelve-hour notes.
    Note full = makeNote(QStringLiteral("eleven"), 11 * 3600);
    // The space in the file name checks that the URL survives being stored and read back.
    full.audioURL = QUrl::fromLocalFile(QStringLiteral("/data/Audio/x y.caf"));
    full.title = QStringLiteral("T/itle");
    // The length 14 counts exactly the characters of the literal, so no trailing NUL byte becomes
    // part of the data.
    full.formattedTranscriptData = QByteArray("{\\rtf1\\ansi x}", 14);
    full.category = NoteCategory::meeting;
    full.categoryConfidence = 0.3f;
    full.categorySource = CategorySource::userOverridden;
    full.customCategoryId = QUuid::createUuid();
    full.captureContext = CaptureContext::browser;
    full.templateId = QUuid::createUuid();
    // The screenshot's noteID points back at this note, and its timestamp of 2.5 checks that a
    // fractional value round-trips.
    full.screenshots = {{QUuid::createUuid(), full.id, QUrl::fromLocalFile(QStringLiteral("/s/1.png")), 2.5}};
    full.sourceRecordings = {{QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("src"),
                              QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 4,
                              QUrl::fromLocalFile(QStringLiteral("/a.caf")),
                              // Escaped backslashes next to slashes must survive the JSON column.
                              QStringLiteral("pre\\/view \\\\/ \"q\" a/b \\n\n\u00e9\U0001F600")}};

    // The spy is attached before the saves; each successful save emits notesChanged once, hence
    // three.
    QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
    await(m_store->saveNote(makeNote(QStringLiteral("ten"), 10 * 3600)));
    await(m_store->saveNote(makeNote(QStringLiteral("twelve"), 12 * 3600)));
    await(m_store->saveNote(full));
    EXPECT_EQ(changed.count(), 3);

    const QList<Note> notes = m_store->notes();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0].transcriptRaw, QStringLiteral("twelve"));
    // Comparing the whole note checks that what was read back equals what was saved, including the
    // nested screenshot and source recording.
    EXPECT_EQ(notes[1], full);
    EXPECT_EQ(notes[2].transcriptRaw, QStringLiteral("ten"));
    // New rows store screenshot paths as a JSON array with slashes written as \/, and leave the
    // older single-path column NULL.
    EXPECT_EQ(column(full.id, "screenshotPaths"), QStringLiteral("[\"\\/s\\/1.png\"]"));
    EXPECT_EQ(column(full.id, "screenshotPath"), QStringLiteral("<null>"));

    // Saving an existing id replaces the row; the note is listed once.
    full.transcriptClean = QStringLiteral("edited");
    full.title.reset();
    // updateNote on an existing id: the count staying at three shows the row was replaced rather
    // than added. The reset title shows that a cleared optional is written as cleared.
    await(m_store->updateNote(full));
    ASSERT_EQ(m_store->notes().size(), 3);
    EXPECT_EQ(m_store->notes()[1], full);
}

// Rows come back in the order they were stored in; the list is put newest first in place.
// Each case is the creation hours in the order the notes are saved; equal hours keep the
// order they were saved in. After an edit and a read of unchanged rows the order holds.
TEST_F(NoteStoreTest, ReadsListTheNotesNewestFirstWhateverOrderTheyWereStoredIn)
{
    const struct
    {
        const char *name;
        QList<int> hours;
    } cases[] = {
        {"oldestFirst", {1, 2, 3, 4, 5}},
        {"newestFirst", {5, 4, 3, 2, 1}},
        {"twoCyclesAndAFixedPoint", {2, 5, 3, 1, 4, 6}},
        {"equalTimesKeepTheirOrder", {3, 1, 3, 2, 3, 1}},
    };
    // Each case starts from an empty table, so the order of insertion is exactly the order of the
    // case's hour list.
    for (const auto &[name, hours] : cases) {
        SCOPED_TRACE(name);
        // Clears, directly in the file, the rows left by the previous case.
        execRaw("DELETE FROM note");
        QList<Note> saved;
        for (int i = 0; i < hours.size(); ++i) {
            // Transcripts carry the hour and the save position, such as "3 saved 2", so notes with
            // equal hours stay distinguishable when orders are compared.
            saved.append(makeNote(QStringLiteral("%1 saved %2").arg(hours[i]).arg(i), hours[i] * 3600));
            await(m_store->saveNote(saved.last()));
        }
        QList<Note> expected = saved;
        // A stable sort by descending createdAt gives the expected list, with ties kept in save
        // order. For {3, 1, 3, 2, 3, 1} that is saved 0, 2 and 4 at hour 3, then saved 3, then
        // saved 1 and 5.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Note &a, const Note &b) { return a.createdAt > b.createdAt; });
        const auto texts = [](const QList<Note> &notes) {
            QStringList result;
            for (const Note &note : notes)
                result.append(note.transcriptRaw);
            return result;
        };
        EXPECT_EQ(texts(m_store->notes()), texts(expected));

        // Edits the middle saved note: index 2 for five hours and 3 for six. The edit therefore
        // lands among other notes rather than at an end of the list.
        Note edited = saved[saved.size() / 2];
        edited.transcriptRaw += QStringLiteral(" edited");
        await(m_store->saveNote(edited));
        // The edited note replaces its old copy in the expected list, because editing the
        // transcript must not move a note.
        std::replace_if(
            expected.begin(), expected.end(), [&edited](const Note &note) { return note.id == edited.id; },
            edited);
        EXPECT_EQ(texts(m_store->notes()), texts(expected));
        // After a reload from the file the same order must hold, so the order does not depend on
        // how the in-memory list was built.
        await(m_store->reloadNotes());
        EXPECT_EQ(texts(m_store->notes()), texts(expected));
    }
}

// New rows store each list column as [] rather than NULL, and a note with empty lists reads back
// equal to the one saved.
TEST_F(NoteStoreTest, EmptyListsAreStoredAsEmptyArrays)
{
    const Note note = makeNote(QStringLiteral("plain"), 1);
    await(m_store->saveNote(note));
    for (const char *name : {"screenshotPaths", "screenshotMetadata", "sourceRecordings"})
        EXPECT_EQ(column(note.id, name), QStringLiteral("[]")) << name;
    EXPECT_EQ(m_store->notes().first(), note);
}

// Rows written by older builds or edited from outside read with the documented fallbacks.
TEST_F(NoteStoreTest, RowDecodingFallbacks)
{
    struct Case
    {
        const char *name;
        const char *assignments; // SQL SET clause applied to the stored row
        // Called with the single note read back after the case's SET clause was applied.
        std::function<void(const Note &)> check;
    };
    const Case cases[] = {
        {"paths without metadata", "screenshotMetadata = NULL, screenshotPaths = '[\"/a.png\",\"/b.png\"]'",
         [](const Note &n) {
             ASSERT_EQ(n.screenshots.size(), 2);
             EXPECT_EQ(n.screenshotPaths(),
                       (QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")}));
             EXPECT_EQ(n.screenshots[0].timestamp, 0);
             EXPECT_EQ(n.screenshots[0].noteID, n.id);
         }},
        {"single legacy path",
         "screenshotMetadata = NULL, screenshotPaths = NULL, screenshotPath = '/old.png'",
         [](const Note &n) { EXPECT_EQ(n.screenshotPaths(), QStringList{QStringLiteral("/old.png")}); }},
        {"empty paths win over the legacy path",
         "screenshotMetadata = NULL, screenshotPaths = '[]', screenshotPath = '/old.png'",
         [](const Note &n) { EXPECT_TRUE(n.screenshots.isEmpty()); }},
        {"unreadable metadata falls to paths",
         "screenshotMetadata = '{oops', screenshotPaths = '[\"/c.png\"]'",
         [](const Note &n) { EXPECT_EQ(n.screenshotPaths(), QStringList{QStringLiteral("/c.png")}); }},
        {"foreign enum texts", "category = 'IDEA', categorySource = 'robot', captureContext = 'spaceship'",
         [](const Note &n) {
             // Unknown enum texts fall back to uncategorized, aiAuto and no capture context
             // instead of making the row unreadable.
             EXPECT_EQ(n.category, NoteCategory::uncategorized);
             EXPECT_EQ(n.categorySource, CategorySource::aiAuto);
             EXPECT_FALSE(n.captureContext);
         }},
        {"bad optional ids and lists", "templateId = 'nope', userId = '', sourceRecordings = 'not json'",
         [](const Note &n) {
             // An empty userId text reads as no id, the same as the unparsable templateId, and
             // unparsable list JSON reads as an empty list.
             EXPECT_FALSE(n.templateId);
             EXPECT_FALSE(n.userId);
             EXPECT_TRUE(n.sourceRecordings.isEmpty());
         }},
        {"lower-case custom category", "customCategoryId = '0c000000-0000-4000-8000-0000000000ab'",
         [](const Note &n) {
             // The stored text is lower case, and it must parse to the same UUID as the upper-case
             // form.
             EXPECT_EQ(n.customCategoryId,
                       QUuid::fromString(QStringLiteral("0C000000-0000-4000-8000-0000000000AB")));
         }},
        {"epoch creation date", "createdAt = 0",
         [](const Note &n) { EXPECT_EQ(n.createdAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)); }},
    };
    // Each case saves a fresh note with one screenshot and overwrites columns with its SET clause.
    // It then reloads, runs the check and deletes the note, so the next case again has a single
    // row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note note = makeNote(QStringLiteral("legacy"), 50);
        note.screenshots = {
            {QUuid::createUuid(), note.id, QUrl::fromLocalFile(QStringLiteral("/new.png")), 1}};
        await(m_store->saveNote(note));
        // There is no WHERE clause because the table holds only this case's note at this point.
        execRaw((std::string("UPDATE note SET ") + c.assignments).c_str());
        await(m_store->reloadNotes());
        ASSERT_EQ(m_store->notes().size(), 1);
        c.check(m_store->notes().first());
        // Deleting the note leaves the table empty for the next case.
        await(m_store->deleteNote(note.id, false));
    }
}

// A screenshot built from the legacy single-path column gets a new id on each read, as the two
// reloads show. Once the note is saved through the store, its id is stored and stays the same
// across reloads.
TEST_F(NoteStoreTest, LegacyScreenshotIdsSettleOnceSaved)
{
    const Note note = makeNote(QStringLiteral("legacy"), 50);
    await(m_store->saveNote(note));
    execRaw("UPDATE note SET screenshotMetadata = NULL, screenshotPaths = NULL, screenshotPath = '/old.png'");
    await(m_store->reloadNotes());
    const QUuid first = m_store->notes().first().screenshots.first().id;
    await(m_store->reloadNotes());
    // Two reads of the same unsaved legacy row give different screenshot ids.
    EXPECT_NE(m_store->notes().first().screenshots.first().id, first);

    // Saving the note as read writes its screenshot, with that read's id, into the newer columns.
    await(m_store->saveNote(m_store->notes().first()));
    const QUuid saved = m_store->notes().first().screenshots.first().id;
    await(m_store->reloadNotes());
    EXPECT_EQ(m_store->notes().first().screenshots.first().id, saved);
    // The save leaves the legacy column's value in place.
    EXPECT_EQ(column(note.id, "screenshotPath"), QStringLiteral("/old.png"));
}

// A row whose id is not a UUID is skipped rather than fatal. The reload succeeds, the good note
// stays listed, and unreadableNotes counts the skipped row.
TEST_F(NoteStoreTest, UnreadableRowIsLeftOutOfTheList)
{
    await(m_store->saveNote(makeNote(QStringLiteral("good"), 1)));
    execRaw("INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) VALUES ('not-a-uuid', 2, 'x', "
            "'y')");
    EXPECT_EQ(failureOf(m_store->reloadNotes()), std::nullopt);
    EXPECT_EQ(m_store->notes().size(), 1);
    EXPECT_EQ(m_store->unreadableNotes(), 1);
}

TEST_F(NoteStoreTest, DeleteRemovesRowAndFiles)
{
    struct Case
    {
        const char *name;
        bool deleteAudio;
        bool audioRemoved;
    };
    // Both cases remove the row and the surviving screenshot. Only deleteAudio set to true also
    // removes the note's audio and its source recording's file.
    for (const Case &c :
         {Case{"with audio", true, true}, Case{"keeping audio for a combined note", false, false}}) {
        SCOPED_TRACE(c.name);
        Note note = makeNote(QStringLiteral("bye"), 5);
        const QString audio = AppPaths::audioDirectory();
        const QString shots = AppPaths::screenshotsDirectory();
        // The audio is created in the application's audio folder, where the store may remove
        // files.
        note.audioURL = QUrl::fromLocalFile(touchOwn(audio, QStringLiteral("note.caf")));
        const QString source = touchOwn(audio, QStringLiteral("source.caf"));
        note.sourceRecordings = {{QUuid::createUuid(), QUuid::createUuid(), std::nullopt, note.createdAt, 1,
                                  QUrl::fromLocalFile(source), QString()}};
        // The first screenshot is already gone; the second is still removed.
        const QString shot = touchOwn(shots, QStringLiteral("shot.png"));
        // gone.png is never created, so the delete must carry on past a missing file and still
        // remove shot.png.
        note.screenshots = {
            {QUuid::createUuid(), note.id, QUrl::fromLocalFile(shots + QStringLiteral("/gone.png")), 0},
            {QUuid::createUuid(), note.id, QUrl::fromLocalFile(shot), 1}};
        await(m_store->saveNote(note));
        await(m_store->deleteNote(note.id, c.deleteAudio));
        EXPECT_TRUE(m_store->notes().isEmpty());
        EXPECT_FALSE(QFile::exists(shot));
        // Audio and source files exist afterwards exactly when the case keeps audio.
        EXPECT_EQ(QFile::exists(note.audioURL->toLocalFile()), !c.audioRemoved);
        EXPECT_EQ(QFile::exists(source), !c.audioRemoved);
    }
}

// A row's paths may have been edited from outside: deleting its note removes only files in
// the application's recordings and screenshots folders.
TEST_F(NoteStoreTest, DeleteLeavesFilesOutsideTheOwnFoldersAlone)
{
    const QString audio = AppPaths::audioDirectory();
    touchOwn(audio, QStringLiteral("placeholder.caf"));
    const QString outsideFolder = filePath(QStringLiteral("elsewhere"));
    touchOwn(outsideFolder, QStringLiteral("target.txt"));
    // A link inside the audio folder that points to a folder outside it; a path through the link
    // must not count as being inside the audio folder.
    QFile::link(outsideFolder, audio + QStringLiteral("/linked"));
    // This file sits in the data folder rather than in the recordings or screenshots folder, so it
    // must not be removed.
    const QString beside = touchOwn(AppPaths::dataDirectory(), QStringLiteral("beside.caf"));
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        {"a file elsewhere", outsideFolder + QStringLiteral("/target.txt")},
        {"climbing out of the recordings folder", audio + QStringLiteral("/../beside.caf")},
        {"through a linked folder", audio + QStringLiteral("/linked/target.txt")},
        {"the data folder itself", beside},
    };
    // Each path serves as both the audio and a screenshot, with deleteAudio set to true, so both
    // removal paths are checked. The row goes, but the file must stay.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note note = makeNote(QStringLiteral("foreign"), 5);
        note.audioURL = QUrl::fromLocalFile(c.path);
        note.screenshots = {{QUuid::createUuid(), note.id, QUrl::fromLocalFile(c.path), 0}};
        await(m_store->saveNote(note));
        await(m_store->deleteNote(note.id, true));
        EXPECT_TRUE(m_store->notes().isEmpty());
        EXPECT_TRUE(QFile::exists(c.path));
    }
}

// Deleting an id that matches no row still succeeds and emits notesChanged once, and the other
// note stays listed.
TEST_F(NoteStoreTest, DeletingAnUnknownIdStillRepublishes)
{
    await(m_store->saveNote(makeNote(QStringLiteral("stay"), 5)));
    QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
    await(m_store->deleteNote(QUuid::createUuid(), true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_store->notes().size(), 1);
}

// An https URL is not a local file, so deleting its note with deleteAudio set to true leaves the
// file of that name alone.
TEST_F(NoteStoreTest, NonFileAudioUrlIsNeverRemoved)
{
    Note note = makeNote(QStringLiteral("remote"), 5);
    note.audioURL = QUrl(QStringLiteral("https://example.org/") + touch(QStringLiteral("remote.caf")));
    await(m_store->saveNote(note));
    await(m_store->deleteNote(note.id, true));
    EXPECT_TRUE(QFile::exists(filePath(QStringLiteral("remote.caf"))));
}

// A row that cannot be deleted keeps its files: the audio of a note that is still listed
// must not disappear.
TEST_F(NoteStoreTest, FailedRowDeleteKeepsTheFiles)
{
    Note note = makeNote(QStringLiteral("keep"), 5);
    note.audioURL = QUrl::fromLocalFile(touchOwn(AppPaths::audioDirectory(), QStringLiteral("keep.caf")));
    const QString shot = touchOwn(AppPaths::screenshotsDirectory(), QStringLiteral("keep.png"));
    note.screenshots = {{QUuid::createUuid(), note.id, QUrl::fromLocalFile(shot), 0}};
    await(m_store->saveNote(note));
    // The trigger refuses every DELETE on note, so the row delete fails after the note and its
    // files are in place.
    execRaw("CREATE TRIGGER refuse BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // The trigger's message travels up to the caller inside the returned error.
    const auto error = failureOf(m_store->deleteNote(note.id, true));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().contains(QStringLiteral("refused")));
    // Files are removed only after the row delete succeeds. Here the audio and the screenshot
    // stay, and the note remains listed.
    EXPECT_TRUE(QFile::exists(note.audioURL->toLocalFile()));
    EXPECT_TRUE(QFile::exists(shot));
    EXPECT_EQ(m_store->notes().size(), 1);
}

// The combined note is stored and its sources deleted in one write: a failure at any step of
// it leaves the sources, their files and the list as they were, and no combined note.
TEST_F(NoteStoreTest, ACombinedNoteReplacesItsSourcesInOneWrite)
{
    struct Case
    {
        const char *name;
        // The trigger that refuses one step of the write, {} for none; %1 is the last source's id.
        QString refusal;
    };
    const Case cases[] = {
        {"written", {}},
        {"the combined note refused",
         QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON note "
                        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")},
        {"the last source refused",
         QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON note WHEN old.id = '%1' "
                        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")},
    };
    // run numbers the file names, so each case creates fresh files instead of reusing ones a
    // previous case removed or kept.
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        // Drops the previous case's trigger before clearing the table; a leftover insert-refusing
        // trigger would block this case's saves.
        execRaw("DROP TRIGGER IF EXISTS refuse");
        execRaw("DELETE FROM note");
        // Reloads so the store's list matches the now empty table before the sources are saved.
        await(m_store->reloadNotes());
        QList<Note> sources;
        QStringList shots;
        for (const QString &text : {QStringLiteral("first"), QStringLiteral("second")}) {
            // Creation times of 1 and 2 seconds for the sources and 3 for the combined note make
            // the combined note the newest.
            Note source = makeNote(text, sources.size() + 1);
            const QString stem = QStringLiteral("%1-%2").arg(text).arg(run);
            source.audioURL =
                QUrl::fromLocalFile(touchOwn(AppPaths::audioDirectory(), stem + QStringLiteral(".caf")));
            shots.append(touchOwn(AppPaths::screenshotsDirectory(), stem + QStringLiteral(".png")));
            source.screenshots = {{QUuid::createUuid(), source.id, QUrl::fromLocalFile(shots.last()), 0}};
            await(m_store->saveNote(source));
            sources.append(source);
        }
        const Note combined = makeNote(QStringLiteral("first second"), 3);
        if (!c.refusal.isEmpty())
            execRaw(c.refusal.arg(StoredForms::uuidText(sources.last().id)).toUtf8().constData());

        QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
        const auto error =
            failureOf(m_store->saveCombinedNote(combined, {sources.at(0).id, sources.at(1).id}));
        // On success only the combined text remains. On any refusal both sources stay, listed
        // newest first as second then first.
        const bool written = c.refusal.isEmpty();
        EXPECT_EQ(error.has_value(), !written);
        const QStringList expected = written ? QStringList{QStringLiteral("first second")}
                                             : QStringList{QStringLiteral("second"), QStringLiteral("first")};
        EXPECT_EQ(storedTexts(), expected);
        QStringList listed;
        for (const Note &note : m_store->notes())
            listed.append(note.transcriptRaw);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(changed.count(), written ? 1 : 0) << "the list changes once, or not at all";
        for (qsizetype i = 0; i < sources.size(); ++i) {
            // The sources' screenshots are removed only when the write succeeds, while their audio
            // files stay in every case.
            EXPECT_EQ(QFile::exists(shots.at(i)), !written) << "a source's screenshot";
            EXPECT_TRUE(QFile::exists(sources.at(i).audioURL->toLocalFile())) << "a source's audio";
        }
    }
}

// The program ends right after the combine's write: it finishes the writes handed over but
// resumes no task, and the sources' screenshots, which no stored note points at any more, are
// gone all the same. A screenshot a remaining note still points at stays.
TEST_F(NoteStoreTest, AnEndRightAfterACombineLeavesNoScreenshotOfItsSources)
{
    QList<Note> sources;
    QStringList shots;
    for (const QString &text : {QStringLiteral("first"), QStringLiteral("second")}) {
        Note source = makeNote(text, sources.size() + 1);
        shots.append(touchOwn(AppPaths::screenshotsDirectory(), text + QStringLiteral(".png")));
        source.screenshots = {{QUuid::createUuid(), source.id, QUrl::fromLocalFile(shots.last()), 0}};
        await(m_store->saveNote(source));
        sources.append(source);
    }
    // The keeper points at the second source's screenshot, so that file must survive the combine.
    Note keeper = makeNote(QStringLiteral("keeps the second's screenshot"), 3);
    keeper.screenshots = {{QUuid::createUuid(), keeper.id, QUrl::fromLocalFile(shots.last()), 0}};
    await(m_store->saveNote(keeper));

    // The task is held without being awaited, and finishQueuedWrites then completes the queued
    // write directly.
    auto saving = m_store->saveCombinedNote(makeNote(QStringLiteral("first second"), 4),
                                            {sources.at(0).id, sources.at(1).id});
    m_store->database()->finishQueuedWrites();
    EXPECT_FALSE(QFile::exists(shots.first())) << "the first source's screenshot";
    // Screenshots are removed only where no remaining stored note points at them.
    EXPECT_TRUE(QFile::exists(shots.last())) << "a screenshot another note points at";
    // The task is awaited afterwards so it ends within the test; its outcome is not checked.
    failureOf(std::move(saving));
}

TEST_F(NoteStoreTest, WriteErrorsReachTheCallerAndKeepTheList)
{
    await(m_store->saveNote(makeNote(QStringLiteral("first"), 1)));
    // The trigger refuses inserts, so saving a new note fails. No notesChanged is emitted and the
    // list still holds the first note alone.
    execRaw("CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
    const auto error = failureOf(m_store->saveNote(makeNote(QStringLiteral("second"), 2)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().contains(QStringLiteral("disk says no")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_store->notes().size(), 1);
}

// An edit begun on an older copy must not undo what was stored since (here a screenshot
// attached while the edit was open).
TEST_F(NoteStoreTest, ModifyNoteChangesTheStoredNoteNotAStaleCopy)
{
    Note note = makeNote(QStringLiteral("text"), 5);
    await(m_store->saveNote(note));
    // attached is stored through updateNote, while note stays the older copy without the
    // screenshot.
    Note attached = note;
    attached.screenshots = {
        {QUuid::createUuid(), note.id, QUrl::fromLocalFile(QStringLiteral("/s/a.png")), 1}};
    await(m_store->updateNote(attached));

    // modifyNote applies the change to the stored note rather than to a caller's copy, so the
    // screenshot written by updateNote survives the rename.
    const bool written =
        await(m_store->modifyNote(note.id, [](Note &stored) { stored.title = QStringLiteral("Renamed"); }));
    // true means the note existed and the change was written.
    ASSERT_TRUE(written);
    ASSERT_EQ(m_store->notes().size(), 1);
    const Note stored = m_store->notes().first();
    EXPECT_EQ(stored.title, QStringLiteral("Renamed"));
    EXPECT_EQ(stored.screenshots, attached.screenshots);
}

// For an id with no note, modifyNote returns false, emits nothing and stores nothing.
TEST_F(NoteStoreTest, ModifyingADeletedNoteWritesNothing)
{
    QSignalSpy changed(m_store.get(), &NoteStore::notesChanged);
    const bool written = await(m_store->modifyNote(
        QUuid::createUuid(), [](Note &stored) { stored.title = QStringLiteral("ghost"); }));
    EXPECT_FALSE(written);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(m_store->notes().isEmpty());
}

// A write shown at once is in the list from the moment it is handed over, while the database
// is still busy with what came before it, and stays once it has landed; one that fails is
// taken back out of the list.
TEST_F(NoteStoreTest, AWriteShownAtOnceIsListedUntilItLandsOrFails)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "landed");
        // The refused pass uses time 2, so its note is newer than the one left from the landed
        // pass and comes first in notes().
        const Note note = makeNote(QStringLiteral("text"), refused ? 2 : 1);
        await(m_store->saveNote(note));
        // With shownAtOnce, the change appears in the list before the database has written it.
        NoteStore::NoteWrite write;
        write.change = [](Note &stored, const NotePartWriters &) { stored.title = QStringLiteral("Shown"); };
        write.shownAtOnce = true;
        // Optional, so the task can be created inside the held block and awaited after the block
        // ends.
        std::optional<QCoro::Task<bool>> writing;
        {
            // While held is in scope, the write has been handed over but has not landed, which the
            // two checks inside the block rely on.
            testsupport::HeldWrites held(*m_store);
            // The trigger is added after the note was saved, so only this pass's update is
            // refused.
            if (refused)
                execRaw("CREATE TRIGGER refuse BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'full'); END");
            writing.emplace(m_store->modifyNote(note.id, write));
            EXPECT_EQ(m_store->notes().first().title, QStringLiteral("Shown"));
            EXPECT_TRUE(m_store->hasWritesOnTheWay(note.id));
        }
        // Awaiting after the hold ends: the refused pass reports an error, the landed pass none,
        // and in both passes no write remains on the way.
        EXPECT_EQ(failureOf(std::move(*writing)).has_value(), refused);
        EXPECT_FALSE(m_store->hasWritesOnTheWay(note.id));
        // A refused write is taken back out of the list, so the title returns to the saved note's
        // empty one and the stored column stays NULL.
        EXPECT_EQ(m_store->notes().first().title,
                  refused ? std::optional<QString>() : std::optional<QString>(QStringLiteral("Shown")));
        EXPECT_EQ(column(note.id, "title"), refused ? QStringLiteral("<null>") : QStringLiteral("Shown"));
    }
}

// An open edit's keep wrote the title and the category; a put-back of that edit returns each
// part to the note as opened only where no other write set it since, also when that write set
// the very value the keep had written.
TEST_F(NoteStoreTest, APutBackReturnsOnlyThePartsItsWriterSetLast)
{
    // Builds a write that sets the category to the given value, marked as a user override, and
    // declares the given parts in sets.
    const auto categoryWrite = [](NoteCategory category, NoteParts sets) {
        NoteStore::NoteWrite write;
        write.change = [category](Note &note, const NotePartWriters &) {
            note.category = category;
            note.categorySource = CategorySource::userOverridden;
        };
        write.sets = sets;
        return write;
    };
    struct Row
    {
        const char *name;
        std::function<NoteStore::NoteWrite()> meanwhile;
        std::optional<QString> title;
        NoteCategory category;
        CategorySource source;
    };
    // Row two writes the same category as the keep and declares it, so only that declaration shows
    // another writer set it. Row three declares nothing but writes a different category. In both
    // rows the category is left as written, while the untouched title goes back to the opened
    // value.
    const Row rows[] = {
        {"nothing", nullptr, QStringLiteral("Opened"), NoteCategory::idea, CategorySource::aiAuto},
        {"the kept category picked again",
         [&] { return categoryWrite(NoteCategory::task, NotePart::category); }, QStringLiteral("Opened"),
         NoteCategory::task, CategorySource::userOverridden},
        {"another category picked", [&] { return categoryWrite(NoteCategory::journal, {}); },
         QStringLiteral("Opened"), NoteCategory::journal, CategorySource::userOverridden},
        {"another title",
         [] {
             NoteStore::NoteWrite write;
             write.change = [](Note &note, const NotePartWriters &) {
                 note.title = QStringLiteral("Elsewhere");
             };
             return write;
         },
         QStringLiteral("Elsewhere"), NoteCategory::idea, CategorySource::aiAuto},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Note opened = makeNote(QStringLiteral("text"), 1);
        opened.title = QStringLiteral("Opened");
        opened.category = NoteCategory::idea;
        await(m_store->saveNote(opened));
        // The writer id tags the keep's write, so a put-back can tell whether a part was last set
        // by this writer or by someone else.
        const quint64 writer = NoteStore::newWriter();
        NoteStore::NoteWrite keep;
        keep.change = [](Note &note, const NotePartWriters &) {
            note.title = QStringLiteral("Kept");
            note.category = NoteCategory::task;
            note.categorySource = CategorySource::userOverridden;
        };
        // The keep claims the title and the category as the parts it sets.
        keep.sets = NotePart::title | NotePart::category;
        keep.writer = writer;
        ASSERT_TRUE(await(m_store->modifyNote(opened.id, keep)));
        if (row.meanwhile) {
            ASSERT_TRUE(await(m_store->modifyNote(opened.id, row.meanwhile())));
        }
        // putBack builds a write that returns to opened's values only those parts this writer set
        // last.
        ASSERT_TRUE(await(m_store->modifyNote(opened.id, NoteStore::putBack(writer, opened, false))));
        const Note after = m_store->notes().first();
        EXPECT_EQ(after.title, row.title);
        EXPECT_EQ(after.category, row.category);
        EXPECT_EQ(after.categorySource, row.source);
        // Deleting the note lets each row begin from a single fresh note.
        await(m_store->deleteNote(opened.id, false));
    }
}
