#pragma once

#include <QFile>
#include <QString>

#include <SQLiteCpp/Database.h>

// The application's database file opened by a test beside the application's own connection,
// which may be reading it (the check it runs as it opens, a reload): a write waits for that
// read to end rather than fail as "database is locked".
inline SQLite::Database openDatabaseFile(const QString &path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(30000);
    return db;
}
