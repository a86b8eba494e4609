/*
 * Converts templates between their C++ form and rows of the template table, and runs the queries
 * on that table. Lists are stored as compact JSON arrays of strings, booleans as 0 or 1, and times
 * as Unix seconds; decode reads these back and throws DatabaseError on a bad id or an
 * unconvertible required column. Built-ins are kept in step in two passes that share one NULL-safe
 * comparison of the factory fields: seeding inserts what is missing, refreshing rewrites what
 * differs, and builtInTemplatesNeedWriting asks both questions without writing.
 */
#include "storage/TemplateRow.h"

#include "model/StoredForms.h"
#include "storage/DatabaseError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace {

std::string jsonList(const QStringList &list)
{
    return StoredForms::compactJson(QJsonArray::fromStringList(list)).toStdString();
}

// Reads a JSON array of strings; anything else yields an empty list, so a stored value such as
// ["a", 1] comes back as no entries at all rather than as ["a"].
QStringList decodeList(const SQLite::Column &column)
{
    if (!column.isText())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(column.getString()));
    if (!document.isArray())
        return {};
    QStringList list;
    for (const QJsonValue &item : document.array()) {
        if (!item.isString())
            return {};
        list.append(item.toString());
    }
    return list;
}

QString text(const SQLite::Column &column)
{
    return QString::fromStdString(column.getString());
}

[[noreturn]] void invalidRow(const QString &id, const char *column)
{
    throw DatabaseError(
        SQLITE_ERROR,
        QStringLiteral("Invalid template row \"%1\": column %2").arg(id, QLatin1StringView(column)));
}

// Builds a Template from the current row, reading columns by name. The id must parse as a UUID;
// name, body and the number columns must hold the right storage class, while the list, style and
// pattern columns fall back to empty, clean and unset.
Template decode(SQLite::Statement &row)
{
    Template t;
    const SQLite::Column idColumn = row.getColumn("id");
    const auto id = idColumn.isText() ? StoredForms::parseUuid(text(idColumn)) : std::nullopt;
    if (!id)
        throw DatabaseError(SQLITE_ERROR, QStringLiteral("Invalid template UUID"));
    t.id = *id;
    // Kept as text only for the error messages below.
    const QString idText = text(idColumn);
    auto requireText = [&](const char *name) {
        const SQLite::Column column = row.getColumn(name);
        if (!column.isText())
            invalidRow(idText, name);
        return text(column);
    };
    // Accepts integers and reals alike, since getInt64 and getDouble convert between them; text or
    // NULL throws.
    auto requireNumber = [&](const char *name) {
        const SQLite::Column column = row.getColumn(name);
        if (!column.isInteger() && !column.isFloat())
            invalidRow(idText, name);
        return column;
    };
    t.name = requireText("name");
    t.body = requireText("body");
    t.slotOrder = decodeList(row.getColumn("slotOrder"));
    t.cleanupStyle =
        fromRawValue<CleanupStyle>(text(row.getColumn("cleanupStyle"))).value_or(CleanupStyle::clean);
    t.triggerBundleIDs = decodeList(row.getColumn("triggerBundleIDs"));
    const SQLite::Column pattern = row.getColumn("triggerWindowTitlePattern");
    if (pattern.isText())
        t.triggerWindowTitlePattern = text(pattern);
    t.isBuiltIn = requireNumber("isBuiltIn").getInt64() != 0;
    t.isEnabled = requireNumber("isEnabled").getInt64() != 0;
    t.sortOrder = requireNumber("sortOrder").getInt64();
    t.createdAt = StoredForms::fromUnixSeconds(requireNumber("createdAt").getDouble());
    t.updatedAt = StoredForms::fromUnixSeconds(requireNumber("updatedAt").getDouble());
    return t;
}

// Binds in the column order of insertSql; a missing window-title pattern is bound as NULL, not as
// empty text.
void bindAll(SQLite::Statement &statement, const Template &t)
{
    statement.bind(1, StoredForms::uuidText(t.id).toStdString());
    statement.bind(2, t.name.toStdString());
    statement.bind(3, t.body.toStdString());
    statement.bind(4, jsonList(t.slotOrder));
    statement.bind(5, rawValue(t.cleanupStyle).toStdString());
    statement.bind(6, jsonList(t.triggerBundleIDs));
    if (t.triggerWindowTitlePattern)
        statement.bind(7, t.triggerWindowTitlePattern->toStdString());
    else
        statement.bind(7);
    statement.bind(8, t.isBuiltIn ? 1 : 0);
    statement.bind(9, t.isEnabled ? 1 : 0);
    statement.bind(10, int64_t(t.sortOrder));
    statement.bind(11, StoredForms::unixSeconds(t.createdAt));
    statement.bind(12, StoredForms::unixSeconds(t.updatedAt));
}

constexpr const char *insertSql = "INSERT INTO \"template\" (\"id\", \"name\", \"body\", \"slotOrder\", "
                                  "\"cleanupStyle\", \"triggerBundleIDs\", "
                                  "\"triggerWindowTitlePattern\", \"isBuiltIn\", \"isEnabled\", "
                                  "\"sortOrder\", \"createdAt\", \"updatedAt\") "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The factory fields a built-in row is compared against; parameters as bindFactoryFields binds them.
