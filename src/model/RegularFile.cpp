#include "model/RegularFile.h"

#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString typeRefusal(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket, not a file");
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISLNK(mode))
        return QStringLiteral("is a symbolic link, not a file");
    return QStringLiteral("is not a regular file");
}

QString sizeRefusal(qint64 maxBytes)
{
    return QStringLiteral("is larger than %1").arg(QLocale::c().formattedDataSize(maxBytes, 0));
}

} // namespace

namespace RegularFile {

QString refusal(const QString &path, qint64 maxBytes, Links links)
{
    // stat, not open: opening some devices already does something.
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if ((links == Links::Followed ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) !=
        0)
        return {};
    if (!S_ISREG(status.st_mode))
        return typeRefusal(status.st_mode);
    if (status.st_size > maxBytes)
        return sizeRefusal(maxBytes);
    return {};
}

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace RegularFile
