#include "views/settings/InstalledApplications.h"

#include "platform/xdg/DesktopEntries.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 largestEntryBytes = 256 * 1024;
const QString desktopSuffix = QStringLiteral(".desktop");

struct DesktopFile
{
    QString name;
    QString startupWMClass;
    bool listed = false; // an application meant to be shown in menus
};

bool isTrue(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Only the keys of the [Desktop Entry] group that name and identify the application are read.
DesktopFile readDesktopFile(const QString &path)
{
    DesktopFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > largestEntryBytes)
        return result;
    const QString localeName = QLocale().name();
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    QString exactName;
    QString languageName;
    QString type;
    bool hidden = false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            result.name = value;
        else if (key == QStringLiteral("Name[%1]").arg(localeName))
            exactName = value;
        else if (key == QStringLiteral("Name[%1]").arg(language))
            languageName = value;
        else if (key == QLatin1String("StartupWMClass"))
            result.startupWMClass = value;
        else if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden"))
            hidden = hidden || isTrue(value);
    }
    if (!exactName.isEmpty())
        result.name = exactName;
    else if (!languageName.isEmpty())
        result.name = languageName;
    result.listed = type == QLatin1String("Application") && !hidden && !result.name.isEmpty();
    return result;
}

} // namespace

QStringList InstalledApplications::defaultFolders()
{
    return DesktopEntries::applicationFolders();
}

QString InstalledApplications::applicationId(const QString &fileName, const QString &startupWMClass)
{
    const QString base = fileName.endsWith(desktopSuffix) ? fileName.chopped(desktopSuffix.size()) : fileName;
    if (base.count(QLatin1Char('.')) >= 2)
        return base;
    if (!startupWMClass.isEmpty())
        return startupWMClass.toLower();
    return base.toLower();
}

QList<InstalledApplications::Entry> InstalledApplications::scan(const QStringList &folders,
                                                                const QList<RunningApplication> &running,
                                                                const QString &ownId)
{
    QSet<QString> seen;
    QList<Entry> entries;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        QStringList names =
            dir.entryList({QStringLiteral("*") + desktopSuffix}, QDir::Files | QDir::Readable);
        std::sort(names.begin(), names.end());
        for (const QString &fileName : std::as_const(names)) {
            const DesktopFile file = readDesktopFile(dir.filePath(fileName));
            if (!file.listed)
                continue;
            const QString id = applicationId(fileName, file.startupWMClass);
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            entries.append({id, file.name});
        }
    }
    for (const RunningApplication &application : running) {
        const QString &id = application.applicationId;
        if (id.isEmpty() || application.name.isEmpty() || seen.contains(id) || id == ownId)
            continue;
        seen.insert(id);
        entries.append({id, application.name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const Entry &a, const Entry &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return entries;
}

QString InstalledApplications::fallbackName(const QString &id)
{
    const QString last = id.section(QLatin1Char('.'), -1);
    QString result = last.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = !c.isLetterOrNumber();
    }
    return result;
}

QString InstalledApplications::displayName(const QList<Entry> &entries, const QString &id)
{
    for (const Entry &entry : entries) {
        if (entry.id == id)
            return entry.name;
    }
    return fallbackName(id);
}

QList<InstalledApplications::Entry> InstalledApplications::filter(const QList<Entry> &entries,
                                                                  const QString &searchText)
{
    if (searchText.isEmpty())
        return entries;
    QList<Entry> result;
    for (const Entry &entry : entries) {
        if (entry.name.contains(searchText, Qt::CaseInsensitive))
            result.append(entry);
    }
    return result;
}

QStringList InstalledApplications::toggle(QStringList selection, const QString &id)
{
    if (selection.contains(id))
        selection.removeAll(id);
    else
        selection.append(id);
    return selection;
}
