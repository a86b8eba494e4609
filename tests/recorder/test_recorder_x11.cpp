// The recorder's panel on a real display (Xvfb 1920x1080 + openbox of scripts/test-session):
// where it appears, how a drag and a hide keep its place, and that it never takes the focus
// from the window the user types into.
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"
#include "TestDesktop.h"

#include "app/QtScheduler.h"
#include "model/Settings.h"
#include "platform/system/QtScreenInfo.h"
#include "recorder/FloatingRecorderController.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderPanel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

using testdesktop::waitFor;

class RecorderOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display) << "needs the X display of scripts/test-session";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
        recorderanimation::setInstant(true);
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        controller = std::make_unique<FloatingRecorderController>(model, *settings, screens, scheduler);
        // The pointer away from where the panels go.
        testdesktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("540")});
    }

    void TearDown() override
    {
        controller.reset();
        if (dock)
            XDestroyWindow(display, dock);
        if (display)
            XCloseDisplay(display);
    }

    void enter(const RecorderViewState &state)
    {
        model.set(state);
        QCoreApplication::processEvents();
    }

    // Where the X server has the panel's window, in root coordinates.
    QPoint onScreen()
    {
        XSync(display, False);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, controller->panel()->winId(), DefaultRootWindow(display), 0, 0, &x, &y,
                              &child);
        return {x, y};
    }

    bool panelAt(const QPoint &expected)
    {
        return waitFor([&] { return onScreen() == expected; }, 5000);
    }

    Window activeWindow()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        Window result = 0;
        if (XGetWindowProperty(display, DefaultRootWindow(display),
                               XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            result = *reinterpret_cast<Window *>(data);
        if (data)
            XFree(data);
        return result;
    }

    // A panel along the top of the screen that reserves a strip for itself, as desktop
    // panels do; the window manager then shrinks the work area.
    void addTopDock(int height)
    {
        const Window root = DefaultRootWindow(display);
        XSetWindowAttributes attributes{};
        dock = XCreateWindow(display, root, 0, 0, 1920, unsigned(height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, 0, &attributes);
        const Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&dockType), 1);
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 12);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 4);
        XMapWindow(display, dock);
        XSync(display, False);
    }

    // What the display shows around the panel, for a reviewer (a desktop without a compositor).
    void saveScreen(const QString &name)
    {
        QTest::qWait(300);
        const QString dir = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
        QDir().mkpath(dir);
        const QRect area = QRect(onScreen(), controller->panel()->size()).adjusted(-20, -20, 20, 20);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(dir + name);
    }

    Display *display = nullptr;
    Window dock = 0;
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    QtScreenInfo screens;
    QtScheduler scheduler;
    ScriptedRecorderModel model;
    std::unique_ptr<FloatingRecorderController> controller;
};

TEST_F(RecorderOnX11, AppearsCentredAboveTheBottomAndKeepsADraggedPlace)
{
    enter(fixtures::recording());
    ASSERT_TRUE(controller->panel());
    EXPECT_TRUE(panelAt(QPoint(650, 1080 - 34 - 136))) << onScreen().x() << "," << onScreen().y();
    saveScreen(QStringLiteral("recorder-panel-x11-recording.png"));

    // Drag by the pill's left end (the pill is 260 by 46, centred in the 620 by 136 panel).
    const QPoint grab(650 + 180 + 14, 910 + 45 + 23);
    ASSERT_TRUE(testdesktop::xdotool(
        {QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())}));
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTest::qWait(100);
    for (int step = 1; step <= 5; ++step) {
        testdesktop::xdotool({QStringLiteral("mousemove"), QString::number(grab.x() - 60 * step),
                              QString::number(grab.y() - 100 * step)});
        QTest::qWait(50);
    }
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QPoint dragged(650 - 300, 910 - 500);
    ASSERT_TRUE(panelAt(dragged)) << onScreen().x() << "," << onScreen().y();

    enter(RecorderViewState{});
    EXPECT_TRUE(waitFor([this] { return !controller->panel()->isVisible(); }));
    enter(fixtures::recording());
    EXPECT_TRUE(panelAt(dragged)) << onScreen().x() << "," << onScreen().y();
    EXPECT_EQ(settings->value(FloatingRecorderController::originXKey).toDouble(), 350);
    EXPECT_EQ(settings->value(FloatingRecorderController::originYKey).toDouble(), 1080 - 410 - 136);
}

