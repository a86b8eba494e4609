#include "storage/QuickCheck.h"

#include "model/PrivateFiles.h"

#include <QDateTime>
#include <QFile>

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
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        if (!check.executeStep())
            return std::nullopt;
        const QString verdict = QString::fromStdString(check.getColumn(0).getString());
        if (verdict == QLatin1String("ok"))
            return std::nullopt;
        return verdict;
    } catch (const SQLite::Exception &e) {
        const int primary = e.getErrorCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QString keepCopy(const QString &path)
{
    const QString copy = path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
    return QStringLiteral("The notes database \"%1\" is damaged (%2). %3 Your notes can still be read, "
                          "but nothing will be saved to the file until it is repaired.")
        .arg(path, damage.cause, kept);
}

} // namespace QuickCheck
