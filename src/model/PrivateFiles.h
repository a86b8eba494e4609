#pragma once

#include <QString>

// The user's dictations, screenshots and settings are nobody else's business: the folders
// that hold them are the owner's alone (made 0700), and so are the files (0600 at most),
// whatever the umask.
namespace PrivateFiles {

// Creates the folder (and any missing parents, which keep the default mode) and makes the
// folder itself private, also when it already existed: group and others lose their rights,
// the owner's stay as the user set them. False when it cannot be created. A symbolic link in
// the folder's place is used as the folder, but what it points at keeps its rights.
bool makeFolder(const QString &path);

// Takes the group's and others' rights from an existing file (the owner's stay as they are).
// False, with nothing changed, for a symbolic link: the rights of the file it names stay.
bool restrictFile(const QString &path);

// Whether the owner's write permission is set on an existing file or folder. The superuser
// could write anyway, but a folder its owner made read-only is meant to stay untouched.
bool ownerMayWrite(const QString &path);

} // namespace PrivateFiles
