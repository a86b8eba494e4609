#include "platform/system/QtScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

ScreenDescription describe(const QScreen *screen)
{
    return {screen->name(), screen->geometry(), screen->availableGeometry(), QMargins()};
}

} // namespace

QtScreenInfo::QtScreenInfo(QObject *parent)
    : ScreenInfo(parent)
{
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        Q_EMIT screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenInfo::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenInfo::screensChanged);
}

void QtScreenInfo::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenInfo::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenInfo::screensChanged);
}

QList<ScreenDescription> QtScreenInfo::screens() const
{
    QList<ScreenDescription> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append(describe(screen));
    return result;
}

std::optional<ScreenDescription> QtScreenInfo::mainScreen() const
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return describe(screen);
    return std::nullopt;
}

QPoint QtScreenInfo::cursorPosition() const
{
    return QCursor::pos();
}
