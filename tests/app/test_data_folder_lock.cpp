#include "app/DataFolderLock.h"

#include "TestPrinters.h"
#include "WithoutWaiting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// One holder at a time; the next one is told that another copy holds it, and where, and takes
// it once it is free. (flock locks belong to each open of the file, so two holders in one
// process exclude each other as two processes do.) The holder notes its process id, but this
// test program is no Vellicot, so the refusal names no process.
TEST(DataFolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot/vellicot.lock"));
    auto first = std::make_unique<DataFolderLock>(file);
    ASSERT_TRUE(first->acquire());
    QFile note(file);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), QByteArray::number(::getpid()) + '\n');

    DataFolderLock second(file);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(
        second.refusalMessage().contains(QStringLiteral("another copy of Vellicot keeps its notes in \"%1\"")
                                             .arg(dir.filePath(QStringLiteral("Vellicot")))))
        << second.refusalMessage().toStdString();

    first.reset();
    EXPECT_TRUE(second.acquire());
}

// Something standing in the lock file's place is named, and never waited on.
TEST(DataFolderLock, FifoInItsPlaceIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vellicot.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    DataFolderLock lock(file);
    EXPECT_FALSE(withoutWaiting([&] { return lock.acquire(); }, [&] { releaseFifo(file); }));
    EXPECT_TRUE(lock.refusalMessage().contains(file + QStringLiteral("\" is a FIFO")))
        << lock.refusalMessage().toStdString();
}

struct LinkCase
{
    const char *name;
    bool targetExists;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataFolderLockLink : public ::testing::TestWithParam<LinkCase>
{
};

// A symbolic link in the lock file's place is refused like a FIFO: the file it names is
// neither made nor written over with the process id.
TEST_P(DataFolderLockLink, IsRefusedAndWhatItNamesStaysAsItWas)
{
    const LinkCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("passwd"));
    const QByteArray content("root:x:0:0:root:/root:/bin/bash\n");
    if (c.targetExists) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    }
    const QString lockFile = dir.filePath(QStringLiteral("Vellicot/vellicot.lock"));
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("Vellicot"))));
    ASSERT_TRUE(QFile::link(target, lockFile));

    DataFolderLock lock(lockFile);
    EXPECT_FALSE(lock.acquire());
    EXPECT_TRUE(lock.refusalMessage().contains(lockFile + QStringLiteral("\" is a symbolic link")))
        << lock.refusalMessage().toStdString();
    if (c.targetExists) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u);
    } else {
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(SymbolicLinks, DataFolderLockLink,
                         ::testing::Values(LinkCase{"toAFile", true}, LinkCase{"toNothing", false}),
                         [](const ::testing::TestParamInfo<LinkCase> &info) {
                             return std::string(info.param.name);
                         });

namespace {

using testsupport::PrintTo;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The user who starts Vellicot. The rows are about files that user cannot open, and the
// superuser opens every file: run as root (as in CI), the copies start as "nobody", in a
// folder of theirs, among files root left behind, which is how a run as root bites a later
// run of the user. Otherwise the copies start as the test's own user.
class StartingUser
{
public:
    static constexpr uid_t nobody = 65534;

    StartingUser()
    {
        if (switches()) {
            m_switched = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
        }
    }
    ~StartingUser()
    {
        if (switches()) {
            [[maybe_unused]] const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
        }
    }
    StartingUser(const StartingUser &) = delete;
    StartingUser &operator=(const StartingUser &) = delete;

    bool ready() const { return !switches() || m_switched; }

    // Whether the copies start as another user than the test's.
    static bool switches() { return ::getuid() == 0; }
    // Hands a file or folder the test made to the starting user.
    static bool give(const QString &path)
    {
        return !switches() || ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
    }

private:
    bool m_switched = false;
};

// A file of the user's that is no lock file.
const QByteArray usersOwnNotes("the user's own notes\n");

struct TamperRow
{
    const char *name;
    // Done to the lock file's place before the first copy starts, by the test's own user.
    std::function<bool(const QString &lockFile, const QString &usersFile)> before;
    // Done while the first copy runs, by the starting user.
    std::function<bool(const QString &lockFile)> whileHeld;
    // Whether the lock file still notes the first copy's process.
    bool notesHolder;
};

bool nothing(const QString &)
{
    return true;
}

bool untouched(const QString &, const QString &)
{
    return true;
}

} // namespace

class DataFolderLockTampered : public ::testing::TestWithParam<TamperRow>
{
};

// Whatever is done to the lock file, before the first copy starts or while it runs, a second
// copy is refused and told where the notes are; no file of the user's is written into.
TEST_P(DataFolderLockTampered, NeverLetsASecondCopyIn)
{
    const TamperRow &row = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    const QString lockFile = folder + QStringLiteral("/vellicot.lock");
    const QString usersFile = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(write(usersFile, usersOwnNotes));
    for (const QString &path : {dir.path(), folder, usersFile})
        ASSERT_TRUE(StartingUser::give(path)) << path.toStdString();
    ASSERT_TRUE(row.before(lockFile, usersFile));

    StartingUser startingUser;
    ASSERT_TRUE(startingUser.ready());
    DataFolderLock first(lockFile);
    ASSERT_TRUE(first.acquire()) << first.refusalMessage().toStdString();
    ASSERT_TRUE(row.whileHeld(lockFile));

    DataFolderLock second(lockFile);
    EXPECT_FALSE(second.acquire());
    const QString message = second.refusalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("another copy of Vellicot"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(folder))) << message.toStdString();
    // This test program is no Vellicot: its process is never named.
    EXPECT_FALSE(message.contains(QStringLiteral("(process"))) << message.toStdString();
    EXPECT_EQ(contentOf(lockFile) == QByteArray::number(::getpid()) + '\n', row.notesHolder)
        << contentOf(lockFile).toStdString();
    EXPECT_EQ(contentOf(usersFile), usersOwnNotes);
}

