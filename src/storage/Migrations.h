#pragma once

#include "storage/DatabaseError.h"

#include <QStringList>

namespace SQLite {
class Database;
}

// The ordered schema migrations of the note database. Each applied migration's name is
// recorded in a bookkeeping table; the missing ones run in order, each in its own
// transaction together with its record, so a file is always at a whole migration.
namespace Migrations {

inline constexpr const char *bookkeepingTable = "vellicot_migrations";

// The eleven names, in order.
QStringList names();

// The names recorded in the file, in the order they were applied; empty for a new file.
QStringList applied(SQLite::Database &db);

// A migration that failed; the ones of the same run before it were committed and stay.
class Failure : public DatabaseError
{
public:
    Failure(int code, QString failed, QStringList appliedBefore, const QString &cause);

    QString failed() const { return m_failed; }
    // The migrations this run committed before the failing one, in order.
    QStringList appliedBefore() const { return m_appliedBefore; }
    QString cause() const { return m_cause; }

private:
    QString m_failed;
    QStringList m_appliedBefore;
    QString m_cause;
};

// Runs the missing migrations among the first `upTo` (all by default). Throws DatabaseError
// when the file records a migration this build does not know (it is then left unchanged),
// and Failure when a migration fails (the ones before it stay applied).
void migrate(SQLite::Database &db, int upTo = -1);

} // namespace Migrations
