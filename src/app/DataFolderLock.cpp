#include "app/DataFolderLock.h"

#include "model/PrivateFiles.h"
#include "model/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The holder's process id and a line break.
constexpr qint64 largestLockFileBytes = 64;

} // namespace

DataFolderLock::DataFolderLock(QString lockFile)
    : m_lockFile(std::move(lockFile))
{
}

DataFolderLock::~DataFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DataFolderLock::acquire()
{
    if (!PrivateFiles::makeFolder(QFileInfo(m_lockFile).absolutePath()))
        return true;
    // Without waiting, in case a FIFO stands there; never handed to a child process, which
    // would keep the lock after this one ends; never through a symbolic link, which would have
    // the process id written over whatever file it names.
    const int fd = ::open(QFile::encodeName(m_lockFile).constData(),
                          O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nothingElseInItsPlace();
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nothingElseInItsPlace();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            // A file system without locks (some network shares): nothing to coordinate with.
            ::close(fd);
            return true;
        }
        m_refusalMessage =
            QStringLiteral(
                "Vellicot could not start: another copy of Vellicot%1 keeps its notes in \"%2\"; it "
                "runs in another login or desktop session. Quit that copy, then start Vellicot again.")
                .arg(holderDescription(), QFileInfo(m_lockFile).absolutePath());
        ::close(fd);
        return false;
    }
    // Who holds it, for the message a later start shows; without it that message names no process.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    m_fd = fd;
    return true;
}

bool DataFolderLock::nothingElseInItsPlace()
{
    const QString refusal =
        RegularFile::refusal(m_lockFile, std::numeric_limits<qint64>::max(), RegularFile::Links::Refused);
    if (refusal.isEmpty())
        return true;
    m_refusalMessage =
        QStringLiteral("Vellicot could not start: \"%1\" %2. Remove it, then start Vellicot again.")
            .arg(m_lockFile, refusal);
    return false;
}

QString DataFolderLock::holderDescription() const
{
    const std::optional<QByteArray> content = RegularFile::read(m_lockFile, largestLockFileBytes);
    bool ok = false;
    const qint64 pid = content ? content->trimmed().toLongLong(&ok) : 0;
    return ok && pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
}
