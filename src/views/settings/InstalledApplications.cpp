#include "views/settings/InstalledApplications.h"

#include "platform/RunningApplications.h"
#include "platform/xdg/DesktopEntries.h"

#include <QCoreApplication>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// An application meant to be shown in menus.
bool isListed(const DesktopEntries::Entry &entry)
{
    return entry.valid && entry.type == QLatin1String("Application") && !entry.hidden;
}

} // namespace

QStringList InstalledApplications::defaultFolders()
{
    return DesktopEntries::applicationFolders();
}

QString InstalledApplications::applicationId(const QString &fileName, const QString &startupWMClass)
{
    // The window class an entry names is what its windows report (a Flatpak's reverse-DNS
    // file name included); templates stored under a file id still match (TemplateStore).
    if (!startupWMClass.isEmpty())
        return startupWMClass.toLower();
    const QString base = fileName.endsWith(desktopSuffix) ? fileName.chopped(desktopSuffix.size()) : fileName;
    if (base.count(QLatin1Char('.')) >= 2)
        return base;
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
            const DesktopEntries::Entry file = DesktopEntries::read(dir.filePath(fileName));
            if (!isListed(file))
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

QList<InstalledApplications::Entry> InstalledApplications::scanWithRunning(const QStringList &folders,
                                                                           RunningApplications *running)
{
    // Our own windows report the lower-cased application name as their class.
    const QString ownId = QCoreApplication::applicationName().toLower();
    return scan(folders, running ? running->runningApplications() : QList<RunningApplication>{}, ownId);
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
