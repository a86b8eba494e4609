#pragma once

#include "model/Note.h"
#include "storage/DatabaseError.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class Database;

namespace SQLite {
class Database;
}

// The one place where notes are written and read. Keeps every note in memory, newest first;
// every write is followed by a full re-read that replaces the list.
//
// Errors: every operation throws DatabaseError out of the awaited task when the database
// fails; the list then keeps its previous value. Nothing is retried or logged here.
// The note was written; only reading the notes again failed.
class NoteWrittenNotReread : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

class NoteStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Note> notes READ notes NOTIFY notesChanged)

public:
    // Opens and migrates the database file of the user's data folder and starts its quick
    // check in the background (Database::quickCheckVerdict); throws DatabaseError naming the
    // file. Called once at start-up; the connection is shared with TemplateStore.
    static std::shared_ptr<Database> openNoteDatabase();
    // Runs the missing migrations on a connection (Database::open does this itself).
    static void registerMigrations(SQLite::Database &db);

    explicit NoteStore(std::shared_ptr<Database> database, QObject *parent = nullptr);

    QList<Note> notes() const { return m_notes; }
    std::shared_ptr<Database> database() const { return m_database; }

    // Update-or-insert, then re-read. updateNote is the same operation under the name the
    // later edits use.
    QCoro::Task<> saveNote(Note note);
    QCoro::Task<> updateNote(Note note);
    // Deletes the row, then the note's screenshot files and, with deleteAudio, its audio
    // file and its source recordings' audio files (file URLs inside the application's
    // recordings and screenshots folders only; removal errors are ignored); then re-reads. The row goes
    // first, so a failed delete leaves the note whole.
    QCoro::Task<> deleteNote(QUuid id, bool deleteAudio);
    QCoro::Task<> reloadNotes();
    // Applies `change` to the note as stored now, in one write transaction, then re-reads:
    // an edit made from a note read earlier keeps what others wrote since. `change` runs on
    // the database thread and must only touch the note it is given. Returns false, writing
    // nothing, when no note has that id. When the write succeeds but the re-read fails, it
    // throws NoteWrittenNotReread, so a caller can tell a lost edit from a stale list.
    QCoro::Task<bool> modifyNote(QUuid id, std::function<void(Note &)> change);

Q_SIGNALS:
    void notesChanged();

private:
    std::shared_ptr<Database> m_database;
    QList<Note> m_notes;
};
