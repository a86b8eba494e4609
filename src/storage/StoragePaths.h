#pragma once

#include <QString>

// Where the notes live: ~/.local/share/Vellicot/ (follows XDG_DATA_HOME), holding the
// database, the recordings (Audio/) and the screenshots (screenshots/).
namespace StoragePaths {

QString dataDirectory();
QString databaseFile();
QString audioDirectory();
QString screenshotsDirectory();

} // namespace StoragePaths
