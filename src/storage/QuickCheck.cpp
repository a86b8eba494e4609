/*
 * Finds whether a notes database file is damaged, keeps one copy of a damaged file, and builds the
 * text that tells the user both. damageOf opens the file read-only and runs SQLite's quick check;
 * keepCopy reuses an earlier copy with the same bytes before making a new, timestamped one;
 * message joins a Damage's cause and kept copy into one sentence.
 */
#include "storage/QuickCheck.h"

#include "model/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace QuickCheck {

namespace {
constexpr int busyTimeoutMs = 5000;
} // namespace

std::optional<QString> damageOf(const QString &path)
{
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, busyTimeoutMs);
        // The limit of 1 makes the check stop at its first finding, so the first row is either
        // "ok" or that finding.
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        if (!check.executeStep())
            return std::nullopt;
        const QString verdict = QString::fromStdString(check.getColumn(0).getString());
        if (verdict == QLatin1String("ok"))
            return std::nullopt;
        return verdict;
    } catch (const SQLite::Exception &e) {
        // The low byte of an extended code is its primary code, so for example
        // SQLITE_CORRUPT_INDEX (779) gives 779 & 0xff = 11, which is SQLITE_CORRUPT. Any other
        // failure, such as a busy or unopenable file, yields no verdict.
        const int primary = e.getErrorCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

namespace {

bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Files of different sizes differ without being read, and a file that cannot be opened counts
    // as different, so a new copy is made.
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray left = first.read(chunk);
        if (left.isEmpty() || left != second.read(chunk))
            return false;
    }
    return second.atEnd();
}

} // namespace

QString keepCopy(const QString &path)
{
    // A file found damaged at every start is copied once: the earlier copy still holds it.
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    // The suffix sorts by time, so Reversed tries the newest copy first.
    const QStringList earlier = folder.entryList({file.fileName() + QStringLiteral(".damaged-*")},
                                                 QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : earlier) {
        if (sameContent(path, folder.filePath(name)))
            return folder.filePath(name);
    }
    const QString copy = path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::copy does not overwrite, so a second copy made in the same second fails and the
    // message says that no copy was kept.
    if (!QFile::copy(path, copy))
        return {};
    PrivateFiles::restrictFile(copy);
    return copy;
}

QString message(const QString &path, const Damage &damage)
{
    const QString kept = damage.keptCopy.isEmpty()
        ? QStringLiteral("No copy of it could be kept.")
        : QStringLiteral("A copy of it was kept as \"%1\".").arg(damage.keptCopy);
    return QStringLiteral("The notes database \"%1\" is damaged (%2). %3 Nothing will be saved to the file "
                          "until it is repaired.")
        .arg(path, damage.cause, kept);
}

} // namespace QuickCheck
