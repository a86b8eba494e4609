#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <cstdlib>

// Every Qt test binary runs against its own empty home: the user's notes, settings and
// models are never touched, and binaries running side by side never see each other's files.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vellicot-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    // Tests run side by side in one session; each gets its own runtime folder, so a temporary
    // folder one test leaves there while it runs is never seen by another.
    const QByteArray runtime = root + "/runtime";
    if (!QDir().mkpath(QString::fromUtf8(runtime)) ||
        !QFile::setPermissions(QString::fromUtf8(runtime),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 2;
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);

    QApplication::setOrganizationName(QStringLiteral("Vellicot"));
    QApplication::setApplicationName(QStringLiteral("Vellicot"));
    QApplication app(argc, argv);
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    return RUN_ALL_TESTS();
}
