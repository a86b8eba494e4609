#pragma once

#include <QString>
#include <QStringList>

// Application names from the desktop entries (*.desktop) in the XDG data folders.
class DesktopEntries
{
public:
    // The [Desktop Entry] group of one file, read as data: nothing in it is ever run.
    struct Entry
    {
        QString name; // localized when the entry has the user's language
        QString startupWMClass;
        QString type;
        bool hidden = false; // NoDisplay or Hidden
        bool valid = false;  // readable and named
    };
    // A file that can't be read, or is too large to be a desktop entry, gives an invalid entry.
    static Entry read(const QString &path);

    // The entry that describes an application window.
    struct Match
    {
        QString fileId; // the file name without ".desktop"
        QString name;   // localized
        QString startupWMClass;
    };
    // The entry whose file id is applicationId, else the entry whose StartupWMClass or file
    // name equals windowClass (letter case ignored); all empty when none.
    static Match findApplication(const QString &applicationId, const QString &windowClass);
    // The localized Name of findApplication's entry; empty when none.
    static QString applicationName(const QString &applicationId, const QString &windowClass);

    // The folders searched, most important first: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    static QStringList applicationFolders();

private:
    static Match lookUp(const QStringList &folders, const QString &applicationId, const QString &windowClass);
};
