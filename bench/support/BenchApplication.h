#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QTemporaryDir>

#include <functional>

// Runs the benchmarks named on the command line in an application of their own: on the
// offscreen platform unless another is named, with a private home so that no benchmark reads
// or writes the user's settings and notes, and with the icons the application draws with.
// `beforeShutdown` lets a shared fixture go while the application still stands.
inline int runViewBenchmarks(int argc, char **argv, const std::function<void()> &beforeShutdown = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QApplication::setOrganizationName(QStringLiteral("Vellicot"));
    QApplication::setApplicationName(QStringLiteral("Vellicot"));
    QApplication application(argc, argv);
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (beforeShutdown)
        beforeShutdown();
    benchmark::Shutdown();
    return 0;
}