constexpr const char *differsFromFactory = " AND (name IS NOT ?1 OR body IS NOT ?2 OR slotOrder IS NOT ?3 "
                                           "OR cleanupStyle IS NOT ?4 OR sortOrder IS NOT ?5)";

// Binds 1 to 5 and 7, leaving 6 to the caller: the refresh binds updatedAt there, and the count
// query never names it. IS NOT compares NULL-safely, so a NULL name in a built-in row counts as
// differing and gets rewritten.
void bindFactoryFields(SQLite::Statement &statement, const Template &builtIn)
{
    statement.bind(1, builtIn.name.toStdString());
    statement.bind(2, builtIn.body.toStdString());
    statement.bind(3, jsonList(builtIn.slotOrder));
    statement.bind(4, rawValue(builtIn.cleanupStyle).toStdString());
    statement.bind(5, int64_t(builtIn.sortOrder));
    statement.bind(7, StoredForms::uuidText(builtIn.id).toStdString());
}

} // namespace

namespace TemplateRow {

// One bad row throws out of the loop, so the caller gets either every template or an error, never
// a shortened list.
QList<Template> fetchAll(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT * FROM \"template\" ORDER BY \"sortOrder\" ASC, \"name\" ASC");
    QList<Template> templates;
    while (query.executeStep())
        templates.append(decode(query));
    return templates;
}

void upsert(SQLite::Database &db, const Template &t)
{
    // excluded names the values of the row that failed to insert, so every column but id takes the
    // new values and the row keeps its id.
    SQLite::Statement statement(
        db,
        std::string(insertSql) +
            " ON CONFLICT(\"id\") DO UPDATE SET \"name\" = excluded.\"name\", "
            "\"body\" = excluded.\"body\", \"slotOrder\" = excluded.\"slotOrder\", "
            "\"cleanupStyle\" = excluded.\"cleanupStyle\", "
            "\"triggerBundleIDs\" = excluded.\"triggerBundleIDs\", "
            "\"triggerWindowTitlePattern\" = excluded.\"triggerWindowTitlePattern\", "
            "\"isBuiltIn\" = excluded.\"isBuiltIn\", \"isEnabled\" = excluded.\"isEnabled\", "
            "\"sortOrder\" = excluded.\"sortOrder\", \"createdAt\" = excluded.\"createdAt\", "
            "\"updatedAt\" = excluded.\"updatedAt\"");
    bindAll(statement, t);
    statement.exec();
}

void remove(SQLite::Database &db, const QUuid &id)
{
    // An id with no row deletes nothing and does not throw.
    SQLite::Statement statement(db, "DELETE FROM \"template\" WHERE \"id\" = ?");
    statement.bind(1, StoredForms::uuidText(id).toStdString());
    statement.exec();
}

void seedBuiltInTemplates(SQLite::Database &db)
{
    // A built-in that is present is skipped even when the user changed it; restoring its factory
    // fields is refreshBuiltInTemplates's work.
    for (const Template &builtIn : Template::builtInTemplates()) {
        SQLite::Statement count(db, "SELECT COUNT(*) FROM \"template\" WHERE \"id\" = ?");
        count.bind(1, StoredForms::uuidText(builtIn.id).toStdString());
        count.executeStep();
        if (count.getColumn(0).getInt64() != 0)
            continue;
        SQLite::Statement insert(db, insertSql);
        bindAll(insert, builtIn);
        insert.exec();
    }
}

void refreshBuiltInTemplates(SQLite::Database &db)
{
    for (const Template &builtIn : Template::builtInTemplates()) {
        // The WHERE clause writes only built-in rows whose factory fields differ, so an unchanged
        // row keeps its updatedAt, and a row with isBuiltIn 0 under a built-in id is never
        // touched.
        SQLite::Statement update(
            db,
            std::string("UPDATE template\nSET name = ?1, body = ?2, slotOrder = ?3, cleanupStyle = ?4,\n"
                        "    sortOrder = ?5, updatedAt = ?6\nWHERE id = ?7 AND isBuiltIn = 1") +
                differsFromFactory);
        bindFactoryFields(update, builtIn);
        update.bind(6, StoredForms::unixSeconds(QDateTime::currentDateTimeUtc()));
        update.exec();
    }
}

// Asks, built-in by built-in, the same questions as seeding and refreshing, with the same factory
// comparison, and stops at the first yes; false means both would write nothing.
bool builtInTemplatesNeedWriting(SQLite::Database &db)
{
    for (const Template &builtIn : Template::builtInTemplates()) {
        SQLite::Statement missing(db, "SELECT COUNT(*) FROM \"template\" WHERE \"id\" = ?");
        missing.bind(1, StoredForms::uuidText(builtIn.id).toStdString());
        missing.executeStep();
        if (missing.getColumn(0).getInt64() == 0)
            return true;
        SQLite::Statement changed(
            db,
            std::string("SELECT COUNT(*) FROM template WHERE id = ?7 AND isBuiltIn = 1") +
                differsFromFactory);
        bindFactoryFields(changed, builtIn);
        changed.executeStep();
        if (changed.getColumn(0).getInt64() != 0)
            return true;
    }
    return false;
}

} // namespace TemplateRow
