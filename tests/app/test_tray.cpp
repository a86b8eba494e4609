#include "AppStateFixture.h"
#include "TestPaths.h"
#include "TestPrinters.h"
#include "TrayHost.h"

#include "app/MenuBarController.h"
#include "app/MenuBarMenuView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// Each click is one of its own. A click within the double-click interval of the one before, at
// the same place with the same button, reaches the application as a double click alone, and the
// tray icon (on an XEmbed tray) reports no click for it; the tests run one after another in a
// process and click the icon at the same place.
void clickAt(const QPoint &point, int button = 1)
{
    static QElapsedTimer sinceLastClick;
    if (sinceLastClick.isValid()) {
        waitUntil([] {
            return sinceLastClick.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval();
        });
    }
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                       QStringLiteral("click"), QString::number(button)});
    sinceLastClick.start();
}

// The area the X server shows a window in, in the root window's coordinates; null while the
// window is not viewable (unmapped itself, or inside an unmapped window).
QRect areaOnScreen(const QWidget &window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    if (!xwininfo.waitForFinished() || xwininfo.exitCode() != 0)
        return {};
    QHash<QString, QString> fields;
    for (const QString &line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (fields.value(QStringLiteral("Map State")) != QStringLiteral("IsViewable"))
        return {};
    return QRect(fields.value(QStringLiteral("Absolute upper-left X")).toInt(),
                 fields.value(QStringLiteral("Absolute upper-left Y")).toInt(),
                 fields.value(QStringLiteral("Width")).toInt(),
                 fields.value(QStringLiteral("Height")).toInt());
}

// Qt's own window for a tray icon on an XEmbed tray.
const QWidget *trayIconWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->objectName() == QStringLiteral("QSystemTrayIconSys");
    });
    return found == windows.cend() ? nullptr : *found;
}

void saveScreenShot(const QRect &area, const QString &name)
{
    const QString folder = QString::fromStdString(testpaths::binary("shots/"));
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(folder + name + QStringLiteral(".png"));
}

// Counts the times a window is shown: a popup closed and opened again by one click is shown
// twice, however quickly it went.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *window) { window->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace

// The tray item on a real display with a tray host (trayer), whose bar runs along the top
// right of the screen.
class TrayHostFixture : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/test-session";
        ASSERT_TRUE(startTrayHost(trayer));
        ASSERT_TRUE(waitUntil([]() { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    }

    void TearDown() override
    {
        controller.reset();
        trayer.terminate();
        trayer.waitForFinished(3000);
        AppStateFixture::TearDown();
    }

    // Makes the controller and waits until the tray host shows its icon whole at its bar's
    // right end, where a click reaches it.
    bool makeEmbedded()
    {
        make();
        controller = std::make_unique<MenuBarController>(*app);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return waitUntil(
            [&]() {
                const QRect shown = iconOnScreen();
                return screen.contains(shown) && shown.left() > screen.center().x();
            },
            5000);
    }

    QRect icon() const { return controller->statusItem()->geometry(); }

    // Where the icon is to be clicked. The host reparents Qt's window for it into its bar and
    // shows it when embedded; Qt learns the window's place from the window's own configure
    // events alone, so while the bar still grows and moves around it (its resize goes through
    // the window manager, late on a busy display) icon() can name a place the icon has left.
    QRect iconOnScreen() const
    {
        const QWidget *window = trayIconWindow();
        return window ? areaOnScreen(*window) : QRect();
    }

    QWidget &popover() const { return *controller->popover(); }

    QProcess trayer;
    std::unique_ptr<MenuBarController> controller;
};

// The icon embeds, and a click on it opens the popup under it.
TEST_F(TrayHostFixture, TrayIconEmbedsAndAClickOpensThePopup)
{
    ASSERT_TRUE(makeEmbedded());
    EXPECT_GT(icon().width(), 0);
    EXPECT_FALSE(popover().isVisible());

    clickAt(iconOnScreen().center());
    ASSERT_TRUE(waitUntil([&]() { return popover().isVisible(); }, 5000));
    EXPECT_EQ(popover().size(), QSize(280, 380));
    EXPECT_GE(popover().geometry().top(), icon().bottom());

    controller->togglePopover();
    EXPECT_FALSE(popover().isVisible());
}

// A click on the icon while the popup is open closes it, and it stays closed: the click is not
// passed on to the icon (a window of this application on an XEmbed tray), which would open it
// again. The next click opens it. Either button opens and closes it.
struct IconClicks
{
    const char *name;
    int opening;
    int closing;
};

using testsupport::PrintTo;

class IconClicksFixture : public TrayHostFixture, public ::testing::WithParamInterface<IconClicks>
{
};

TEST_P(IconClicksFixture, ASecondClickOnTheIconClosesThePopupForGood)
{
    ASSERT_TRUE(makeEmbedded());
    const ShowCounter shows(&popover());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect corner(screen.right() - 400, screen.top(), 400, 440);

    clickAt(iconOnScreen().center(), GetParam().opening);
    ASSERT_TRUE(waitUntil([&]() { return popover().isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover()));
    saveScreenShot(corner, QStringLiteral("tray-popup-open-%1").arg(QLatin1String(GetParam().name)));

    clickAt(iconOnScreen().center(), GetParam().closing);
    EXPECT_TRUE(waitUntil([&]() { return !popover().isVisible(); }, 5000));
    // Long enough for a click passed on to have reached the icon and opened the popup again.
    QTest::qWait(testsupport::timeLimit(1000));
    EXPECT_FALSE(popover().isVisible()) << "the closing click opened the popup again";
    EXPECT_EQ(shows.count(), 1) << "the closing click opened the popup again";
    saveScreenShot(corner, QStringLiteral("tray-popup-closed-%1").arg(QLatin1String(GetParam().name)));

    clickAt(iconOnScreen().center(), GetParam().opening);
    EXPECT_TRUE(waitUntil([&]() { return popover().isVisible(); }, 5000));
    EXPECT_EQ(shows.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Tray, IconClicksFixture,
                         ::testing::Values(IconClicks{"left_clicks", 1, 1}, IconClicks{"right_clicks", 3, 3},
                                           IconClicks{"left_opens_right_closes", 1, 3},
                                           IconClicks{"right_opens_left_closes", 3, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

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
    // Qt closes its popups when the application goes inactive. While the window manager still
    // hands the focus to this new window, a busy desktop can leave the application without an
    // active window for a moment after the popup has opened: it closed before the copy's click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
