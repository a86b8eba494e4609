#pragma once

#include "DatabaseFile.h"
#include "services/speech/FakeSpeechEngine.h"
#include "storage/StorageFixture.h"
#include "WaitUntil.h"

#include "app/Appearance.h"
#include "app/AppState.h"
#include "app/QtScheduler.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeEventSounds.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeKeystrokeSender.h"
#include "platform/fake/FakePermissionsBackend.h"
#include "platform/fake/FakeScreenCaptureTool.h"
#include "platform/fake/FakeScreenInfo.h"
#include "storage/NoteStore.h"
#include "storage/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// An AppState on the platform fakes over a real database file of its own, with notes stored
// through the real note store, and pictures of views written to build/shots.
class ViewsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        engine = std::make_shared<FakeSpeechEngine>();
        AppPlatform platform;
        platform.audioInput = &audio;
        platform.permissions = &permissions;
        platform.frontmost = &frontmost;
        platform.clipboard = &clipboard;
        platform.keystrokes = &keystrokes;
        platform.sounds = &sounds;
        platform.screenCapture = &screenCapture;
        platform.keyGrabber = &grabber;
        platform.keyMonitor = &monitor;
        platform.screens = &screens;
        platform.clock = &clock;
        platform.scheduler = &scheduler;
        platform.settings = settings.get();
        platform.profile = profile.get();
        platform.speechEngine = engine;
        platform.databasePath = dir.filePath(QStringLiteral("vellicot.sqlite"));
        app = std::make_unique<AppState>(platform);
        setAppearance(QStringLiteral("light"));
    }

    void TearDown() override
    {
        setAppearance(QStringLiteral("system"));
        app.reset();
    }

    NoteStore &store() { return *app->noteStore(); }

    // Saves the note through the store (which re-reads the list) and returns it.
    Note save(Note note)
    {
        runTask(store().saveNote(note));
        return note;
    }

    static Note note(const QString &text, const QDateTime &createdAt,
                     NoteCategory category = NoteCategory::idea)
    {
        Note result;
        result.id = QUuid::createUuid();
        result.createdAt = createdAt;
        result.durationSeconds = 42;
        result.transcriptRaw = text;
        result.transcriptClean = text;
        result.category = category;
        return result;
    }

    // A note created `minutesAgo` before the fake clock's time.
    Note saveText(const QString &text, int minutesAgo = 0, NoteCategory category = NoteCategory::idea)
    {
        return save(note(text, clock.now().addSecs(-60 * qint64(minutesAgo)), category));
    }

    SQLite::Database openDatabaseFile()
    {
        return ::openDatabaseFile(dir.filePath(QStringLiteral("vellicot.sqlite")));
    }

    // Rows "note 1" to "note <count>" written straight into the database file, as an earlier
    // run left them, with "Heron" in every 97th cleaned transcript; the store sees them at its
    // next read.
    void writeNotes(int count)
    {
        if (count <= 0)
            return;
        SQLite::Database raw = openDatabaseFile();
        raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(count) +
                 ") INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
                 "SELECT printf('%08d-0000-4000-8000-000000000000', i), i, "
                 "'note ' || i, "
                 "CASE WHEN i % 97 = 0 THEN 'a grey Heron ' || i ELSE 'note ' || i END FROM n");
    }

    // Copies of a stored note under new identifiers, written straight into the database file
    // (saving each through the store would re-read the growing list every time); the store
    // sees them at its next read.
    void copyStoredNote(const QUuid &id, int copies)
    {
        SQLite::Database db = openDatabaseFile();
        QStringList columns;
        SQLite::Statement info(db, "PRAGMA table_info(note)");
        while (info.executeStep())
            columns.append(QString::fromStdString(info.getColumn(1).getString()));
        QStringList values = columns;
        values[columns.indexOf(QStringLiteral("id"))] =
            QStringLiteral("printf('%08X-0000-4000-8000-%012X', i, i)");
        const QString sql =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           "%1) INSERT INTO note (%2) SELECT %3 FROM note, n WHERE note.id = '%4'")
                .arg(copies)
                .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                     id.toString(QUuid::WithoutBraces).toUpper());
        db.exec(sql.toStdString());
    }

    // A small file at `name` (relative to the test's folder, or absolute).
    QString touchFile(const QString &name)
    {
        const QString path = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }

    // "appAppearance" in the settings the colour helpers read.
    static void setAppearance(const QString &choice)
    {
        Settings::shared().setValue(Appearance::appearanceKey, choice);
    }

    static void shot(QWidget &widget, const QString &name)
    {
        const QString folder = QStringLiteral(VELLICOT_BINARY_DIR "/shots");
        QDir().mkpath(folder);
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QTemporaryDir dir;
    FakeAudioInput audio;
    FakePermissionsBackend permissions;
    FakeFrontmostApplication frontmost;
    FakeClipboard clipboard;
    FakeKeystrokeSender keystrokes;
    FakeEventSounds sounds;
    FakeScreenCaptureTool screenCapture;
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeScreenInfo screens;
    FakeClock clock;
    QtScheduler scheduler;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    std::shared_ptr<FakeSpeechEngine> engine;
    std::unique_ptr<AppState> app;
};
