#pragma once

#include <QString>

#include <stdexcept>

// A failure of the note database. Every store operation reports its failure by throwing
// this out of the awaited task (or out of the blocking call); nothing is retried or logged.
class DatabaseError : public std::runtime_error
{
public:
    // code is SQLite's primary result code (SQLITE_ERROR, SQLITE_CORRUPT, SQLITE_NOTADB...).
    DatabaseError(int code, const QString &message);

    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};
