#pragma once

#include <QString>
#include <QStringList>

// Application names from the desktop entries (*.desktop) in the XDG data folders.
class DesktopEntries
{
public:
    // The localized Name of the entry whose file id is applicationId, else of the entry whose
    // StartupWMClass or file name equals windowClass (letter case ignored); empty when none.
    static QString applicationName(const QString &applicationId, const QString &windowClass);

    // The folders searched, most important first: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    static QStringList applicationFolders();

private:
    static QString lookUp(const QStringList &folders, const QString &applicationId,
                          const QString &windowClass);
};
