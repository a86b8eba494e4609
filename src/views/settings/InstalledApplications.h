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
    // The name of the id in entries, else fallbackName.
    static QString displayName(const QList<Entry> &entries, const QString &id);

    // Entries whose name contains the text, ignoring case; all of them for an empty text.
    static QList<Entry> filter(const QList<Entry> &entries, const QString &searchText);
    // Removes every occurrence of the id, or appends it when absent.
    static QStringList toggle(QStringList selection, const QString &id);
};
