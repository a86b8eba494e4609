#include "storage/NoteStore.h"

#include "model/AppPaths.h"
#include "storage/Database.h"
#include "storage/Migrations.h"
#include "storage/NoteRow.h"

#include <QFile>
#include <QPointer>

std::shared_ptr<Database> NoteStore::openNoteDatabase()
{
    return Database::open(AppPaths::databaseFile());
}

void NoteStore::registerMigrations(SQLite::Database &db)
{
    Migrations::migrate(db);
}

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
            QFile::remove(path);
        if (deleteAudio) {
            if (stored->audioURL && stored->audioURL->isLocalFile())
                QFile::remove(stored->audioURL->toLocalFile());
            for (const NoteSourceRecording &source : stored->sourceRecordings) {
                if (source.audioURL.isLocalFile())
                    QFile::remove(source.audioURL.toLocalFile());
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
        auto reloading = self->reloadNotes();
        co_await reloading;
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
