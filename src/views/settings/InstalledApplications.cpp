/*
 * Builds and queries the list of applications the template picker offers. scan reads the desktop
 * entries of the given folders and keeps each listed application once per derived id. It then adds
 * running applications no entry claimed and sorts everything by name; scanWithRunning feeds it the
 * running list. The remaining functions are lookups over such a list: display names, the set of
 * ids that stand for one application, and selection changes. Selection checks and toggles expand
 * an id through sameApplication, so a selection is handled one application at a time.
 */
#include "views/settings/InstalledApplications.h"

#include "model/LinuxApplicationIds.h"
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

// Used both as the glob for directory listing and as the part stripped to get a file id.
const QString desktopSuffix = QStringLiteral(".desktop");

// An application meant to be shown in menus.
bool isListed(const DesktopEntries::Entry &entry)
{
    // Entries that failed to parse, are not of type Application, or are marked hidden are skipped
    // by scan.
    return entry.valid && entry.type == QLatin1String("Application") && !entry.hidden;
}

// Exact, case-sensitive comparison, so ids must already be in the form applicationId produces.
bool goesBy(const InstalledApplications::Entry &entry, const QString &id)
{
    return entry.id == id || entry.otherIds.contains(id);
}

// True when at least one of ids occurs in selection; false when ids is empty.
bool sharesAnId(const QStringList &selection, const QStringList &ids)
{
    return std::any_of(ids.cbegin(), ids.cend(),
                       [&selection](const QString &id) { return selection.contains(id); });
}

bool goesByAnyOf(const InstalledApplications::Entry &entry, const QStringList &ids)
{
    return ids.contains(entry.id) || sharesAnId(ids, entry.otherIds);
}

} // namespace

// The folders are returned in lookup order, which scan relies on for precedence.
QStringList InstalledApplications::defaultFolders()
{
    return DesktopEntries::applicationFolders();
}

// Examples: ("editor.desktop", "EditorMain") gives "editormain"; ("org.example.Notes.desktop", "")
// keeps "org.example.Notes"; ("Editor.desktop", "") gives "editor". The suffix is removed only
// when present, so a bare name works too.
QString InstalledApplications::applicationId(const QString &fileName, const QString &startupWMClass)
{
    // The window class an entry names is what its windows report (a Flatpak's reverse-DNS
    // file name included); templates stored under a file id still match (TemplateStore).
    if (!startupWMClass.isEmpty())
        return startupWMClass.toLower();
    const QString base = fileName.endsWith(desktopSuffix) ? fileName.chopped(desktopSuffix.size()) : fileName;
    // Two or more dots mark a reverse-DNS id, whose case is kept; a name with one dot, such as
    // "a.b", is still lower-cased.
    if (base.count(QLatin1Char('.')) >= 2)
        return base;
    return base.toLower();
}

QList<InstalledApplications::Entry> InstalledApplications::scan(const QStringList &folders,
                                                                const QList<RunningApplication> &running,
                                                                const QString &ownId)
{
    // Shared by the file pass and the running pass, so a running application an entry already
    // lists is not added twice.
    QSet<QString> seen;
    QList<Entry> entries;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Only readable regular files directly in the folder; a missing folder yields an empty
        // list and is skipped.
        QStringList names =
            dir.entryList({QStringLiteral("*") + desktopSuffix}, QDir::Files | QDir::Readable);
        // Sorted so the file that wins a duplicated id is the same on every run.
        std::sort(names.begin(), names.end());
        for (const QString &fileName : std::as_const(names)) {
            const DesktopEntries::Entry file = DesktopEntries::read(dir.filePath(fileName));
            if (!isListed(file))
                continue;
            const QString id = applicationId(fileName, file.startupWMClass);
            // An id taken by an earlier folder or file is never replaced, so earlier folders take
            // precedence.
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            // The file id is kept as an alias only when it differs from the id: "Editor.desktop"
            // with StartupWMClass "EditorMain" gives id "editormain" and otherIds {"Editor"}.
            const QString fileId = fileName.chopped(desktopSuffix.size());
            entries.append({id, file.name, fileId == id ? QStringList() : QStringList{fileId}});
        }
    }
    for (const RunningApplication &application : running) {
        const QString &id = application.applicationId;
        // Running applications without an id or name, already listed, or equal to ownId are
        // dropped.
        if (id.isEmpty() || application.name.isEmpty() || seen.contains(id) || id == ownId)
            continue;
        seen.insert(id);
        entries.append({id, application.name, application.otherIds});
    }
    // Locale-aware, case-insensitive comparison; stable_sort keeps the folder-then-running order
    // among equal names.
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
    // A null running source means only the folders are scanned.
    return scan(folders, running ? running->runningApplications() : QList<RunningApplication>{}, ownId);
}

