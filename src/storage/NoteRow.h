#pragma once

#include "model/Note.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace SQLite {
class Database;
}

// The row form of a note in the "note" table and the queries on it. Runs on the database
// thread. A row that cannot be made into a note at all (an id that is no UUID, a missing or
// non-convertible value in a required column, a row that a file cut short left half there;
// possible only in a damaged file or one edited from outside) throws DatabaseError naming the
// row when it is fetched alone; a full read leaves it out.
namespace NoteRow {

// The columns the encoder writes, in order; the legacy "screenshotPath" is never written.
const QList<const char *> &encodedColumns();

// Updates the row with the note's id, or inserts one when there is none.
void save(SQLite::Database &db, const Note &note);
std::optional<Note> fetch(SQLite::Database &db, const QUuid &id);
// Every note, newest first by createdAt (equal times in no defined order). A row that cannot
// be made into a note, or that a damaged page hides, is left out and counted in *unreadable;
// the rows are never changed.
QList<Note> fetchAll(SQLite::Database &db, int *unreadable = nullptr);
void remove(SQLite::Database &db, const QUuid &id);
// Whether a stored note has this id, or names a file called `fileName` among its screenshots
// (the name anywhere in the stored paths or URLs: a doubt keeps the file).
bool pointsAt(SQLite::Database &db, const QUuid &noteID, const QString &fileName);

} // namespace NoteRow
