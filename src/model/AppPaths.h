#pragma once

#include <QString>

// Every folder and file of the application, in one place. Notes live in
// ~/.local/share/Vellicot/ (follows XDG_DATA_HOME): the database, the recordings (Audio/) and
// the screenshots (screenshots/); downloaded speech models in ~/.cache/Vellicot/models/
// (follows XDG_CACHE_HOME).
namespace AppPaths {

QString dataDirectory();
QString databaseFile();
// Held by the one process that keeps the notes of the data folder.
QString dataFolderLockFile();
QString audioDirectory();
QString screenshotsDirectory();
QString modelCacheDirectory();

} // namespace AppPaths
