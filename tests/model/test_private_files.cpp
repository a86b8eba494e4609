#include "model/PrivateFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

mode_t rightsOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

struct LinkCase
{
    const char *name;
    std::function<bool(const QString &)> makeTarget;
    std::function<bool(const QString &)> makePrivate;
    bool madePrivate; // what makePrivate gives for the link
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrivateFilesLink : public ::testing::TestWithParam<LinkCase>
{
};

// The database, the recordings, the screenshots and their folders are made private where
// they stand; a symbolic link in their place may name anybody's file or folder, whose rights
// stay as they are.
TEST_P(PrivateFilesLink, LeavesTheRightsOfWhatItNames)
{
    const LinkCase &c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(c.makeTarget(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    const QString link = dir.filePath(QStringLiteral("Vellicot"));
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(c.makePrivate(link), c.madePrivate);
    EXPECT_EQ(rightsOf(target), 0755u);
}

INSTANTIATE_TEST_SUITE_P(
    SymbolicLinks, PrivateFilesLink,
    ::testing::Values(LinkCase{"file",
                               [](const QString &at) {
                                   QFile file(at);
                                   return file.open(QIODevice::WriteOnly);
                               },
                               PrivateFiles::restrictFile, false},
                      LinkCase{"folder", [](const QString &at) { return QDir().mkdir(at); },
                               PrivateFiles::makeFolder, true}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

} // namespace