INSTANTIATE_TEST_SUITE_P(
    LockFile, DataFolderLockTampered,
    ::testing::Values(
        // As a run as root leaves it: root's, readable to root alone, naming root's process.
        // The test's own user, when it is not root, takes its own rights away instead.
        TamperRow{"unopenable",
                  [](const QString &lockFile, const QString &) {
                      return write(lockFile, "99999999\n") &&
                          ::chmod(QFile::encodeName(lockFile).constData(),
                                  StartingUser::switches() ? 0600 : 0000) == 0;
                  },
                  nothing, true},
        TamperRow{"deletedWhileHeld", untouched,
                  [](const QString &lockFile) { return QFile::remove(lockFile); }, false},
        TamperRow{"replacedWhileHeld", untouched,
                  [](const QString &lockFile) {
                      const QString replacement = lockFile + QStringLiteral(".replacement");
                      return write(replacement, "not a process id\n") &&
                          ::rename(QFile::encodeName(replacement).constData(),
                                   QFile::encodeName(lockFile).constData()) == 0;
                  },
                  false},
        TamperRow{"hardLinkInItsPlace",
                  [](const QString &lockFile, const QString &usersFile) {
                      return ::link(QFile::encodeName(usersFile).constData(),
                                    QFile::encodeName(lockFile).constData()) == 0;
                  },
                  nothing, true}),
    [](const ::testing::TestParamInfo<TamperRow> &info) { return std::string(info.param.name); });

