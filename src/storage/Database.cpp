#include "storage/Database.h"

#include "model/PrivateFiles.h"
#include "model/RegularFile.h"
#include "storage/Migrations.h"
#include "storage/QuickCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString readOnlyFileCause = QStringLiteral("the file is read-only (its permissions allow no writing)");

QString systemError(int error);

// The rollback journal is made beside the file: without it no change can be saved.
QString unwritableFolderCause(const QString &folder, int error)
{
    return QStringLiteral("the folder \"%1\" cannot be written, so SQLite cannot keep its journal there (%2)")
        .arg(folder, systemError(error));
}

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

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a folder cannot be made: the nearest part of its path that exists says it.
QString uncreatableFolderCause(const QString &folder)
{
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("\"%1\" is a file, not a folder").arg(existing);
    if (::access(QFile::encodeName(existing).constData(), W_OK) != 0)
        return QStringLiteral("\"%1\" cannot be written (%2)").arg(existing, systemError(errno));
    return QStringLiteral("the system refused to create it");
}

// SQLite quietly opens a file it may not write read-only, and only the first write says
// "attempt to write a readonly database"; the user needs to know which file and why.
std::optional<QString> unwritableCause(const QString &path, sqlite3 *handle)
{
    if (sqlite3_db_readonly(handle, "main") == 1) {
        const QByteArray file = QFile::encodeName(path);
        const int error = ::access(file.constData(), W_OK) == 0 ? 0 : errno;
        switch (error) {
        case EACCES:
            return readOnlyFileCause;
        case EPERM:
            return QStringLiteral("the file may not be changed (it is marked immutable)");
        case EROFS:
            return QStringLiteral("the file lies on a read-only file system");
        default:
            return QStringLiteral("the file can only be opened for reading (%1)").arg(systemError(error));
        }
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return unwritableFolderCause(folder, errno);
    return std::nullopt;
}

// Earlier migrations of the same run are committed one by one: the file is then no longer as
// it was, and the user (or whoever repairs it) needs to know how far it got.
QString migrationFailureMessage(const QString &path, const Migrations::Failure &failure)
{
    const QString head =
        QStringLiteral("The database \"%1\" could not be brought up to date: the migration \"%2\" "
                       "failed (%3).")
            .arg(path, failure.failed(), failure.cause());
    if (failure.appliedBefore().isEmpty())
        return head + QStringLiteral(" The file was left as it was.");
    QStringList quoted;
    for (const QString &name : failure.appliedBefore())
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return head +
        QStringLiteral(" The migrations applied before it stay in the file: %1.")
            .arg(quoted.join(QStringLiteral(", ")));
}

} // namespace

std::shared_ptr<Database> Database::open(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("The folder \"%1\" for the database could not be created: %2.")
                                .arg(folder, uncreatableFolderCause(folder)));
    }
    std::shared_ptr<Database> database(new Database(path));
    std::promise<std::exception_ptr> opened;
    database->post(
        [&opened, worker = database.get()] {
            try {
                worker->openOnWorker();
                opened.set_value(nullptr);
            } catch (...) {
                opened.set_value(translate(std::current_exception()));
            }
        },
        Access::write);
    try {
        if (std::exception_ptr error = opened.get_future().get())
            std::rethrow_exception(error);
    } catch (const Migrations::Failure &failure) {
        throw DatabaseError(failure.code(), migrationFailureMessage(path, failure));
    } catch (const DatabaseError &error) {
        throw DatabaseError(
            error.code(),
            QStringLiteral("The database \"%1\" could not be opened: %2. The file was left as it was.")
                .arg(path, error.message()));
    }
    PrivateFiles::restrictFile(path);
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
    if (m_checkThread.joinable())
        m_checkThread.join();
}

void Database::openOnWorker()
{
    // SQLite would create or open the file read-write wherever the process may write, as the
    // superuser may write anywhere; a folder or file its owner made read-only is left alone.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!PrivateFiles::ownerMayWrite(folder))
        throw DatabaseError(SQLITE_READONLY, unwritableFolderCause(folder, EACCES));
    if (QFileInfo::exists(m_path) && !PrivateFiles::ownerMayWrite(m_path))
        throw DatabaseError(SQLITE_READONLY, readOnlyFileCause);
    // SQLite opens the file and, when they are there, its journals, and would wait for good on a
    // FIFO in the place of any of them.
    for (const QString &file :
         {m_path, m_path + QStringLiteral("-journal"), m_path + QStringLiteral("-wal")}) {
        const QString refusal = RegularFile::refusal(file, std::numeric_limits<qint64>::max());
        if (!refusal.isEmpty()) {
            throw DatabaseError(SQLITE_CANTOPEN,
                                file == m_path ? QStringLiteral("it ") + refusal
                                               : QStringLiteral("\"%1\" %2").arg(file, refusal));
        }
    }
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
    if (const std::optional<QString> cause = unwritableCause(m_path, db->getHandle()))
        throw DatabaseError(SQLITE_READONLY, *cause);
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

namespace {

// Why a failed write ran out of room, or none when it did not. SQLite says SQLITE_FULL when
// the system took part of a page, else a write error; the system's reason is often lost by
// then, so the folder's free space and the process's file-size limit tell.
std::optional<QString> outOfSpaceReason(int code, int error, const QString &path)
{
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return systemError(error);
    if ((code & 0xff) != SQLITE_FULL && code != SQLITE_IOERR_WRITE)
        return std::nullopt;
    constexpr qint64 nearlyNothing = 1 << 20;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < nearlyNothing)
        return systemError(ENOSPC);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return systemError(EFBIG);
    if ((code & 0xff) == SQLITE_FULL)
        return systemError(ENOSPC);
    return std::nullopt;
}

} // namespace

