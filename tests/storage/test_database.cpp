#include "FinishTask.h"
#include "StorageFixture.h"

#include "model/AppPaths.h"
#include "model/StoredForms.h"
#include "storage/Migrations.h"
#include "storage/NoteStore.h"

#include <QDir>

#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

TEST_F(StorageFixture, NewDatabaseRecordsTheElevenMigrationsInOrder)
{
    auto database = openDatabase();
    const QStringList expected{QStringLiteral("v1_notes"),
                               QStringLiteral("v2_custom_category_id"),
                               QStringLiteral("v3_title"),
                               QStringLiteral("v4_formatted_transcript"),
                               QStringLiteral("v5_capture_context"),
                               QStringLiteral("v6_screenshot_path"),
                               QStringLiteral("v7_screenshot_paths"),
                               QStringLiteral("v8_screenshot_metadata"),
                               QStringLiteral("v9_templates"),
                               QStringLiteral("v10_note_template_id"),
                               QStringLiteral("v11_note_source_recordings")};
    EXPECT_EQ(Migrations::names(), expected);
    database.reset();
    SQLite::Database raw = rawConnection();
    EXPECT_EQ(Migrations::applied(raw), expected);

    // The note table has its twenty columns in the documented order.
    SQLite::Statement columns(raw, "SELECT name FROM pragma_table_info('note')");
    QStringList names;
    while (columns.executeStep())
        names.append(QString::fromStdString(columns.getColumn(0).getString()));
    EXPECT_EQ(names.size(), 20);
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_EQ(names.last(), QStringLiteral("sourceRecordings"));
}

