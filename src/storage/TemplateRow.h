#pragma once

#include "model/Template.h"

#include <QList>
#include <QUuid>

namespace SQLite {
class Database;
}

// The row form of a template in the "template" table and the queries on it. Runs on the
// database thread. A row whose id is no UUID text throws DatabaseError SQLITE_ERROR
// "Invalid template UUID"; a row whose other required columns cannot be converted throws
// as well, so a reload never silently drops a template.
namespace TemplateRow {

// Every template, by sortOrder then name.
QList<Template> fetchAll(SQLite::Database &db);
// Insert, or overwrite every column but id of the row with the same id.
void upsert(SQLite::Database &db, const Template &t);
void remove(SQLite::Database &db, const QUuid &id);
// Inserts each built-in whose id has no row yet; rows that exist are left alone.
void seedBuiltInTemplates(SQLite::Database &db);
// Restores the factory name, body, slot order, style and sort order of each built-in row
// (isBuiltIn = 1) that differs from them and stamps its updatedAt; rows already at the
// factory values are not written. Triggers, pattern and enabled flag are the user's.
void refreshBuiltInTemplates(SQLite::Database &db);
// Whether seeding or refreshing would change anything: a built-in is missing or a built-in
// row differs from its factory fields. Lets a healthy file go unwritten at start.
bool builtInTemplatesNeedWriting(SQLite::Database &db);

} // namespace TemplateRow
