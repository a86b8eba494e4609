#include "app/DataFolderLock.h"

#include "WithoutWaiting.h"

#include <gtest/gtest.h>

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