TEST_F(StorageFixture, DefaultLocationIsTheGenericDataFolder)
{
    EXPECT_TRUE(AppPaths::databaseFile().endsWith(QStringLiteral("/Vellicot/vellicot.sqlite")));
    EXPECT_TRUE(AppPaths::databaseFile().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(AppPaths::audioDirectory(), AppPaths::dataDirectory() + QStringLiteral("/Audio"));
}

// A file left by a build that stopped after `step` migrations, holding one note made with
// the columns it had, upgrades without losing it.
class EarlierMigrationStep : public StorageFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(EarlierMigrationStep, UpgradesWithoutLosingRows)
{
    const int step = GetParam();
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    {
        SQLite::Database raw = rawConnection();
        Migrations::migrate(raw, step);
        ASSERT_EQ(Migrations::applied(raw).size(), step);
        raw.exec(
            "INSERT INTO note (id, createdAt, durationSeconds, audioURL, transcriptRaw, transcriptClean, "
            "category, "
            "categoryConfidence, categorySource) VALUES ('0A000000-0000-4000-8000-000000000001', 100, 5, "
            "'file:///tmp/a%20b.caf', 'raw', 'clean', 'idea', 0.5, 'user_confirmed')");
        if (step >= 3)
            raw.exec("UPDATE note SET title = 'Old title'");
        if (step >= 6)
            raw.exec("UPDATE note SET screenshotPath = '/tmp/old.png'");
        if (step >= 9)
            raw.exec("INSERT INTO template (id, name, body, createdAt, updatedAt) VALUES "
                     "('0B000000-0000-4000-8000-000000000001', 'Mine', '{{content}}', 1, 1)");
    }
    auto database = openDatabase();
    NoteStore store(database);
    await(store.reloadNotes());
    ASSERT_EQ(store.notes().size(), 1);
    const Note note = store.notes().first();
    EXPECT_EQ(StoredForms::uuidText(note.id), QStringLiteral("0A000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(note.createdAt, QDateTime::fromSecsSinceEpoch(100, Qt::UTC));
    EXPECT_EQ(note.audioURL, QUrl::fromLocalFile(QStringLiteral("/tmp/a b.caf")));
    EXPECT_EQ(note.category, NoteCategory::idea);
    EXPECT_EQ(note.categorySource, CategorySource::userConfirmed);
    EXPECT_EQ(note.title.has_value(), step >= 3);
    EXPECT_EQ(note.screenshots.size(), step >= 6 ? 1 : 0);
    EXPECT_FALSE(note.templateId);
    EXPECT_TRUE(note.sourceRecordings.isEmpty());
    database.reset();
    SQLite::Database raw = rawConnection();
    EXPECT_EQ(Migrations::applied(raw), Migrations::names());
    if (step >= 9) {
        SQLite::Statement count(raw, "SELECT COUNT(*) FROM template WHERE name = 'Mine'");
        count.executeStep();
        EXPECT_EQ(count.getColumn(0).getInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, EarlierMigrationStep, ::testing::Range(1, 11), [](const auto &info) {
    return "after_" + std::to_string(info.param) + "_migrations";
});

// Files that this build must not touch: opening fails, names the file, and leaves every byte.
TEST_F(StorageFixture, UnusableFilesAreLeftUnchanged)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(StorageFixture &)> make;
    };
    const Case cases[] = {
        {"not a database",
         [](StorageFixture &) { return QByteArray("These are my notes, not SQLite.\n").repeated(300); }},
        {"damaged database",
         [](StorageFixture &f) {
             f.openDatabase().reset();
             QFile file(f.databasePath());
             file.open(QIODevice::ReadOnly);
             QByteArray bytes = file.readAll();
             // Keep the header, wreck the pages after it.
             for (qsizetype i = 4096 + 16; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             return bytes;
         }},
        {"damaged database awaiting migrations",
         [](StorageFixture &f) {
             QDir().mkpath(QFileInfo(f.databasePath()).absolutePath());
             {
                 SQLite::Database raw = f.rawConnection();
                 Migrations::migrate(raw, 8);
                 raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                          "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
                          "SELECT printf('%08d-0000-4000-8000-000000000000', i), i, hex(randomblob(500)), "
                          "'x' FROM n");
             }
             QFile file(f.databasePath());
             file.open(QIODevice::ReadOnly);
             QByteArray bytes = file.readAll();
             // Schema and migration records stay readable; the last notes' pages are wrecked.
             for (qsizetype i = bytes.size() - 2 * 4096 + 16; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             return bytes;
         }},
        {"migration from a newer build",
         [](StorageFixture &f) {
             f.openDatabase().reset();
             {
                 SQLite::Database raw = f.rawConnection();
                 raw.exec("INSERT INTO vellicot_migrations (identifier) VALUES ('v12_future')");
             }
             QFile file(f.databasePath());
             file.open(QIODevice::ReadOnly);
             return file.readAll();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(databasePath());
        const QByteArray bytes = c.make(*this);
        {
            QDir().mkpath(QFileInfo(databasePath()).absolutePath());
            QFile file(databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        try {
            openDatabase();
            ADD_FAILURE() << "opening should fail";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(databasePath())) << error.what();
        }
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-journal")));
    }
}

// Each migration commits on its own: when a later one fails, the error says which ones this
// run applied and which one failed, instead of claiming the file was left as it was.
TEST_F(StorageFixture, FailedMigrationNamesTheAppliedAndTheFailedOnes)
{
    struct Case
    {
        const char *name;
        int stoppedAfter;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"after one applied in this run",
         8,
         {QStringLiteral("\"v9_templates\""), QStringLiteral("\"v10_note_template_id\""),
          QStringLiteral("duplicate column")},
         {QStringLiteral("left as it was")}},
        {"the first one of the run",
         9,
         {QStringLiteral("\"v10_note_template_id\""), QStringLiteral("left as it was")},
         {QStringLiteral("v9_templates")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(databasePath()).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        {
            SQLite::Database raw = rawConnection();
            Migrations::migrate(raw, c.stoppedAfter);
            // A column the next migration adds already exists, so that migration fails.
            raw.exec("ALTER TABLE note ADD COLUMN templateId TEXT");
        }
        try {
            openDatabase();
            ADD_FAILURE() << "opening should fail";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(databasePath())) << error.what();
            for (const QString &text : c.present)
                EXPECT_TRUE(error.message().contains(text)) << error.what();
            for (const QString &text : c.absent)
                EXPECT_FALSE(error.message().contains(text)) << error.what();
        }
        SQLite::Database raw = rawConnection();
        EXPECT_EQ(Migrations::applied(raw).size(), 9);
    }
}

TEST_F(StorageFixture, UncreatableFolderIsReported)
{
    const QString blocker = touch(QStringLiteral("blocker"));
    try {
        Database::open(blocker + QStringLiteral("/Vellicot/vellicot.sqlite"));
        ADD_FAILURE() << "opening should fail";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(blocker)) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("is a file, not a folder"))) << error.what();
    }
}

// Opening an up-to-date file writes nothing, so it skips the full page check; the first load
// then leaves out the notes on the damaged pages, says so, and the file stays as it was.
TEST_F(StorageFixture, DamagedNotesAreLeftOutAndStayUnchanged)
{
    openDatabase().reset();
    {
        SQLite::Database raw = rawConnection();
        raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                 "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
                 "SELECT printf('%08d-0000-4000-8000-000000000000', i), i, hex(randomblob(500)), 'x' FROM n");
    }
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (qsizetype i = bytes.size() - 2 * 4096 + 16; i < bytes.size(); i += 7)
        bytes[i] = char(0xA5);
    file.seek(0);
    file.write(bytes);
    file.close();

    auto database = openDatabase();
    NoteStore store(database);
    EXPECT_EQ(failureOf(store.reloadNotes()), std::nullopt);
    EXPECT_LT(store.notes().size(), 200);
    EXPECT_GE(store.unreadableNotes(), 1);
    EXPECT_TRUE(store.loadProblem().contains(databasePath())) << store.loadProblem().toStdString();
    database.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// As the program ends it waits for the writes handed over, an edit kept as the window went, and
// for no read: a read of a long note under way or queued would hold the end for seconds.
// Every wait here is bounded and a wait that does not end is left behind, so that a hang fails
// the test instead of holding the binary until ctest gives up on it.
class WorkAtTheEnd : public StorageFixture
{
protected:
    // What the held read and the test share; the read may outlive a test that gave up on it.
    struct ReadGate
    {
        std::atomic<bool> begun = false;
        std::promise<void> end;
        std::shared_future<void> mayEnd = end.get_future().share();
        std::once_flag ended;
    };

    // The end's wait, on a thread of its own that a test can leave behind. That thread owns a
    // share of the database, so a wait that never ends keeps it open rather than on a closed one.
    class EndWait
    {
    public:
        explicit EndWait(std::shared_ptr<Database> database)
        {
            std::thread([database = std::move(database), done = m_done]() mutable {
                database->finishQueuedWrites();
                database.reset();
                done->set_value();
            }).detach();
        }

        bool endsWithin(std::chrono::seconds limit) const
        {
            return m_ended.wait_for(limit) == std::future_status::ready;
        }

    private:
        std::shared_ptr<std::promise<void>> m_done = std::make_shared<std::promise<void>>();
        std::shared_future<void> m_ended = m_done->get_future().share();
    };

    void SetUp() override
    {
        database = openDatabase();
        // A read under way, held until the test lets it end.
        heldRead.emplace(database->read([gate = gate](SQLite::Database &) {
            gate->begun = true;
            gate->mayEnd.wait();
            return 1;
        }));
        ASSERT_TRUE(waitUntil([this] { return gate->begun.load(); }, 30000)) << "the held read never began";
    }

    void TearDown() override
    {
        letTheReadEnd();
        if (!gate->begun) {
            // The worker is stuck before the read: closing the database would wait for it.
            leftBehind().push_back(std::move(database));
            return;
        }
        if (heldRead) {
            EXPECT_TRUE(finishTask(std::move(*heldRead), 30000)) << "the held read did not end";
        }
    }

    void letTheReadEnd()
    {
        std::call_once(gate->ended, [this] { gate->end.set_value(); });
    }

    EndWait finishWrites() { return EndWait(database); }

    // Databases whose worker never came free, kept open until the binary ends.
    static std::vector<std::shared_ptr<Database>> &leftBehind()
    {
        static auto *databases = new std::vector<std::shared_ptr<Database>>;
        return *databases;
    }

    std::shared_ptr<Database> database;
    std::optional<QCoro::Task<int>> heldRead;
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
};

TEST_F(WorkAtTheEnd, TheWritesAreDoneAndTheReadsLetGo)
{
    auto write =
        database->write([](SQLite::Database &db) { db.exec("CREATE TABLE keptAtTheEnd (x INTEGER)"); });
    // Shared: the read may run after a test that gave up on the end has returned.
    auto laterReadRan = std::make_shared<std::atomic<bool>>(false);
    auto laterRead = database->read([laterReadRan](SQLite::Database &) {
        *laterReadRan = true;
        return 2;
    });
    const EndWait finished = finishWrites();
    // The read under way ends only once the end has begun, as when a termination signal comes
    // during a long read; else the worker may reach the later read before the end does.
    ASSERT_TRUE(waitUntil([this] { return database->readsLetGo(); }, 30000)) << "the end never began";
    letTheReadEnd();
    ASSERT_TRUE(finished.endsWithin(std::chrono::seconds(30))) << "the end never came";
    EXPECT_TRUE(rawConnection().tableExists("keptAtTheEnd")) << "the write was not done";
    EXPECT_NO_THROW(await(std::move(write)));
    const std::optional<DatabaseError> letGo = failureOf(std::move(laterRead));
    EXPECT_TRUE(letGo.has_value()) << "the read queued behind the write was not let go";
    EXPECT_FALSE(*laterReadRan);
}

TEST_F(WorkAtTheEnd, OnlyReadsDoNotHoldIt)
{
    const EndWait finished = finishWrites();
    EXPECT_TRUE(finished.endsWithin(std::chrono::seconds(30))) << "the end waited for a read";
    letTheReadEnd();
}
