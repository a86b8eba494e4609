#pragma once

#include <QProcess>
#include <QStringList>

// The tests' tray host: trayer as a bar along the top right of the screen, so an embedded
// icon sits at the bar's right end. Returns whether it started.
inline bool startTrayHost(QProcess &trayer)
{
    trayer.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                  QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                  QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                  QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false"),
                  QStringLiteral("--expand"), QStringLiteral("true")});
    return trayer.waitForStarted();
}
