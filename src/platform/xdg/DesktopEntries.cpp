#include "platform/xdg/DesktopEntries.h"

#include "model/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace {

// Far above any real entry; a larger file is not one.
constexpr qint64 largestEntryBytes = 256 * 1024;
// Room for any real application's name in a chip or a list row.
constexpr qsizetype longestDisplayName = 64;

// Characters that change how the rest of a line is laid out or drawn: the bidirectional
// embeddings, overrides and isolates, and the direction marks.
bool isBidiControl(char32_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f ||
        c == 0x061c;
}

// Format characters that draw nothing, so "Flat\u200bChat" looks like "FlatChat": the
// zero-width space, the word joiner and invisible operators, the byte order mark, the soft
// hyphen, the Mongolian vowel separator and the tag characters. The zero-width joiner and
// non-joiner stay: scripts and emoji need them to be drawn right.
bool isInvisibleFormat(char32_t c)
{
    return c == 0x200b || (c >= 0x2060 && c <= 0x2064) || c == 0xfeff || c == 0x00ad || c == 0x180e ||
        (c >= 0xe0000 && c <= 0xe007f);
}

bool isTrue(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Only the [Desktop Entry] group matters; values are UTF-8 and keys may carry a locale.
DesktopEntries::Entry DesktopEntries::read(const QString &path)
{
    Entry entry;
    const std::optional<QByteArray> bytes = RegularFile::read(path, largestEntryBytes);
    if (!bytes)
        return entry;
    const QString localeName = QLocale().name();                         // "de_DE"
    const QString language = localeName.section(QLatin1Char('_'), 0, 0); // "de"
    QString exactName;
    QString languageName;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : bytes->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Name[%1]").arg(localeName))
            exactName = value;
        else if (key == QLatin1String("Name[%1]").arg(language))
            languageName = value;
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("Type"))
            entry.type = value;
        else if (key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden"))
            entry.hidden = entry.hidden || isTrue(value);
    }
    if (!exactName.isEmpty())
        entry.name = exactName;
    else if (!languageName.isEmpty())
        entry.name = languageName;
    entry.name = displayName(entry.name);
    entry.valid = !entry.name.isEmpty();
    return entry;
}

QString DesktopEntries::displayName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control || isBidiControl(c) || isInvisibleFormat(c) ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        cleaned += QString::fromUcs4(&c, 1);
    }
    cleaned = cleaned.simplified();
    if (cleaned.size() <= longestDisplayName)
        return cleaned;
    // Cut between two characters as the reader sees them, never inside a surrogate pair or
    // before a combining mark.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, cleaned);
    graphemes.setPosition(longestDisplayName);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return cleaned.left(qMax<qsizetype>(0, graphemes.position())).trimmed() + QStringLiteral("\u2026");
}

QStringList DesktopEntries::applicationFolders()
{
    QStringList folders;
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << base + QStringLiteral("/applications");
    return folders;
}

QString DesktopEntries::applicationName(const QString &applicationId, const QString &windowClass)
{
    return findApplication(applicationId, windowClass).name;
}

DesktopEntries::Match DesktopEntries::findApplication(const QString &applicationId,
                                                      const QString &windowClass)
{
    // Every recording asks; reading all entries each time would cost a folder scan. Installing
    // or removing an application changes a folder's time, which drops what was remembered.
    // The list of running applications and the recording start ask from worker threads.
    static QMutex cacheMutex;
    static QHash<QString, Match> cache;
    static QString cacheStamp;
    const QMutexLocker lock(&cacheMutex);
    const QStringList folders = applicationFolders();
    QString stamp;
    for (const QString &folder : folders)
        stamp += QString::number(QFileInfo(folder).lastModified().toMSecsSinceEpoch()) + QLatin1Char(',');
    if (stamp != cacheStamp) {
        cache.clear();
        cacheStamp = stamp;
    }
    const QString key = applicationId + QLatin1Char('\n') + windowClass;
    auto cached = cache.constFind(key);
    if (cached != cache.cend())
        return *cached;
    const Match match = lookUp(folders, applicationId, windowClass);
    cache.insert(key, match);
    return match;
}

DesktopEntries::Match DesktopEntries::lookUp(const QStringList &folders, const QString &applicationId,
                                             const QString &windowClass)
{
    if (!applicationId.isEmpty() && !applicationId.contains(QLatin1Char('/'))) {
        for (const QString &folder : folders) {
            const Entry entry = read(folder + QLatin1Char('/') + applicationId + QStringLiteral(".desktop"));
            if (entry.valid)
                return {applicationId, entry.name, entry.startupWMClass};
        }
    }
    if (windowClass.isEmpty())
        return {};
    Match byFileName;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString &file : files) {
            const Entry entry = read(dir.filePath(file));
            if (!entry.valid)
                continue;
            const QString fileId = file.chopped(8);
            if (entry.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
                return {fileId, entry.name, entry.startupWMClass};
            if (byFileName.name.isEmpty() && fileId.compare(windowClass, Qt::CaseInsensitive) == 0)
                byFileName = {fileId, entry.name, entry.startupWMClass};
        }
    }
    return byFileName;
}
