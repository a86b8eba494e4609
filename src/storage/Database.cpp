#include "storage/Database.h"

#include "storage/Migrations.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <future>

namespace {

std::exception_ptr translate(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &) {
        return error;
    } catch (const SQLite::Exception &e) {
        return std::make_exception_ptr(DatabaseError(e.getErrorCode(), QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return std::make_exception_ptr(DatabaseError(SQLITE_ERROR, QString::fromUtf8(e.what())));
    } catch (...) {
        return std::make_exception_ptr(DatabaseError(SQLITE_ERROR, QStringLiteral("unknown failure")));
    }
}

} // namespace

std::shared_ptr<Database> Database::open(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw DatabaseError(
            SQLITE_CANTOPEN,
            QStringLiteral("The folder \"%1\" for the database could not be created.").arg(folder));
    }
    std::shared_ptr<Database> database(new Database(path));
    std::promise<std::exception_ptr> opened;
    database->post([&opened, worker = database.get()] {
        try {
            worker->openOnWorker();
            opened.set_value(nullptr);
        } catch (...) {
            opened.set_value(translate(std::current_exception()));
        }
    });
    try {
        if (std::exception_ptr error = opened.get_future().get())
            std::rethrow_exception(error);
    } catch (const DatabaseError &error) {
        throw DatabaseError(
            error.code(),
            QStringLiteral("The database \"%1\" could not be opened: %2. The file was left as it was.")
                .arg(path, error.message()));
    }
    return database;
}

Database::Database(const QString &path)
    : m_path(path)
    , m_thread([this] { workerLoop(); })
{
}

Database::~Database()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Database::openOnWorker()
{
    // Only this worker thread ever touches the connection: SQLite's own per-call locking
    // would be pure overhead on the full reads.
    auto db = std::make_unique<SQLite::Database>(
        m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    // The whole note table is read after every write; reading it through a memory map
    // instead of a read call per page keeps that fast. Nothing of the file changes.
    db->exec("PRAGMA mmap_size = 268435456");
    // Another process reading the file (a backup, the sqlite3 tool) holds its lock only
    // briefly: wait for it instead of failing the save or the start-up migration.
    db->setBusyTimeout(5000);
    // The first read tells whether the file is a database at all (SQLITE_NOTADB otherwise);
    // nothing has been written yet. Reading the migration records walks the schema and the
    // bookkeeping table, so damage there fails here too.
    db->exec("SELECT count(*) FROM sqlite_master");
    // A damaged file must not be migrated: that could destroy what is left. Checking every
    // page is only worth its time before such a write; a file that is up to date is not
    // written at opening, and damage in the notes surfaces as SQLite's own error when the
    // first load reads them.
    if (Migrations::applied(*db) != Migrations::names()) {
        SQLite::Statement check(*db, "PRAGMA quick_check(1)");
        if (check.executeStep()) {
            const std::string verdict = check.getColumn(0).getString();
            if (verdict != "ok")
                throw DatabaseError(
                    SQLITE_CORRUPT,
                    QStringLiteral("the file is damaged (%1)").arg(QString::fromStdString(verdict)));
        }
    }
    Migrations::migrate(*db);
    m_db = std::move(db);
}

std::exception_ptr Database::run(Access access, const std::function<void(SQLite::Database &)> &body)
{
    try {
        if (!m_db)
            throw DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
        SQLite::Transaction transaction(*m_db,
                                        access == Access::write ? SQLite::TransactionBehavior::IMMEDIATE
                                                                : SQLite::TransactionBehavior::DEFERRED);
        body(*m_db);
        transaction.commit();
        return nullptr;
    } catch (...) {
        return translate(std::current_exception());
    }
}

void Database::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Database::workerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    m_db.reset();
}
