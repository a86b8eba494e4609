#pragma once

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

    template<typename R>
    struct Outcome
    {
        using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        std::optional<Stored> value;
        std::exception_ptr error;
    };

    explicit Database(const QString &path);

    template<typename F>
    QFuture<Outcome<ResultOf<F>>> submit(F fn, Access access)
    {
        using R = ResultOf<F>;
        auto promise = std::make_shared<QPromise<Outcome<R>>>();
        QFuture<Outcome<R>> future = promise->future();
        promise->start();
        post([this, promise, fn = std::move(fn), access]() mutable {
            Outcome<R> outcome;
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
        });
        return future;
    }

    template<typename R>
    static R unwrap(Outcome<R> outcome)
    {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*outcome.value);
    }

    // Resumes the awaiting coroutine on its own thread when the future finishes. A named
    // awaiter rather than QCoro's temporary one: GCC 12 may destroy temporaries of a co_await
    // expression twice.
    template<typename R>
    class FutureAwaiter
    {
    public:
        explicit FutureAwaiter(QFuture<Outcome<R>> future)
            : m_future(std::move(future))
        {
        }
        bool await_ready() const { return m_future.isFinished(); }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            auto *watcher = new QFutureWatcher<Outcome<R>>();
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting]() {
                watcher->deleteLater();
                awaiting.resume();
            });
            watcher->setFuture(m_future);
        }
        Outcome<R> await_resume() { return m_future.takeResult(); }

    private:
        QFuture<Outcome<R>> m_future;
    };

    template<typename R>
    static QCoro::Task<R> await(QFuture<Outcome<R>> future)
    {
        FutureAwaiter<R> awaiter(std::move(future));
        Outcome<R> outcome = co_await awaiter;
        if constexpr (std::is_void_v<R>) {
            unwrap(std::move(outcome));
            co_return;
        } else {
            co_return unwrap(std::move(outcome));
        }
    }

    template<typename R>
    static R wait(QFuture<Outcome<R>> future)
    {
        future.waitForFinished();
        return unwrap(future.takeResult());
    }

    // Runs body on the connection in the given kind of transaction; returns the failure,
    // translated into a DatabaseError, or null.
    std::exception_ptr run(Access access, const std::function<void(SQLite::Database &)> &body);
    void post(std::function<void()> job);
    void openOnWorker();
    void workerLoop();

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db; // touched only by the worker thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
