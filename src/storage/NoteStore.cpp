#include "storage/NoteStore.h"

#include "model/AppPaths.h"
#include "storage/Database.h"
#include "storage/Migrations.h"
#include "storage/NoteRow.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

std::shared_ptr<Database> NoteStore::openNoteDatabase()
{
    std::shared_ptr<Database> database = Database::open(AppPaths::databaseFile());
    database->startQuickCheck();
    return database;
}

void NoteStore::registerMigrations(SQLite::Database &db)
{
    Migrations::migrate(db);
}

namespace {

// Whether the path names a file directly inside the recordings or screenshots folder, after
// following "..", and links among the folders above it (the file's own name is not followed:
// removing a link removes only the link).
bool isOwnNoteFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    for (const QString &own : {AppPaths::audioDirectory(), AppPaths::screenshotsDirectory()}) {
        const QString ownFolder = QFileInfo(own).canonicalFilePath();
        if (!ownFolder.isEmpty() && folder == ownFolder)
            return true;
    }
    return false;
}

// A row's paths come from a file that anything could have edited: only the application's own
// recordings and screenshots are ever removed.
void removeOwnFile(const QString &path)
{
    if (isOwnNoteFile(path))
        QFile::remove(path);
}

} // namespace

NoteStore::NoteStore(std::shared_ptr<Database> database, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
{
}

QCoro::Task<> NoteStore::saveNote(Note note)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto writing =
        database->write([note = std::move(note)](SQLite::Database &db) { NoteRow::save(db, note); });
    co_await writing;
    if (self) {
        auto reloading = self->reloadNotes();
        co_await reloading;
    }
}

QCoro::Task<> NoteStore::updateNote(Note note)
{
    auto saving = saveNote(std::move(note));
    co_await saving;
}

QCoro::Task<> NoteStore::deleteNote(QUuid id, bool deleteAudio)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto fetching = database->read([id](SQLite::Database &db) { return NoteRow::fetch(db, id); });
    const std::optional<Note> stored = co_await fetching;
    auto removing = database->write([id](SQLite::Database &db) { NoteRow::remove(db, id); });
    co_await removing;

    if (stored) {
        for (const QString &path : stored->screenshotPaths())
            removeOwnFile(path);
        if (deleteAudio) {
            if (stored->audioURL && stored->audioURL->isLocalFile())
                removeOwnFile(stored->audioURL->toLocalFile());
            for (const NoteSourceRecording &source : stored->sourceRecordings) {
                if (source.audioURL.isLocalFile())
                    removeOwnFile(source.audioURL.toLocalFile());
            }
        }
    }
    if (self) {
        auto reloading = self->reloadNotes();
        co_await reloading;
    }
}

QCoro::Task<bool> NoteStore::modifyNote(QUuid id, std::function<void(Note &)> change)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto writing = database->write([id, change = std::move(change)](SQLite::Database &db) {
        std::optional<Note> stored = NoteRow::fetch(db, id);
        if (!stored)
            return false;
        change(*stored);
        stored->id = id;
        NoteRow::save(db, *stored);
        return true;
    });
    const bool written = co_await writing;
    if (written && self) {
        std::optional<DatabaseError> rereadFailure;
        try {
            auto reloading = self->reloadNotes();
            co_await reloading;
        } catch (const DatabaseError &error) {
            rereadFailure = error;
        }
        if (rereadFailure)
            throw NoteWrittenNotReread(rereadFailure->code(), rereadFailure->message());
    }
    co_return written;
}

QCoro::Task<> NoteStore::reloadNotes()
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto reading = database->read([](SQLite::Database &db) { return NoteRow::fetchAll(db); });
    QList<Note> notes = co_await reading;
    if (!self)
        co_return;
    self->m_notes = std::move(notes);
    Q_EMIT self->notesChanged();
}
