#pragma once

#include "model/Note.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <qcoro/qcorotask.h>

// Runs a task to its end in a nested event loop and returns its result or rethrows its
// failure. (QCoro::waitFor never returns when the task throws.)
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs the task and returns the DatabaseError it threw, or none.
template<typename T>
std::optional<DatabaseError> failureOf(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const DatabaseError &error) {
        return error;
    }
    return std::nullopt;
}

// A fresh folder per test, with the database file inside it.
class StorageFixture : public ::testing::Test
{
public:
    QString databasePath() const { return m_dir.filePath(QStringLiteral("Vellicot/vellicot.sqlite")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    std::shared_ptr<Database> openDatabase() { return Database::open(databasePath()); }

    // A second, plain connection to the same file, as another program would have.
    SQLite::Database rawConnection() const
    {
        return SQLite::Database(databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }

    QString touch(const QString &name) const
    {
        QFile file(filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    }

    // A file in one of the application's own folders (AppPaths), which this binary's
    // private data home holds.
    static QString touchOwn(const QString &folder, const QString &name)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    }

    static Note makeNote(const QString &text, qint64 createdAtSeconds)
    {
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime::fromSecsSinceEpoch(createdAtSeconds, Qt::UTC);
        note.durationSeconds = 7;
        note.transcriptRaw = text;
        note.transcriptClean = text;
        return note;
    }

    template<typename T>
    static T await(QCoro::Task<T> &&task)
    {
        return runTask(std::move(task));
    }

    QTemporaryDir m_dir;
};