std::exception_ptr Database::run(Access access, const std::function<void(SQLite::Database &)> &body)
{
    try {
        if (!m_db)
            throw DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
        if (access == Access::write)
            waitUntilWritable();
        SQLite::Transaction transaction(*m_db,
                                        access == Access::write ? SQLite::TransactionBehavior::IMMEDIATE
                                                                : SQLite::TransactionBehavior::DEFERRED);
        try {
            body(*m_db);
            if (access == Access::write) {
                transaction.commit();
            } else {
                try {
                    transaction.commit();
                } catch (const SQLite::Exception &) {
                    // A read that worked round a damaged page has what it read; ending the
                    // transaction repeats the damage report, yet ends it all the same.
                }
            }
        } catch (const SQLite::Exception &e) {
            // Asked before the rollback, which makes calls of its own.
            const int error = sqlite3_system_errno(m_db->getHandle());
            if (const auto reason = outOfSpaceReason(e.getExtendedErrorCode(), error, m_path)) {
                throw DatabaseError(
                    SQLITE_FULL,
                    QStringLiteral("The disk is full: the notes database \"%1\" could not be written (%2).")
                        .arg(m_path, *reason));
            }
            throw;
        }
        return nullptr;
    } catch (...) {
        return translate(std::current_exception());
    }
}

void Database::finishQueuedWrites()
{
    std::unique_lock lock(m_mutex);
    m_readsLetGo = true;
    m_writesDone.wait(lock, [this] { return m_writesToDo == 0; });
}

bool Database::readsLetGo()
{
    std::lock_guard lock(m_mutex);
    return m_readsLetGo;
}

std::exception_ptr Database::letGoReadError()
{
    return std::make_exception_ptr(
        DatabaseError(SQLITE_INTERRUPT, QStringLiteral("The notes database was closing.")));
}

void Database::post(std::function<void()> job, Access access)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(job), access});
        if (access == Access::write)
            ++m_writesToDo;
    }
    m_wake.notify_one();
}

void Database::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.run();
        if (job.access == Access::write) {
            std::lock_guard lock(m_mutex);
            --m_writesToDo;
            m_writesDone.notify_all();
        }
    }
    m_db.reset();
}

void Database::startQuickCheck()
{
    if (m_verdict)
        return;
    {
        std::lock_guard lock(m_gateMutex);
        m_writesHeld = true;
    }
    auto promise = std::make_shared<QPromise<WorkerOutcome<std::optional<QString>>>>();
    m_verdict = promise->future();
    promise->start();
    m_checkThread = std::thread([this, promise] { runQuickCheck(promise); });
}

void Database::runQuickCheck(std::shared_ptr<QPromise<WorkerOutcome<std::optional<QString>>>> promise)
{
    WorkerOutcome<std::optional<QString>> outcome;
    outcome.value.emplace();
    std::optional<DatabaseError> refusal;
    if (std::optional<QString> cause = QuickCheck::damageOf(m_path)) {
        // Writes are still held here, so the copy is of the file as it was found.
        const QuickCheck::Damage damage{*cause, QuickCheck::keepCopy(m_path)};
        const QString message = QuickCheck::message(m_path, damage);
        refusal.emplace(SQLITE_CORRUPT, message);
        outcome.value->emplace(message);
    }
    {
        std::lock_guard lock(m_gateMutex);
        m_writesHeld = false;
        m_writeRefusal = std::move(refusal);
    }
    m_gateOpened.notify_all();
    promise->addResult(std::move(outcome));
    promise->finish();
}

QCoro::Task<std::optional<QString>> Database::quickCheckVerdict()
{
    if (!m_verdict)
        co_return std::nullopt;
    if (!m_verdictTaken) {
        auto waiting = await(*m_verdict);
        std::optional<QString> verdict = co_await waiting;
        m_verdictTaken.emplace(std::move(verdict));
    }
    co_return *m_verdictTaken;
}

bool Database::writesRefused()
{
    std::lock_guard lock(m_gateMutex);
    return m_writeRefusal.has_value();
}

void Database::waitUntilWritable()
{
    std::unique_lock lock(m_gateMutex);
    m_gateOpened.wait(lock, [this] { return !m_writesHeld; });
    if (m_writeRefusal)
        throw *m_writeRefusal;
}
