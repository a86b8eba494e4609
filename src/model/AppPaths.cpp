/*
 * Builds each application path by appending a fixed name to a Qt standard writable location. Notes
 * data goes under the generic data location and speech models under the generic cache location.
 */
#include "model/AppPaths.h"

#include <QStandardPaths>

namespace AppPaths {

QString dataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Vellicot");
}

QString databaseFile()
{
    return dataDirectory() + QStringLiteral("/vellicot.sqlite");
}

QString dataFolderLockFile()
{
    return dataDirectory() + QStringLiteral("/vellicot.lock");
}

QString audioDirectory()
{
    return dataDirectory() + QStringLiteral("/Audio");
}

QString screenshotsDirectory()
{
    return dataDirectory() + QStringLiteral("/screenshots");
}

// This path is not under dataDirectory(), so it does not follow that folder.
QString modelCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/Vellicot/models");
}

} // namespace AppPaths
