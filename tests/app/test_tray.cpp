#include "AppStateFixture.h"
#include "TrayHost.h"

#include "app/MenuBarController.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>

// The tray item on a real display with a tray host (trayer): the icon embeds, and a click on
// it opens the popup under it.
TEST_F(AppStateFixture, TrayIconEmbedsAndAClickOpensThePopup)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/test-session";
    QProcess trayer;
    ASSERT_TRUE(startTrayHost(trayer));
    ASSERT_TRUE(waitUntil([]() { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));

    make();
    MenuBarController controller(*app);
    // The tray host embeds the icon, then places it at its bar's right end.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(
        waitUntil([&]() { return controller.statusItem()->geometry().left() > screen.center().x(); }, 5000));
    const QRect icon = controller.statusItem()->geometry();
    EXPECT_GT(icon.width(), 0);
    EXPECT_FALSE(controller.popover()->isVisible());

    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(icon.center().x()),
                       QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&]() { return controller.popover()->isVisible(); }, 5000));
    EXPECT_EQ(controller.popover()->size(), QSize(280, 380));
    EXPECT_GE(controller.popover()->geometry().top(), icon.bottom());

    controller.togglePopover();
    EXPECT_FALSE(controller.popover()->isVisible());
    trayer.terminate();
    trayer.waitForFinished(3000);
}
