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
        QString name; // localized when the entry has the user's language; as displayName gives it
        QString startupWMClass;
        QString type;
        bool hidden = false; // NoDisplay or Hidden
        bool valid = false;  // readable and named
    };
    // A file that can't be read, is not a regular file (a FIFO, a device) or is too large to be
    // a desktop entry gives an invalid entry; reading never waits on a writer.
    static Entry read(const QString &path);

    // A name from outside as it may be shown: without control characters, line breaks,
    // bidirectional controls (which can make "txt.exe" read as "exe.txt") and format
    // characters that draw nothing (so two names cannot look alike), its white space
    // collapsed, and a name of more than 64 characters cut there with an ellipsis.
    static QString displayName(const QString &name);

    // The entry that describes an application window.
    struct Match
    {
        QString fileId; // the file name without ".desktop"
        QString name;   // localized, cleaned for display
        QString startupWMClass;
    };
    // The entry whose file id is applicationId, else the entry whose StartupWMClass or file
    // name equals windowClass (letter case ignored); all empty when none. It reads the
    // folders, so callers keep it off the main thread; safe on any thread.
    static Match findApplication(const QString &applicationId, const QString &windowClass);
    // The localized Name of findApplication's entry; empty when none.
    static QString applicationName(const QString &applicationId, const QString &windowClass);

    // The folders searched, most important first: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    static QStringList applicationFolders();

private:
    static Match lookUp(const QStringList &folders, const QString &applicationId, const QString &windowClass);
};
