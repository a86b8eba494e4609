#include "model/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {

namespace {
constexpr QFileDevice::Permissions folderPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
    QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions filePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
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
    QFile::setPermissions(folder, folderPermissions);
    return true;
}

bool restrictFile(const QString &path)
{
    return QFile::setPermissions(path, filePermissions);
}

} // namespace PrivateFiles
