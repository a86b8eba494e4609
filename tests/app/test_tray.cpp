#include "AppStateFixture.h"
#include "TrayHost.h"

#include "app/MenuBarController.h"
#include "app/MenuBarMenuView.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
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

namespace {

void clickAt(const QPoint &point)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

// The popup stays open to say "Copied!"; a click in another window of the application then
// acts there at once, and the popup closes.
TEST_F(AppStateFixture, AfterACopyAClickInAnotherWindowActsAtOnce)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/test-session";
    make();
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTimeUtc();
    note.transcriptRaw = note.transcriptClean = QStringLiteral("Buy milk");
    auto saving = app->noteStore()->saveNote(note);
    QCoro::waitFor(saving);

    QWidget window;
    window.setGeometry(200, 200, 400, 300);
    auto *settings = new QPushButton(QStringLiteral("Settings"), &window);
    settings->setGeometry(20, 20, 160, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(settings, &QPushButton::clicked);

    MenuBarController controller(*app);
    controller.togglePopover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.popover()));
    MenuRow *copy = controller.menuView()->copyRow();
    clickAt(copy->mapToGlobal(copy->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return copy->title() == QStringLiteral("Copied!"); }));
    EXPECT_EQ(clipboard.text().value_or(QString()), QStringLiteral("Buy milk"));
    EXPECT_TRUE(controller.popover()->isVisible());

    clickAt(settings->mapToGlobal(settings->rect().center()));
    EXPECT_TRUE(waitUntil([&] { return clicked.count() == 1; }, 5000)) << "the click was swallowed";
    EXPECT_FALSE(controller.popover()->isVisible());
}
