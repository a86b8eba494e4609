#pragma once

#include "model/Note.h"
#include "storage/DatabaseError.h"
#include "storage/NoteParts.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class Database;

namespace SQLite {
class Database;
}

// The one place where notes are written and read. Keeps every note in memory, newest first;
// every write is followed by a full re-read that replaces the list. A write the user waits on
// (an edit's) can be shown in the list from the moment it is handed over: whatever shows the
// note from the list then shows it as it will be, not one view alone.
//
// Errors: every operation throws DatabaseError out of the awaited task when the database
// fails; the list then keeps its previous value. Nothing is retried or logged here.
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

    // The list itself: walking it, even as the temporary of a range-for, copies no note. It
    // holds the writes shown at once that are still on their way.
    const QList<Note> &notes() const { return m_notes; }
    // Whether a read of the notes has succeeded: until then an empty list says nothing about
    // the library, which may still be on its way from the file.
    bool hasLoaded() const { return m_loaded; }
    std::shared_ptr<Database> database() const { return m_database; }
    // What the user must know about the last read of the notes, naming the file: that it
    // failed (the list kept what it had), or how many rows could not be read and are left out
    // (left in the file as they are). Empty when every note was read.
    QString loadProblem() const { return m_loadProblem; }
    // Rows the last successful read could not make into notes.
    int unreadableNotes() const { return m_unreadable; }
    // The background check's finding when the file is damaged, completed by what is true of
    // the notes: whether they could be read (the first read is made here when none was).
    // None when the file is sound.
    QCoro::Task<std::optional<QString>> damageWarning();

    // Update-or-insert, then re-read. updateNote is the same operation under the name the
    // later edits use. Once a write is committed it has succeeded: when the re-read after it
    // fails, the list is patched with the change instead and the failure is only published
    // as loadProblem (the same for deleteNote and modifyNote).
    QCoro::Task<> saveNote(Note note);
    QCoro::Task<> updateNote(Note note);
    // Deletes the row, then the note's screenshot files and, with deleteAudio, its audio
    // file and its source recordings' audio files (file URLs inside the application's
    // recordings and screenshots folders only; removal errors are ignored); then re-reads. The row goes
    // first, so a failed delete leaves the note whole.
    QCoro::Task<> deleteNote(QUuid id, bool deleteAudio);
    // Stores a combined note and deletes the notes it was made of in one write transaction, so
    // the file holds either the sources or the combined note whenever the program ends. Then
    // removes the sources' screenshot files that no stored note points at (as deleteNote does;
    // their audio stays, for the combined note's source recordings point at it), also when the
    // program ends right after the write, and re-reads once. A failed write changes nothing,
    // files included.
    QCoro::Task<> saveCombinedNote(Note combined, QList<QUuid> sourceIDs);
    // A failed read is raised, and also published as loadProblem.
    QCoro::Task<> reloadNotes();
    // Applies `change` to the note as stored now, in one write transaction, then re-reads:
    // an edit made from a note read earlier keeps what others wrote since. `change` runs on
    // the database thread and must only touch the note it is given. Returns false, writing
    // nothing, when no note has that id. A re-read that fails after the write does not fail
    // the write: the written note is placed in the list and the failure published as loadProblem.
    QCoro::Task<bool> modifyNote(QUuid id, std::function<void(Note &)> change);

    // A write of modifyNote that says more of itself.
    struct NoteWrite
    {
        // What it does to the note as stored then, given who set each of its parts last.
        std::function<void(Note &, const NotePartWriters &)> change;
        // The parts it sets even where their value stays (a category picked again); a part whose
        // value it changes is set as well.
        NoteParts sets;
        // An open edit's number (newWriter) when the edit writes its own parts, so that a
        // put-back finds them; 0 for every other write.
        quint64 writer = 0;
        // In the list from now until the list read after it is in, or until it fails.
        bool shownAtOnce = false;
    };
    QCoro::Task<bool> modifyNote(QUuid id, NoteWrite write);
    // A number of its own for an edit's writes, never 0.
    static quint64 newWriter();
    // A write that puts back each part of the note that `writer` set last, as `original` holds
    // it: a part set by another write since stays as that write left it.
    static NoteWrite putBack(quint64 writer, Note original, bool shownAtOnce);
    // Whether writes shown at once are still on their way to the note.
    bool hasWritesOnTheWay(const QUuid &id) const;
    // The notes with these ids as stored once every write asked for before has run (an edit
    // being kept), in the order of the ids; those no longer stored are left out. Changes
    // nothing, not even the list.
    QCoro::Task<QList<Note>> storedNotes(QList<QUuid> ids);

    // A file of ours made for a note that may never have been stored (a combined note's copy
    // of a screenshot, left by a program that ended before the note was written).
    struct NoteFile
    {
        QString path;
        QUuid noteID;
    };
    // Removes each file `list` gives that no stored note points at: its note is not stored and
    // no note's screenshots name it. `list` runs on the database thread, after every read and
    // write asked for before and before any asked for later. Returns how many went.
    QCoro::Task<int> removeFilesNoNotePointsTo(std::function<QList<NoteFile>()> list);

Q_SIGNALS:
    void notesChanged();
    // loadProblem changed (to a new text or to none); a read that finds what the last one
    // found does not emit it again.
    void loadProblemChanged();

private:
    // A write from when it is handed over until the list read after it is in.
    struct WriteOnTheWay
    {
        quint64 number = 0;
        QUuid id;
        NoteWrite write;
        // The first list read that holds it, 0 until it has landed; who set what once it landed.
        quint64 readFrom = 0;
        std::optional<NotePartWriters> writers;
    };

    QCoro::Task<> rereadAfterWrite(std::function<void(QList<Note> &)> patch);
    void setLoadProblem(const QString &problem);
    // The read list with the shown writes on their way; says so when it changed.
    void showWrites();
    // Lets go of the writes the list read `ticket` holds (all landed ones when none is given).
    void dropReadWrites(std::optional<quint64> ticket);
    void dropWrite(quint64 number);
    void sayWritesShown();

    std::shared_ptr<Database> m_database;
    QList<Note> m_read;                    // as last read
    QList<Note> m_notes;                   // as shown
    QList<WriteOnTheWay> m_writesOnTheWay; // in the order they were handed over
    quint64 m_writesHanded = 0;
    bool m_writesShownToSay = false;
    // Who set each part last, as the writes read back left it; and as the writes the database
    // worker has run left it, touched by that worker alone.
    QHash<QUuid, NotePartWriters> m_partWriters;
    std::shared_ptr<QHash<QUuid, NotePartWriters>> m_workerPartWriters;
    QString m_loadProblem;
    int m_unreadable = 0;
    bool m_readFinished = false;
    // Reads of the list run in the order asked, but a read already over when awaited goes on at
    // once, ahead of an older one whose result still waits in the event queue: the older result
    // is dropped rather than shown over the newer one.
    quint64 m_listReadsAsked = 0;
    quint64 m_listReadShown = 0;
    bool m_loaded = false;
    bool m_readFailed = false;
};
