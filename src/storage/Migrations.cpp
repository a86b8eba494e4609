/*
 * Holds the ordered list of named schema steps for the note database and applies the ones a file
 * lacks. names() gives that list in order, and applied() reads the names the file's bookkeeping
 * table records. migrate() refuses a file that records a name outside the list, then runs each
 * missing step up to upTo, each with its bookkeeping row. A failing step throws Failure, which
 * carries the steps already committed in the same call, since those stay in the file.
 */
#include "storage/Migrations.h"

#include "storage/DatabaseError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <array>

namespace {

// name is what the bookkeeping table records once sql has run; a step is recognised by name alone.
struct Migration
{
    const char *name;
    const char *sql;
};

// migrate walks this array by index, and upTo counts from its start, so new steps go at the end. A
// name once recorded in a file must stay here, or migrate refuses that file.
constexpr std::array<Migration, 11> migrations{{
    {"v1_notes",
     "CREATE TABLE \"note\" ("
     "\"id\" TEXT PRIMARY KEY, "
     "\"createdAt\" DOUBLE NOT NULL, "
     "\"durationSeconds\" INTEGER NOT NULL DEFAULT 0, "
     "\"audioURL\" TEXT, "
     "\"transcriptRaw\" TEXT NOT NULL, "
     "\"transcriptClean\" TEXT NOT NULL, "
     "\"category\" TEXT NOT NULL DEFAULT 'uncategorized', "
     "\"categoryConfidence\" DOUBLE NOT NULL DEFAULT 0, "
     "\"categorySource\" TEXT NOT NULL DEFAULT 'ai_auto', "
     "\"syncedAt\" DOUBLE, "
     "\"userId\" TEXT)"},
    {"v2_custom_category_id", "ALTER TABLE \"note\" ADD COLUMN \"customCategoryId\" TEXT"},
    {"v3_title", "ALTER TABLE \"note\" ADD COLUMN \"title\" TEXT"},
    {"v4_formatted_transcript", "ALTER TABLE \"note\" ADD COLUMN \"formattedTranscriptData\" BLOB"},
    {"v5_capture_context", "ALTER TABLE \"note\" ADD COLUMN \"captureContext\" TEXT"},
    {"v6_screenshot_path", "ALTER TABLE \"note\" ADD COLUMN \"screenshotPath\" TEXT"},
    {"v7_screenshot_paths", "ALTER TABLE \"note\" ADD COLUMN \"screenshotPaths\" TEXT"},
    {"v8_screenshot_metadata", "ALTER TABLE \"note\" ADD COLUMN \"screenshotMetadata\" TEXT"},
    {"v9_templates",
     "CREATE TABLE \"template\" ("
     "\"id\" TEXT PRIMARY KEY, "
     "\"name\" TEXT NOT NULL, "
     "\"body\" TEXT NOT NULL, "
     "\"slotOrder\" TEXT NOT NULL DEFAULT '[]', "
     "\"cleanupStyle\" TEXT NOT NULL DEFAULT 'clean', "
     "\"triggerBundleIDs\" TEXT NOT NULL DEFAULT '[]', "
     "\"triggerWindowTitlePattern\" TEXT, "
     "\"isBuiltIn\" BOOLEAN NOT NULL DEFAULT 0, "
     "\"isEnabled\" BOOLEAN NOT NULL DEFAULT 1, "
     "\"sortOrder\" INTEGER NOT NULL DEFAULT 0, "
     "\"createdAt\" DOUBLE NOT NULL, "
     "\"updatedAt\" DOUBLE NOT NULL)"},
    {"v10_note_template_id", "ALTER TABLE \"note\" ADD COLUMN \"templateId\" TEXT"},
    {"v11_note_source_recordings", "ALTER TABLE \"note\" ADD COLUMN \"sourceRecordings\" TEXT"},
}};

} // namespace

namespace Migrations {

QStringList names()
{
    QStringList list;
    for (const Migration &migration : migrations)
        list.append(QString::fromLatin1(migration.name));
    return list;
}

QStringList applied(SQLite::Database &db)
{
    QStringList list;
    // A file without the bookkeeping table, such as a new empty one, counts as having nothing
    // applied.
    if (!db.tableExists(bookkeepingTable))
        return list;
    SQLite::Statement query(db,
                            std::string("SELECT identifier FROM ") + bookkeepingTable + " ORDER BY rowid");
    while (query.executeStep())
        list.append(QString::fromStdString(query.getColumn(0).getString()));
    return list;
}

void migrate(SQLite::Database &db, int upTo)
{
    const QStringList known = names();
    const QStringList done = applied(db);
    // Checked before anything is written, so an unknown name leaves the file untouched.
    for (const QString &name : done) {
        if (!known.contains(name)) {
            throw DatabaseError(
                SQLITE_ERROR,
                QStringLiteral("it was written by a newer version of Vellicot (unknown migration \"%1\")")
                    .arg(name));
        }
    }
    // A negative upTo means every step; upTo 3 runs at most v1 to v3, and 20 is clamped to 11.
    const int count = upTo < 0 ? int(migrations.size()) : std::min(upTo, int(migrations.size()));
    bool haveBookkeeping = db.tableExists(bookkeepingTable);
    QStringList appliedNow;
    for (int i = 0; i < count; ++i) {
        const Migration &migration = migrations[std::size_t(i)];
        // Skipped by name, not position, so a file with any recorded subset gets only what it
        // lacks.
        if (done.contains(QLatin1StringView(migration.name)))
            continue;
        try {
            // The step and its record commit or roll back together, so a failure leaves neither
            // behind.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            if (!haveBookkeeping) {
                // Created in the first step's transaction, so it exists only once some step has
                // committed.
                db.exec(std::string("CREATE TABLE ") + bookkeepingTable +
                        " (identifier TEXT NOT NULL PRIMARY KEY)");
            }
            db.exec(migration.sql);
            SQLite::Statement record(
                db, std::string("INSERT INTO ") + bookkeepingTable + " (identifier) VALUES (?)");
            record.bind(1, migration.name);
            record.exec();
            transaction.commit();
        } catch (const SQLite::Exception &e) {
            // appliedNow holds only steps committed earlier in this call, not those from earlier
            // runs.
            throw Failure(e.getErrorCode(), QString::fromLatin1(migration.name), appliedNow,
                          QString::fromUtf8(e.what()));
        }
        haveBookkeeping = true;
        appliedNow.append(QString::fromLatin1(migration.name));
    }
}

// The base message joins name and cause; the fields keep them apart for callers that word their
// own.
Failure::Failure(int code, QString failed, QStringList appliedBefore, const QString &cause)
    : DatabaseError(code, QStringLiteral("the migration \"%1\" failed: %2").arg(failed, cause))
    , m_failed(std::move(failed))
    , m_appliedBefore(std::move(appliedBefore))
    , m_cause(cause)
{
}

} // namespace Migrations
