#include <gtest/gtest.h>

#include <QStandardPaths>

// The test main must keep every test away from the user's own files.
TEST(TestSession, StandardLocationsArePrivate)
{
    const QString home = qEnvironmentVariable("HOME");
    ASSERT_FALSE(home.isEmpty());
    for (auto location : {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
                          QStandardPaths::GenericCacheLocation}) {
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(home))
            << QStandardPaths::writableLocation(location).toStdString();
    }
}
