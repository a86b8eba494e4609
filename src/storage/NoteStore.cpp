#include "storage/NoteStore.h"

#include "storage/Database.h"
#include "storage/Migrations.h"
#include "storage/NoteRow.h"
#include "storage/StoragePaths.h"

#include <QFile>
#include <QPointer>

std::shared_ptr<Database> NoteStore::openNoteDatabase()
{
    std::shared_ptr<Database> database = Database::open(StoragePaths::databaseFile());
    database->startQuickCheck();
    return database;
}

void NoteStore::registerMigrations(SQLite::Database &db)
{
    Migrations::migrate(db);
}

namespace {

// A row's paths come from a file that anything could have edited: only the application's own
// recordings and screenshots are ever removed.
void removeOwnFile(const QString &path)
{
    if (StoragePaths::isOwnNoteFile(path))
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
    // Temporaries are kept out of co_await expressions: GCC 12 can destroy them twice.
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
