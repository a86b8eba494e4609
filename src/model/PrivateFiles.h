#pragma once

#include <QString>

// The user's dictations, screenshots and settings are nobody else's business: the folders
// that hold them are the owner's alone (0700), and so are the files (0600), whatever the umask.
namespace PrivateFiles {

// Creates the folder (and any missing parents, which keep the default mode) and makes the
// folder itself private, also when it already existed. False when it cannot be created.
bool makeFolder(const QString &path);

// Makes an existing file readable and writable by its owner only.
bool restrictFile(const QString &path);

} // namespace PrivateFiles
