/*
 * Builds each storage path by appending a fixed name to the writable generic data location, so all
 * of them move together with that location.
 */
#include "storage/StoragePaths.h"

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

} // namespace StoragePaths
