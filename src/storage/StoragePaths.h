#pragma once

#include <QString>

// Where the notes live: ~/.local/share/Vellicot/ (follows XDG_DATA_HOME), holding the
// database, the recordings (Audio/) and the screenshots (screenshots/).
namespace StoragePaths {

QString dataDirectory();
QString databaseFile();
QString audioDirectory();
QString screenshotsDirectory();

// Whether the path names a file inside the recordings or screenshots folder (after following
// "..", and symbolic links among the folders above it), the only files a note's deletion may remove.
bool isOwnNoteFile(const QString &path);

} // namespace StoragePaths