// An earlier build locked the lock file alone: while one of those runs, holding it, a start
// is refused, and the file it holds is left as it is. (The earlier build here is this test,
// whose process is no Vellicot and is not named.)
TEST(DataFolderLock, AnEarlierBuildHoldingTheLockFileIsRespected)
{
    QTemporaryDir dir;
    const QString lockFile = dir.filePath(QStringLiteral("Vellicot/vellicot.lock"));
    const QByteArray earlierNote = QByteArray::number(::getpid()) + '\n';
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("Vellicot"))));
    ASSERT_TRUE(write(lockFile, earlierNote));
    const int earlier = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);

    DataFolderLock lock(lockFile);
    EXPECT_FALSE(lock.acquire());
    EXPECT_TRUE(lock.refusalMessage().contains(QStringLiteral("another copy of Vellicot keeps its notes")))
        << lock.refusalMessage().toStdString();
    EXPECT_EQ(contentOf(lockFile), earlierNote);

    // Once it ends, the lock is taken, and an earlier build started then is kept out in turn.
    ::close(earlier);
    ASSERT_TRUE(lock.acquire()) << lock.refusalMessage().toStdString();
    const int later = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(later, 0);
    EXPECT_NE(::flock(later, LOCK_EX | LOCK_NB), 0);
    ::close(later);
}

// A data folder the starting user cannot open (a run as root made it) cannot be locked: the
// start is refused, naming the folder and what to do, rather than run unguarded.
TEST(DataFolderLock, AFolderThatCannotBeOpenedIsNamed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Vellicot"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(StartingUser::give(dir.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), StartingUser::switches() ? 0700 : 0000), 0);

    StartingUser startingUser;
    ASSERT_TRUE(startingUser.ready());
    DataFolderLock lock(folder + QStringLiteral("/vellicot.lock"));
    EXPECT_FALSE(lock.acquire());
    const QString message = lock.refusalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("\"%1\" cannot be opened").arg(folder)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Make the folder yours"))) << message.toStdString();
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

namespace {

struct HolderNote
{
    const char *name;
    // The process id the lock file holds; the guard ends what the row started.
    std::function<qint64(std::unique_ptr<QProcess> &started)> pid;
};

// A program that runs until it is ended, and is no Vellicot.
qint64 anotherProgram(std::unique_ptr<QProcess> &started)
{
    started = std::make_unique<QProcess>();
    started->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    return started->waitForStarted() ? started->processId() : 0;
}

qint64 aProcessThatEnded(std::unique_ptr<QProcess> &)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    const qint64 pid = ended.waitForStarted() ? ended.processId() : 0;
    return ended.waitForFinished() ? pid : 0;
}

qint64 thisTestProgram(std::unique_ptr<QProcess> &)
{
    return ::getpid();
}

} // namespace

class DataFolderLockHolderNote : public ::testing::TestWithParam<HolderNote>
{
};

// The refusal names the process the lock file notes only while that process runs Vellicot: a
// number of a process that ended, or of another program, would send the user to end the wrong
// one.
TEST_P(DataFolderLockHolderNote, NamesNoProcessThatIsNotAVellicotRunning)
{
    QTemporaryDir dir;
    const QString lockFile = dir.filePath(QStringLiteral("Vellicot/vellicot.lock"));
    DataFolderLock first(lockFile);
    ASSERT_TRUE(first.acquire()) << first.refusalMessage().toStdString();
    std::unique_ptr<QProcess> started;
    const auto end = qScopeGuard([&] {
        if (started) {
            started->kill();
            started->waitForFinished();
        }
    });
    const qint64 pid = GetParam().pid(started);
    ASSERT_GT(pid, 0);
    const QString replacement = lockFile + QStringLiteral(".replacement");
    ASSERT_TRUE(write(replacement, QByteArray::number(pid) + '\n'));
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(lockFile).constData()),
              0);

    DataFolderLock second(lockFile);
    EXPECT_FALSE(second.acquire());
    const QString message = second.refusalMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("another copy of Vellicot keeps its notes")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("(process"))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Holders, DataFolderLockHolderNote,
                         ::testing::Values(HolderNote{"anotherProgram", anotherProgram},
                                           HolderNote{"aProcessThatEnded", aProcessThatEnded},
                                           HolderNote{"thisTestProgram", thisTestProgram}),
                         testsupport::RowTestName());
