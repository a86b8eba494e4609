#pragma once

#include <QString>

#include <optional>

// SQLite's quick check of a database file, made on a read-only connection of its own so it
// can run beside the application's connection, and what follows when the file is damaged.
namespace QuickCheck {

struct Damage
{
    QString cause;    // SQLite's first complaint
    QString keptCopy; // where the file was copied before anything else happened; empty when it could not be
};

// None when the file is sound, or when the check could not run at all (the file busy or gone):
// nothing is known to be wrong then, and the first real read or write reports its own error.
std::optional<QString> damageOf(const QString &path);

// Copies the file beside itself under a dated name, private to the user, unless an earlier
// copy beside it holds the same bytes; the copy's path, or empty when it could not be made.
QString keepCopy(const QString &path);

// What the user is told about a damaged file (not whether its notes could be read: the
// note store knows that, NoteStore::damageWarning).
QString message(const QString &path, const Damage &damage);

} // namespace QuickCheck