QString InstalledApplications::fallbackName(const QString &id)
{
    // An id without dots is used whole. Example: "org.example.text-editor" gives "text-editor",
    // which becomes "Text-Editor".
    const QString last = id.section(QLatin1Char('.'), -1);
    QString result = last.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        // Digits count as word characters, so in "mp3player" the p after 3 stays lower-case; any
        // other character starts a new word.
        wordStart = !c.isLetterOrNumber();
    }
    return result;
}

QString InstalledApplications::listedName(const QList<Entry> &entries, const QString &id)
{
    // The first matching entry in list order wins.
    for (const Entry &entry : entries) {
        if (goesBy(entry, id))
            return entry.name;
    }
    return {};
}

QString InstalledApplications::displayName(const QList<Entry> &entries, const QString &id)
{
    const QString name = listedName(entries, id);
    // Falls back also when the matched entry's name is empty.
    return name.isEmpty() ? fallbackName(id) : name;
}

QStringList InstalledApplications::sameApplication(const QList<Entry> &entries, const QString &id)
{
    // Empty when the table does not know the id, in which case the id alone is the starting set.
    QStringList ids = LinuxApplicationIds::sameApplication(id);
    if (ids.isEmpty())
        ids = {id};
    // One pass in list order: ids added from one entry are matched against the entries after it,
    // not those already passed.
    for (const Entry &entry : entries) {
        if (!goesByAnyOf(entry, ids))
            continue;
        // Aliases are appended without duplicates, so the starting ids stay first and keep their
        // order.
        for (const QString &alias : QStringList{entry.id} + entry.otherIds) {
            if (!ids.contains(alias))
                ids.append(alias);
        }
    }
    return ids;
}

bool InstalledApplications::isChosen(const QStringList &selection, const QList<Entry> &entries,
                                     const Entry &entry)
{
    // The entry's id is expanded first, so a selection holding only an alias still ticks the
    // entry.
    return sharesAnId(selection, sameApplication(entries, entry.id));
}

QList<InstalledApplications::Entry> InstalledApplications::filter(const QList<Entry> &entries,
                                                                  const QString &searchText)
{
    // An empty search returns the list unchanged.
    if (searchText.isEmpty())
        return entries;
    QList<Entry> result;
    for (const Entry &entry : entries) {
        // Only names are searched, not ids.
        if (entry.name.contains(searchText, Qt::CaseInsensitive))
            result.append(entry);
    }
    return result;
}

QStringList InstalledApplications::toggle(QStringList selection, const QString &id,
                                          const QList<Entry> &entries)
{
    // Example: selection {"Editor"} and an entry with id "editormain" and otherIds {"Editor"}:
    // toggling "editormain" finds "Editor" selected and removes both. Toggling it again appends
    // only "editormain", not its aliases.
    const QStringList ids = sameApplication(entries, id);
    if (!sharesAnId(selection, ids)) {
        selection.append(id);
        return selection;
    }
    for (const QString &alias : ids)
        selection.removeAll(alias);
    return selection;
}
