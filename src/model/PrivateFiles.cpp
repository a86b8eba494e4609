#include "model/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace PrivateFiles {

namespace {
constexpr QFileDevice::Permissions folderPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
    QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

// Takes the group's and others' rights away and leaves the owner's as they are: a folder or
// file the user made read-only stays read-only.
bool tighten(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0)
        return false;
    if ((info.st_mode & groupAndOthers) == 0)
        return true;
    return ::chmod(name.constData(), info.st_mode & 07777 & ~groupAndOthers) == 0;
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
