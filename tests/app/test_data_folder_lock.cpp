#include "app/DataFolderLock.h"

#include "WithoutWaiting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// One holder at a time; the next one is told who holds it, and takes it once it is free.
// (flock locks belong to each open of the file, so two holders in one process exclude each
// other as two processes do.)
TEST(DataFolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vellicot/vellicot.lock"));
    auto first = std::make_unique<DataFolderLock>(file);
    ASSERT_TRUE(first->acquire());

    DataFolderLock second(file);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.refusalMessage().contains(QStringLiteral("(process %1)").arg(::getpid())))
        << second.refusalMessage().toStdString();
    EXPECT_TRUE(second.refusalMessage().contains(dir.filePath(QStringLiteral("Vellicot"))));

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
