#include "model/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace PrivateFiles {

namespace {
constexpr QFileDevice::Permissions folderPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
    QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

// Takes the group's and others' rights away and leaves the owner's as they are: a folder or
// file the user made read-only stays read-only. A symbolic link is left as it is: the file it
// names may be anybody's (a system file, when the program runs as the superuser), and a link
// itself has no rights to take away on Linux.
bool tighten(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    if ((info.st_mode & groupAndOthers) == 0)
        return true;
    // Refused rather than followed should a link have taken the file's place since.
    return ::fchmodat(AT_FDCWD, name.constData(), info.st_mode & 07777 & ~groupAndOthers,
                      AT_SYMLINK_NOFOLLOW) == 0;
}
} // namespace

bool makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(folder);
    if (!info.isDir()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        // Created private from the start rather than tightened afterwards.
        if (!QDir().mkdir(folder, folderPermissions) && !QFileInfo(folder).isDir())
            return false;
    }
    tighten(folder);
    return true;
}

bool restrictFile(const QString &path)
{
    return tighten(path);
}

bool ownerMayWrite(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

} // namespace PrivateFiles
