#pragma once

#include <QString>

// One process at a time keeps the notes of a data folder: two copies writing one database
// (two logins of one user, a copy started on a session bus of its own, where the bus name
// guard cannot see the other) would undo each other's changes. The lock is an flock on the
// data folder itself, held for the whole run and released by the kernel however the process
// ends, so a crash never leaves a stale lock behind. Nothing done to the files in the folder
// (a lock file deleted, replaced, left unreadable by a run as root) lets a second copy in.
//
// Beside it the holder keeps a note of its process id, "vellicot.lock", for the message a
// later start shows. The note is always a file of the holder's own, written whole and renamed
// into place: whatever stood there before (a hard link to another file, a file it cannot
// open) is replaced, never written into. The holder also flocks its note, and a start finds a
// note flocked by another process held: an earlier build of Vellicot locked only that file.
class DataFolderLock
{
public:
    // lockFile: the holder's note; the folder that holds it is the one locked.
    explicit DataFolderLock(QString lockFile);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock. False when another process holds it, when the folder cannot be opened
    // to be locked, or when something else stands in the note's place: refusalMessage() says
    // what and what the user can do. A folder that cannot be made (read-only, no space) is no
    // reason to refuse: then there is nothing to lock, and opening the database explains what
    // is wrong. Neither is a file system without locks: there is nothing to coordinate with.
    bool acquire();
    QString refusalMessage() const { return m_refusalMessage; }

private:
    // Opens and flocks the folder; false, with the message, when that is refused.
    bool lockFolder(const QString &folder);
    // False, with the message, when something else (a FIFO, a folder, a symbolic link)
    // stands in the note's place, or when an earlier build holds the note.
    bool noteMayBeReplaced();
    // Writes this process's id into a new file and renames it over the note. Best effort: a
    // holder without a note only leaves a later start's message without a process id.
    void noteHolder();
    void refuseAsHeld();
    // " (process 1234)" as the holder noted it, while that process runs Vellicot; empty when it
    // did not, or when the number is of a process that ended or of another program.
    QString holderDescription() const;
    QString noteName() const;

    QString m_lockFile;
    int m_folderFd = -1;
    int m_noteFd = -1;
    QString m_refusalMessage;
};
