#include "storage/StoragePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace StoragePaths {

QString dataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Vellicot");
}

QString databaseFile()
{
    return dataDirectory() + QStringLiteral("/vellicot.sqlite");
}

QString audioDirectory()
{
    return dataDirectory() + QStringLiteral("/Audio");
}

QString screenshotsDirectory()
{
    return dataDirectory() + QStringLiteral("/screenshots");
}

bool isOwnNoteFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    // The file's own name is not followed: removing a link removes only the link.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    for (const QString &own : {audioDirectory(), screenshotsDirectory()}) {
        const QString ownFolder = QFileInfo(own).canonicalFilePath();
        if (!ownFolder.isEmpty() && folder == ownFolder)
            return true;
    }
    return false;
}

} // namespace StoragePaths
