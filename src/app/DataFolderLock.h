#pragma once

#include <QString>

// One process at a time keeps the notes of a data folder: two copies writing one database
// (two logins of one user, a copy started on a session bus of its own, where the bus name
// guard cannot see the other) would undo each other's changes. The lock is an flock on a
// file next to the database, held for the whole run and released by the kernel however the
// process ends, so a crash never leaves a stale lock behind.
class DataFolderLock
{
public:
    explicit DataFolderLock(QString lockFile);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock. False when another process holds it or something else stands in the
    // lock file's place: refusalMessage() says what and what the user can do. A folder or file
    // that cannot be made (read-only, no space) is no reason to refuse: then there is nothing
    // to lock, and opening the database explains what is wrong.
    bool acquire();
    QString refusalMessage() const { return m_refusalMessage; }

private:
    // When the lock file cannot be opened as one: false, with the message, when something else
    // (a FIFO, a folder, a symbolic link) stands in its place; true when nothing does, as there
    // is nothing to lock.
    bool nothingElseInItsPlace();
    // " (process 1234)" as the holder noted it; empty when it did not.
    QString holderDescription() const;

    QString m_lockFile;
    int m_fd = -1;
    QString m_refusalMessage;
};
