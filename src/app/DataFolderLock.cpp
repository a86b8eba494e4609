#include "app/DataFolderLock.h"

#include "model/PrivateFiles.h"
#include "model/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The holder's process id and a line break.
constexpr qint64 largestLockFileBytes = 64;
// The name the kernel keeps for a process: 15 bytes and a line break.
constexpr qint64 largestProcessNameBytes = 64;

// The note as it is written, before it is renamed into place.
const QString freshNoteSuffix = QStringLiteral(".new");

// The application's executable, whichever folder it runs from.
const QByteArray vellicotProgram = "vellicot";
// What the kernel adds to the executable's path once the file is gone (a rebuild replaced it).
const QByteArray deletedMark = " (deleted)";

// Whether the process runs and runs Vellicot: the number a note holds may be of a process that
// ended long ago, or by now of another program. /proc/<pid>/exe names the file it runs; for a
// process of another user, which keeps that from us, the name the kernel keeps for it must do.
bool runsVellicot(qint64 pid)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    QByteArray executable(PATH_MAX, '\0');
    const ssize_t length =
        ::readlink((process + "/exe").constData(), executable.data(), size_t(executable.size()));
    if (length > 0) {
        executable.truncate(length);
        if (executable.endsWith(deletedMark))
            executable.chop(deletedMark.size());
        return executable.mid(executable.lastIndexOf('/') + 1) == vellicotProgram;
    }
    if (errno != EACCES)
        return false;
    const std::optional<QByteArray> name =
        RegularFile::read(QFile::decodeName(process + "/comm"), largestProcessNameBytes);
    return name && name->trimmed() == vellicotProgram;
}

} // namespace

DataFolderLock::DataFolderLock(QString lockFile)
    : m_lockFile(std::move(lockFile))
{
}

DataFolderLock::~DataFolderLock()
{
    if (m_noteFd >= 0)
        ::close(m_noteFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool DataFolderLock::acquire()
{
    const QString folder = QFileInfo(m_lockFile).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        return true;
    if (!lockFolder(folder))
        return false;
    if (m_folderFd < 0)
        return true; // a file system without locks
    if (!noteMayBeReplaced()) {
        ::close(m_folderFd);
        m_folderFd = -1;
        return false;
    }
    noteHolder();
    return true;
}

bool DataFolderLock::lockFolder(const QString &folder)
{
    // A data folder that is a symbolic link (moved to another disk) is followed: every copy
    // locks the folder the notes are really in.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        m_refusalMessage =
            QStringLiteral(
                "Vellicot could not start: its data folder \"%1\" cannot be opened (%2), so Vellicot "
                "cannot make sure that no other copy of it uses the notes there. Make the folder "
                "yours and readable to you, then start Vellicot again.")
                .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            // A file system without locks (some network shares): nothing to coordinate with.
            return true;
        }
        refuseAsHeld();
        return false;
    }
    m_folderFd = fd;
    return true;
}

bool DataFolderLock::noteMayBeReplaced()
{
    const QString refusal =
        RegularFile::refusal(m_lockFile, std::numeric_limits<qint64>::max(), RegularFile::Links::Refused);
    if (!refusal.isEmpty()) {
        m_refusalMessage =
            QStringLiteral("Vellicot could not start: \"%1\" %2. Remove it, then start Vellicot again.")
                .arg(m_lockFile, refusal);
        return false;
    }
    // Only read, never written. A note this user cannot open (a run as root left it) is no
    // lock of an earlier build run by this user.
    const QByteArray name = QFile::encodeName(noteName());
    const int fd =
        ::openat(m_folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (held)
        refuseAsHeld();
    return !held;
}

void DataFolderLock::noteHolder()
{
    const QByteArray name = QFile::encodeName(noteName());
    const QByteArray fresh = QFile::encodeName(noteName() + freshNoteSuffix);
    // Left by a holder that ended while it wrote; only a holder of the folder writes here.
    ::unlinkat(m_folderFd, fresh.constData(), 0);
    const int fd = ::openat(m_folderFd, fresh.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    // Nobody else has this file open yet, so the lock is free; without locks it is not taken.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
    if (!written || ::renameat(m_folderFd, fresh.constData(), m_folderFd, name.constData()) != 0) {
        ::unlinkat(m_folderFd, fresh.constData(), 0);
        ::close(fd);
        return;
    }
    m_noteFd = fd;
}

void DataFolderLock::refuseAsHeld()
{
    m_refusalMessage =
        QStringLiteral("Vellicot could not start: another copy of Vellicot%1 keeps its notes in \"%2\"; it "
                       "runs in another login or desktop session. Quit that copy, then start Vellicot again.")
            .arg(holderDescription(), QFileInfo(m_lockFile).absolutePath());
}

QString DataFolderLock::holderDescription() const
{
    const std::optional<QByteArray> content = RegularFile::read(m_lockFile, largestLockFileBytes);
    bool ok = false;
    const qint64 pid = content ? content->trimmed().toLongLong(&ok) : 0;
    return ok && pid > 0 && runsVellicot(pid) ? QStringLiteral(" (process %1)").arg(pid) : QString();
}

QString DataFolderLock::noteName() const
{
    return QFileInfo(m_lockFile).fileName();
}