TEST_F(RecorderOnX11, AnOffScreenOriginIsClamped)
{
    settings->setValue(FloatingRecorderController::originXKey, 4000.0);
    settings->setValue(FloatingRecorderController::originYKey, 3000.0);
    enter(fixtures::recording());
    EXPECT_TRUE(panelAt(QPoint(1920 - 620, 0))) << onScreen().x() << "," << onScreen().y();
}

TEST_F(RecorderOnX11, NotchHangsEightBelowTheWorkArea)
{
    addTopDock(30);
    ASSERT_TRUE(waitFor([] { return QGuiApplication::primaryScreen()->availableGeometry().top() == 30; }))
        << "the window manager did not reserve the dock's strip";
    RecorderViewState state = fixtures::recording();
    state.pillPositionMode = PillPositionMode::notch;
    enter(state);
    EXPECT_TRUE(panelAt(QPoint(650, 30 + 8))) << onScreen().x() << "," << onScreen().y();
    saveScreen(QStringLiteral("recorder-panel-x11-notch.png"));
    // Above the dock too, which only a window outside the window manager's stacking can be.
    EXPECT_TRUE(controller->panel()->bypassesWindowManager());
}

TEST_F(RecorderOnX11, NeverTakesTheFocusFromTheWindowBeingTypedInto)
{
    testdesktop::TestWindow editor;
    ASSERT_TRUE(editor.start(QStringLiteral("editor"), QStringLiteral("Draft")));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == editor.windowId(); }));

    for (const RecorderViewState &state : {fixtures::recording(), fixtures::saved()}) {
        enter(state);
        ASSERT_TRUE(waitFor([this] { return controller->panel()->isVisible(); }));
        QTest::qWait(200);
        EXPECT_EQ(activeWindow(), editor.windowId());
    }
    // A click on the pill leaves the focus where it was too.
    enter(fixtures::recording());
    const QPoint pill = onScreen() + QPoint(180 + 14, 45 + 23);
    testdesktop::xdotool({QStringLiteral("mousemove"), QString::number(pill.x()), QString::number(pill.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(200);
    EXPECT_EQ(activeWindow(), editor.windowId());
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("type"), QStringLiteral("still here")}));
    EXPECT_TRUE(waitFor([&] { return editor.fieldText() == QStringLiteral("still here"); }))
        << editor.fieldText().toStdString();
}

TEST_F(RecorderOnX11, ClicksBesideThePillReachTheWindowBelow)
{
    enter(fixtures::recording());
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    const auto windowUnderPointer = [](const QPoint &point) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                       QStringLiteral("getmouselocation")});
        xdotool.waitForFinished(5000);
        const QString output = QString::fromUtf8(xdotool.readAllStandardOutput());
        return output.section(QStringLiteral("window:"), 1).trimmed().toULongLong();
    };
    // The top-level window there (the window manager's frame of the panel, or the root).
    const quint64 onPill = windowUnderPointer(QPoint(650 + 180 + 14, 910 + 45 + 23));
    const quint64 desktop = windowUnderPointer(QPoint(5, 5));
    EXPECT_NE(onPill, desktop);
    EXPECT_EQ(windowUnderPointer(QPoint(650 + 40, 910 + 10)), desktop)
        << "the empty margin lets clicks through";
    EXPECT_EQ(windowUnderPointer(QPoint(650 + 620 - 20, 910 + 136 - 10)), desktop);
}

} // namespace
