#pragma once

#include <QFile>
#include <QString>

#include <ostream>

#include <sys/stat.h>

// What tells one file from another, and a changed file from itself: a file put in its place,
// written, renamed over or given other rights differs from what was there.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

inline void PrintTo(const FileIdentity &identity, std::ostream *out)
{
    *out << "inode " << identity.inode << ", mode " << std::oct << identity.mode << std::dec << ", modified "
         << identity.modifiedNs << " ns";
}

// Of the path itself: of a symbolic link, the link's own. All zero when nothing is there.
inline FileIdentity identityOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_mode,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}
