#pragma once

#include "platform/RunningApplication.h"

class RunningApplications;

#include <QList>
#include <QString>
#include <QStringList>

// The applications the template picker offers: the desktop entries (*.desktop) of the XDG
// application folders, read as data only (their Exec lines are never looked at, let alone
// run), plus running applications no entry lists. Each is identified by the application id
// the capture context reports for its windows, so a chosen id matches the template's trigger.
class InstalledApplications
{
public:
    struct Entry
    {
        QString id;
        QString name;
        // Further ids the application goes by (its desktop file's id), without id: a template
        // may name it by any of them, as its windows are matched by them too.
        QStringList otherIds = {};
        bool operator==(const Entry &other) const = default;
    };

    // $XDG_DATA_HOME/applications first, then each folder of $XDG_DATA_DIRS.
    static QStringList defaultFolders();

    // Reads the folders in order (entries directly inside each, file names sorted); the first
    // entry of an id wins. Then the running applications whose id is new and not ownId.
    // Sorted by name ignoring case; equal names keep the order they were found in. Folders
    // or files that cannot be read are skipped. Blocking: call it off the main thread.
    static QList<Entry> scan(const QStringList &folders, const QList<RunningApplication> &running = {},
                             const QString &ownId = {});

    // scan of the folders and the applications running now (as far as running says; it may be
    // null), without this application itself. Blocking: call it off the main thread.
    static QList<Entry> scanWithRunning(const QStringList &folders, RunningApplications *running);

    // The id the capture context reports for an entry's windows: its StartupWMClass,
    // lower-cased, when it names one; else a reverse-DNS file name as it is
    // ("org.gnome.Evolution", the GTK application id), else the file name, lower-cased.
    static QString applicationId(const QString &fileName, const QString &startupWMClass);

    // The name shown for an id nothing lists: its last dot-separated part, capitalised.
    static QString fallbackName(const QString &id);
    // The name of the entry that goes by the id (as its id or one of its other ids); empty
    // when none does.
    static QString listedName(const QList<Entry> &entries, const QString &id);
    // listedName, else fallbackName.
    static QString displayName(const QList<Entry> &entries, const QString &id);

    // Every id of the application that id names: the ids the table of known applications
    // gives it (else id alone), with all ids of each entry that goes by one of them. So a
    // template's ids are shown, ticked and removed one application at a time.
    static QStringList sameApplication(const QList<Entry> &entries, const QString &id);

    // Entries whose name contains the text, ignoring case; all of them for an empty text.
    static QList<Entry> filter(const QList<Entry> &entries, const QString &searchText);
    // Whether the selection names the entry's application by any of its ids.
    static bool isChosen(const QStringList &selection, const QList<Entry> &entries, const Entry &entry);
    // Removes every id of the id's application (sameApplication), or appends the id when the
    // selection names that application by none of them.
    static QStringList toggle(QStringList selection, const QString &id, const QList<Entry> &entries = {});
};
