#pragma once

#include "model/WorkerOutcome.h"
#include "storage/DatabaseError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

namespace SQLite {
class Database;
}

// The one connection to the note database. A worker thread owns it and runs the work handed
// to it one piece at a time, in the order it arrives; the stores await the result on the main
// thread. A failure comes back as a DatabaseError thrown out of the awaited task.
class Database
{
public:
    // Opens the file (creating its folder and the file when missing), checks it and runs the
    // missing migrations. A file that is no SQLite database, is damaged or records migrations
    // this build does not know is left unchanged. Throws DatabaseError naming the file.
    static std::shared_ptr<Database> open(const QString &path);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return m_path; }

    // Starts SQLite's quick check of the file on a thread of its own, so the first window does
    // not wait for it. Until it ends, writes wait (reads go on); when the file is damaged it is
    // copied aside first (once: a copy made at an earlier start is kept) and every later write
    // is refused with the reason. Call once, before anything is written.
    void startQuickCheck();
    // The quick check's outcome: none when the file is sound (or no check was started), else
    // the text to show the user, naming the file and the kept copy. Await it once; later calls
    // yield the same answer.
    QCoro::Task<std::optional<QString>> quickCheckVerdict();
    // Whether writes are refused because the file is damaged.
    bool writesRefused();
    // Blocks until the writes handed over so far are done: writes asked for as the program
    // ends, whose tasks wait for an event loop that no longer turns. Reads not begun by then are
    // let go, failing, and so are those asked for later: nobody is left to show what they read,
    // and a read of a long note would hold the end of the program for seconds.
    void finishQueuedWrites();
    // Whether the end has begun: reads not begun are let go from then on.
    bool readsLetGo();

    template<typename F>
    using ResultOf = std::invoke_result_t<F, SQLite::Database &>;

    // fn(SQLite::Database &) runs on the worker thread inside a read transaction.
    template<typename F>
    QCoro::Task<ResultOf<F>> read(F fn)
    {
        return await(submit(std::move(fn), Access::read));
    }

    // fn runs inside a write transaction, committed when fn returns.
    template<typename F>
    QCoro::Task<ResultOf<F>> write(F fn)
    {
        return await(submit(std::move(fn), Access::write));
    }

    // The same, blocking the caller; for start-up work.
    template<typename F>
    ResultOf<F> writeBlocking(F fn)
    {
        return wait(submit(std::move(fn), Access::write));
    }

    template<typename F>
    ResultOf<F> readBlocking(F fn)
    {
        return wait(submit(std::move(fn), Access::read));
    }

private:
    enum class Access { read, write };

    explicit Database(const QString &path);

    template<typename F>
    QFuture<WorkerOutcome<ResultOf<F>>> submit(F fn, Access access)
    {
        using R = ResultOf<F>;
        auto promise = std::make_shared<QPromise<WorkerOutcome<R>>>();
        QFuture<WorkerOutcome<R>> future = promise->future();
        promise->start();
        post(
            [this, promise, fn = std::move(fn), access]() mutable {
                WorkerOutcome<R> outcome;
                if (access == Access::read && readsLetGo()) {
                    outcome.error = letGoReadError();
                    promise->addResult(std::move(outcome));
                    promise->finish();
                    return;
                }
                try {
                    outcome.error = run(access, [&](SQLite::Database &db) {
                        if constexpr (std::is_void_v<R>) {
                            fn(db);
                            outcome.value.emplace();
                        } else {
                            outcome.value.emplace(fn(db));
                        }
                    });
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                promise->addResult(std::move(outcome));
                promise->finish();
            },
            access);
        return future;
    }

    // Resumes the awaiting coroutine on its own thread when the future finishes; a named
    // awaiter, as every co_await of the tree (README, Coroutines).
    template<typename R>
    class FutureAwaiter
    {
    public:
        explicit FutureAwaiter(QFuture<WorkerOutcome<R>> future)
            : m_future(std::move(future))
        {
        }
        bool await_ready() const { return m_future.isFinished(); }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            auto *watcher = new QFutureWatcher<WorkerOutcome<R>>();
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting]() {
                watcher->deleteLater();
                awaiting.resume();
            });
            watcher->setFuture(m_future);
        }
        WorkerOutcome<R> await_resume() { return m_future.takeResult(); }

    private:
        QFuture<WorkerOutcome<R>> m_future;
    };

    template<typename R>
    static QCoro::Task<R> await(QFuture<WorkerOutcome<R>> future)
    {
        FutureAwaiter<R> awaiter(std::move(future));
        WorkerOutcome<R> outcome = co_await awaiter;
        if constexpr (std::is_void_v<R>) {
            outcome.take();
            co_return;
        } else {
            co_return outcome.take();
        }
    }

    template<typename R>
    static R wait(QFuture<WorkerOutcome<R>> future)
    {
        future.waitForFinished();
        return future.takeResult().take();
    }

    // Runs body on the connection in the given kind of transaction; returns the failure,
    // translated into a DatabaseError, or null.
    std::exception_ptr run(Access access, const std::function<void(SQLite::Database &)> &body);
    // Blocks the worker while the quick check runs; throws the refusal once it found damage.
    void waitUntilWritable();
    void runQuickCheck(std::shared_ptr<QPromise<WorkerOutcome<std::optional<QString>>>> promise);
    void post(std::function<void()> job, Access access);
    static std::exception_ptr letGoReadError();
    void openOnWorker();
    void workerLoop();

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db; // touched only by the worker thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Job
    {
        std::function<void()> run;
        Access access = Access::read;
    };
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_writesToDo = 0;
    bool m_readsLetGo = false;
    std::condition_variable m_writesDone;
    std::thread m_thread;

    std::mutex m_gateMutex;
    std::condition_variable m_gateOpened;
    bool m_writesHeld = false;
    std::optional<DatabaseError> m_writeRefusal;
    std::thread m_checkThread;
    std::optional<QFuture<WorkerOutcome<std::optional<QString>>>> m_verdict;
    std::optional<std::optional<QString>> m_verdictTaken; // main thread only
};
