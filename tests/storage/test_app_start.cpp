/*
 * Starts the built application as a child process. HOME and the XDG folders point into a fresh
 * temporary directory, and the display is offscreen. The test waits until the database holds ten
 * template rows, stops the process, and checks that every migration is recorded as applied.
 */
#include "Sanitizers.h"

#include "storage/Migrations.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

int templateCount(const QString &path)
{
    // A failure to open or query, such as a missing file or template table, gives -1, so the wait
    // keeps polling.
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, 5000);
        SQLite::Statement count(db, "SELECT COUNT(*) FROM template");
        count.executeStep();
        return count.getColumn(0).getInt();
    } catch (const std::exception &) {
        return -1;
    }
}

} // namespace

// Started with an empty home, the application makes its database with every migration and
// the ten built-in templates.
TEST(AppStart, CreatesTheDatabaseInAnEmptyHome)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QString::fromUtf8(VELLICOT_BINARY_DIR "/src/app/vellicot"), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const QString database = home.filePath(QStringLiteral(".local/share/Vellicot/vellicot.sqlite"));
    const bool seeded =
        QTest::qWaitFor([&] { return templateCount(database) == 10; }, testsupport::timeLimit(20000));
    // The process is stopped before the assertion, so a failed wait still ends it, and its
    // standard error becomes the failure message.
    app.terminate();
    app.waitForFinished(10000);
    ASSERT_TRUE(seeded) << app.readAllStandardError().toStdString();

    SQLite::Database db(database.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(Migrations::applied(db), Migrations::names());
}
