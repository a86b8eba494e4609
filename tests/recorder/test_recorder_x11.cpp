// The recorder's panel on a real display (Xvfb 1920x1080 + openbox of scripts/test-session):
// where it appears, how a drag and a hide keep its place, and that it never takes the focus
// from the window the user types into.
#include "RecorderFixtures.h"
#include "ScriptedRecorderModel.h"
#include "TestDesktop.h"
#include "TestPrinters.h"

#include "app/QtScheduler.h"
#include "model/Settings.h"
#include "platform/system/QtScreenInfo.h"
#include "platform/x11/X11FloatingWindowDesktop.h"
#include "recorder/FloatingNotchRecorderView.h"
#include "recorder/FloatingPillStyle.h"
#include "recorder/FloatingRecorderController.h"
#include "recorder/FloatingRecorderPillView.h"
#include "recorder/FloatingRecorderSurfaceView.h"
#include "recorder/NotchCategoryChip.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderPanel.h"
#include "recorder/RecorderPopover.h"
#include "recorder/SavedToastView.h"
#include "recorder/SymbolButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

namespace {

using testdesktop::waitFor;

// Runs the recorder panel against the real X server and window manager of the test session. SetUp
// opens a second Xlib connection for the checks, keeps settings in a temporary directory, and
// builds the controller over a scripted model, Qt's screen info and scheduler, and the X11
// desktop. Each test pushes view states through enter() and then reads back what the server and
// window manager did: the window's root position, _NET_ACTIVE_WINDOW, stacking among the root's
// children, EWMH cardinals and map state. Pointer and keyboard input goes through xdotool, so the
// window manager sees real input. ToastPickerClosing reuses the fixture for a table of ways to
// close the saved toast's pickers, and checks the model's recorded calls afterwards.
class RecorderOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is a separate client connection, so the checks see the server's view rather than
        // what Qt believes about its own windows.
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display) << "needs the X display of scripts/test-session";
        // Every expected coordinate below assumes this 1920 by 1080 primary screen at the origin,
        // so a different session fails here instead of in each test.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
        // Set before the controller exists, so it holds for every panel the tests show.
        recorderanimation::setInstant(true);
        // The settings file lives in the temporary directory, so a stored panel origin from one
        // test never reaches another. dir is declared before settings, so the directory outlives
        // the Settings object that writes into it.
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        desktop = std::make_unique<X11FloatingWindowDesktop>(X11Connection::open());
        // The controller is given a plain pointer to desktop, which is why TearDown resets it
        // before the desktop.
        controller =
            std::make_unique<FloatingRecorderController>(model, *settings, screens, scheduler, desktop.get());
        // The pointer away from where the panels go.
        testdesktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("540")});
    }

    void TearDown() override
    {
        // The controller goes first, because it was built over desktop.get() and must not outlive
        // the desktop it points at.
        controller.reset();
        desktop.reset();
        // Only the compositor test starts xcompmgr. Stopping it here keeps later tests on an
        // uncomposited desktop, which PicturesWithAndWithoutACompositor asserts at its start.
        if (compositor.state() != QProcess::NotRunning) {
            compositor.kill();
            compositor.waitForFinished(3000);
        }
        // The dock is destroyed on the connection that created it, before that connection closes.
        if (dock)
            XDestroyWindow(display, dock);
        if (display)
            XCloseDisplay(display);
    }

    // A single processEvents pass delivers the model's change to the controller. Window-manager
    // effects can still lag behind, so tests follow with waitFor or panelAt.
    void enter(const RecorderViewState &state)
    {
        model.set(state);
        QCoreApplication::processEvents();
    }

    // Where the X server has the panel's window, in root coordinates.
    QPoint onScreen()
    {
        // XSync first, so earlier requests on this connection, such as the dock's, are processed
        // before the position is read.
        XSync(display, False);
        int x = 0;
        int y = 0;
        Window child = 0;
        // Translating the window's (0, 0) to the root gives its absolute position, even when a
        // window manager frame makes the window a child of something other than the root.
        XTranslateCoordinates(display, controller->panel()->winId(), DefaultRootWindow(display), 0, 0, &x, &y,
                              &child);
        return {x, y};
    }

    bool panelAt(const QPoint &expected)
    {
        // Polls for up to 5 s, since the window manager moves and maps windows asynchronously. It
        // returns false on timeout, so callers can print the last position seen.
        return waitFor([&] { return onScreen() == expected; }, 5000);
    }

    // Returns the window id held in the root's _NET_ACTIVE_WINDOW, or 0 when the property is
    // missing, has another type or is empty. Tests compare it with the editor's or player's id to
    // show the panel never became the active window.
    Window activeWindow()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        Window result = 0;
        // Asks for one 32-bit item of type WINDOW at offset 0. The value is used only when the
        // call succeeded and returned exactly one item.
        if (XGetWindowProperty(display, DefaultRootWindow(display),
                               XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            result = *reinterpret_cast<Window *>(data);
        // Freed whenever Xlib returned data, including a reply of the wrong count.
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
        // The dock spans the full screen width and is height pixels tall at the top-left, so the
        // strut below covers the whole top edge.
        dock = XCreateWindow(display, root, 0, 0, 1920, unsigned(height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, 0, &attributes);
        const Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&dockType), 1);
        // _NET_WM_STRUT_PARTIAL's twelve values are left, right, top and bottom, followed by
        // start/end pairs. Here top is the height and top_start_x..top_end_x is 0..1919, the full
        // width. With a height of 30, the window manager's work area then begins at y 30.
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 12);
        // The older _NET_WM_STRUT takes the first four of the same values, for managers that read
        // only that property.
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(strut), 4);
        XMapWindow(display, dock);
        XSync(display, False);
    }

    // What the display shows around the panel, for a reviewer (a desktop without a compositor).
    // The panel and, when given, more of the screen around it (a popover it opened).
    void saveScreen(const QString &name, const QRect &alsoShow = QRect())
    {
        // Gives the panel, and any popover, time to paint before the screen is grabbed.
        QTest::qWait(300);
        // Pictures go into a shots directory under the build directory, which is created if
        // needed.
        const QString dir = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
        QDir().mkpath(dir);
        // A null alsoShow leaves the panel's rectangle as it is, since QRect::united returns the
        // other rectangle when one is null. The 20-pixel margin adds surroundings: a panel at
        // (650, 910) gives a grab from (630, 890), 660 by 176.
        const QRect area =
            QRect(onScreen(), controller->panel()->size()).united(alsoShow).adjusted(-20, -20, 20, 20);
        // Window 0 grabs from the whole screen, so the picture shows what the display shows, other
        // windows included.
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(dir + name);
    }

    Display *display = nullptr;
    // The window made by addTopDock, or 0 when the test made none; TearDown destroys it only when
    // it is set.
    Window dock = 0;
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    QtScreenInfo screens;
    QtScheduler scheduler;
    ScriptedRecorderModel model;
    std::unique_ptr<X11FloatingWindowDesktop> desktop;
    std::unique_ptr<FloatingRecorderController> controller;
    // Runs xcompmgr only in the compositor test; otherwise it stays NotRunning.
    QProcess compositor;

    // Reads the first 32-bit CARDINAL of a window property, or 0 when the property is missing, of
    // another type or empty. Xlib returns format-32 items as C longs, so the value is masked to 32
    // bits. For example, 0xFFFFFFFF, which EWMH uses in _NET_WM_DESKTOP for all desktops, then
    // compares equal to 0xFFFFFFFFul.
    unsigned long cardinal(Window window, const char *name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        unsigned long result = 0;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            result = *reinterpret_cast<unsigned long *>(data) & 0xFFFFFFFFul; // Xlib widens to long
        if (data)
            XFree(data);
        return result;
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes{};
        // IsViewable needs the window and every one of its ancestors to be mapped, so it also
        // catches a window manager hiding the frame, not only the panel itself.
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The window's ancestor that is a child of the root (its frame, when a manager has one).
    Window topLevelOf(Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        // Walks up one parent per XQueryTree call, freeing the unused child list each time. It
        // stops when the parent is the root or the call fails, returning the last window reached;
        // a window that is already a root child comes back unchanged.
        while (XQueryTree(display, window, &root, &parent, &children, &count)) {
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return window;
            window = parent;
        }
        return window;
    }

    // Position of a top-level window in the root's stacking order (higher is nearer the top).
    int stackingIndex(Window window)
    {
        // Compares frames rather than client windows, since a reparenting manager stacks frames
        // among the root's children.
        const Window top = topLevelOf(window);
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        int index = -1;
        // XQueryTree lists the root's children from bottom to top, so the index grows towards the
        // top; -1 means the top-level window was not found.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                if (children[i] == top)
                    index = int(i);
            }
            if (children)
                XFree(children);
        }
        return index;
    }

    void makeFullScreen(Window window)
    {
        // Asks the window manager, through an EWMH client message to the root, to add the
        // full-screen state to the window.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
        // Source indication 1 marks the request as coming from a normal application; data.l[2],
        // the absent second property, stays zero.
        event.xclient.data.l[3] = 1;
        // EWMH requires these two masks on a message sent to the root, so the manager, which
        // selects substructure redirect there, receives it.
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }

    bool hasCompositor()
    {
        // A compositing manager owns the _NET_WM_CM_S0 selection for screen 0 while it runs, so no
        // owner means no compositor.
        return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != None;
    }

    void hover(QWidget *widget)
    {
        // The widget's centre in global coordinates, which equal root coordinates on this single
        // screen at the origin.
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        // Two steps, so the widget sees the pointer arrive and then rest on it.
        testdesktop::xdotool(
            {QStringLiteral("mousemove"), QString::number(centre.x() - 3), QString::number(centre.y())});
        QTest::qWait(50);
        testdesktop::xdotool(
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    }
};

TEST_F(RecorderOnX11, AppearsCentredAboveTheBottomAndKeepsADraggedPlace)
{
    enter(fixtures::recording());
    ASSERT_TRUE(controller->panel());
    // The 620 by 136 panel centred on 1920 gives x = 650, and sitting 34 above the bottom gives y
    // = 1080 - 34 - 136 = 910.
    EXPECT_TRUE(panelAt(QPoint(650, 1080 - 34 - 136))) << onScreen().x() << "," << onScreen().y();
    saveScreen(QStringLiteral("recorder-panel-x11-recording.png"));

    // Drag by the pill's left end (the pill is 260 by 46, centred in the 620 by 136 panel).
    const QPoint grab(650 + 180 + 14, 910 + 45 + 23);
    // The grab point works out to (844, 978). 180 + 14 from the panel's left lands 14 pixels
    // inside the pill's left end, and 45 + 23 is the pill's vertical centre.
    ASSERT_TRUE(testdesktop::xdotool(
        {QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())}));
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The pause lets the press reach the pill before the pointer moves, so the moves that follow
    // are handled as a drag from it.
    QTest::qWait(100);
    // Five steps of (-60, -100) move the pointer by (-300, -500) in all, which is where the
    // panel's origin must end up: (650 - 300, 910 - 500) = (350, 410).
    for (int step = 1; step <= 5; ++step) {
        testdesktop::xdotool({QStringLiteral("mousemove"), QString::number(grab.x() - 60 * step),
                              QString::number(grab.y() - 100 * step)});
        QTest::qWait(50);
    }
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QPoint dragged(650 - 300, 910 - 500);
    ASSERT_TRUE(panelAt(dragged)) << onScreen().x() << "," << onScreen().y();

    // The empty state hides the panel; showing it again must use the dragged place rather than the
    // default one.
    enter(RecorderViewState{});
    EXPECT_TRUE(waitFor([this] { return !controller->panel()->isVisible(); }));
    enter(fixtures::recording());
    EXPECT_TRUE(panelAt(dragged)) << onScreen().x() << "," << onScreen().y();
    // The stored origin is (350, 534). x is the panel's left edge, while y counts from the
    // screen's bottom to the panel's bottom: 1080 - 410 - 136 = 534.
    EXPECT_EQ(settings->value(FloatingRecorderController::originXKey).toDouble(), 350);
    EXPECT_EQ(settings->value(FloatingRecorderController::originYKey).toDouble(), 1080 - 410 - 136);
}

TEST_F(RecorderOnX11, AnOffScreenOriginIsClamped)
{
    // With y counted up from the bottom, 3000 asks for far above the top and 4000 for far past the
    // right edge. The panel is expected to be pulled back to the nearest fully visible place: x =
    // 1920 - 620 = 1300 and y = 0.
    settings->setValue(FloatingRecorderController::originXKey, 4000.0);
    settings->setValue(FloatingRecorderController::originYKey, 3000.0);
    enter(fixtures::recording());
    EXPECT_TRUE(panelAt(QPoint(1920 - 620, 0))) << onScreen().x() << "," << onScreen().y();
}

TEST_F(RecorderOnX11, NotchHangsEightBelowTheWorkArea)
{
    addTopDock(30);
    // Qt's available geometry follows the work area the window manager publishes, which can take a
    // moment after the dock maps.
    ASSERT_TRUE(waitFor([] { return QGuiApplication::primaryScreen()->availableGeometry().top() == 30; }))
        << "the window manager did not reserve the dock's strip";
    RecorderViewState state = fixtures::recording();
    state.pillPositionMode = PillPositionMode::notch;
    enter(state);
    // With a 30-pixel strip reserved, the notch is expected at y = 30 + 8 = 38, still centred at x
    // = 650.
    EXPECT_TRUE(panelAt(QPoint(650, 30 + 8))) << onScreen().x() << "," << onScreen().y();
    saveScreen(QStringLiteral("recorder-panel-x11-notch.png"));
    // Above the dock too, which only a window outside the window manager's stacking can be.
    EXPECT_TRUE(controller->panel()->bypassesWindowManager());
}

TEST_F(RecorderOnX11, NeverTakesTheFocusFromTheWindowBeingTypedInto)
{
    // A separate client window takes the focus first, so any activation of the panel would show up
    // as a change of _NET_ACTIVE_WINDOW.
    testdesktop::TestWindow editor;
    ASSERT_TRUE(editor.start(QStringLiteral("editor"), QStringLiteral("Draft")));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == editor.windowId(); }));

    // Both the recording pill and the saved toast are shown over the focused editor. Each gets
    // time after becoming visible, so a late activation would still be seen.
    for (const RecorderViewState &state : {fixtures::recording(), fixtures::saved()}) {
        enter(state);
        ASSERT_TRUE(waitFor([this] { return controller->panel()->isVisible(); }));
        QTest::qWait(200);
        EXPECT_EQ(activeWindow(), editor.windowId());
    }
    // A click on the pill leaves the focus where it was too.
    enter(fixtures::recording());
    // This is the pill's left end, as in the drag test: 14 pixels in from its left and at its
    // vertical centre.
    const QPoint pill = onScreen() + QPoint(180 + 14, 45 + 23);
    testdesktop::xdotool({QStringLiteral("mousemove"), QString::number(pill.x()), QString::number(pill.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(200);
    EXPECT_EQ(activeWindow(), editor.windowId());
    // Typing checks the keyboard focus itself, not only the manager's property: the text has to
    // land in the editor's field.
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("type"), QStringLiteral("still here")}));
    EXPECT_TRUE(waitFor([&] { return editor.fieldText() == QStringLiteral("still here"); }))
        << editor.fieldText().toStdString();
}

TEST_F(RecorderOnX11, ClicksBesideThePillReachTheWindowBelow)
{
    enter(fixtures::recording());
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    // Moves the pointer, then asks xdotool which window lies under it. The id is parsed from the
    // text after "window:" in its output, and comes back as 0 when it cannot be parsed.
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
    // The top-left corner is far from the panel, so this id serves as the reference for "not the
    // panel".
    const quint64 desktop = windowUnderPointer(QPoint(5, 5));
    EXPECT_NE(onPill, desktop);
    // (690, 920) is in the panel's top-left margin, left of the pill, which spans x 830 to 1090
    // and y 955 to 1001.
    EXPECT_EQ(windowUnderPointer(QPoint(650 + 40, 910 + 10)), desktop)
        << "the empty margin lets clicks through";
    // (1250, 1036) sits near the panel's bottom-right corner, also outside the pill.
    EXPECT_EQ(windowUnderPointer(QPoint(650 + 620 - 20, 910 + 136 - 10)), desktop);
}

TEST_F(RecorderOnX11, StaysWithTheUserOnEveryWorkspace)
{
    // Two workspaces let the panel be checked after switching to the second one; the last lines
    // restore a single workspace.
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("2")}));
    enter(fixtures::recording());
    ASSERT_TRUE(waitFor([this] { return controller->panel()->isVisible(); }));
    const Window panel = controller->panel()->winId();
    ASSERT_TRUE(testdesktop::xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")}));
    ASSERT_TRUE(
        waitFor([this] { return cardinal(DefaultRootWindow(display), "_NET_CURRENT_DESKTOP") == 1; }));
    // Gives the manager time to hide the first workspace's windows before the panel is checked.
    QTest::qWait(300);
    EXPECT_TRUE(viewable(panel)) << "still on screen on the second workspace";
    // 0xFFFFFFFF in _NET_WM_DESKTOP is EWMH's value for a window shown on all desktops.
    EXPECT_EQ(cardinal(panel, "_NET_WM_DESKTOP"), 0xFFFFFFFFul);
    // Hidden and shown again on the second workspace, it keeps all of it.
    enter(RecorderViewState{});
    enter(fixtures::recording());
    EXPECT_TRUE(waitFor([&] { return viewable(panel); }));
    EXPECT_EQ(cardinal(panel, "_NET_WM_DESKTOP"), 0xFFFFFFFFul);
    testdesktop::xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")});
    testdesktop::xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("1")});
}

TEST_F(RecorderOnX11, ShowsOverAFocusedFullScreenWindowWithoutTakingTheFocus)
{
    testdesktop::TestWindow player;
    ASSERT_TRUE(player.start(QStringLiteral("player"), QStringLiteral("Film")));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == player.windowId(); }));
    makeFullScreen(player.windowId());
    // Waits for the manager to apply the full-screen state, so the panel is shown only over a
    // window that is already full screen.
    ASSERT_TRUE(waitFor([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, player.windowId(), &attributes);
        return attributes.width == 1920 && attributes.height == 1080;
    })) << "the window manager made the window full screen";

    enter(fixtures::recording());
    ASSERT_TRUE(waitFor([this] { return controller->panel()->isVisible(); }));
    const auto overThePlayer = [&] {
        // Compares positions among the root's children, frames included, because a full-screen
        // window can stack above ordinary ones.
        return stackingIndex(controller->panel()->winId()) > stackingIndex(player.windowId());
    };
    EXPECT_TRUE(waitFor(overThePlayer));
    QTest::qWait(300);
    EXPECT_EQ(activeWindow(), player.windowId());
    // The window manager raises the full-screen window again when it is clicked; the panel
    // comes back over it with the next state.
    testdesktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"),
                          QStringLiteral("click"), QStringLiteral("1")});
    // (100, 100) lies on the full-screen player and outside the panel, which starts at (650, 910).
    QTest::qWait(200);
    // A new state, not a fresh show, is what has to bring the panel back over the player.
    enter(fixtures::processing());
    EXPECT_TRUE(waitFor(overThePlayer));
    QTest::qWait(300);
    EXPECT_EQ(activeWindow(), player.windowId());
    saveScreen(QStringLiteral("recorder-panel-x11-over-fullscreen.png"));
}

TEST_F(RecorderOnX11, ShowsTooltipsOnHoverWithoutTakingTheFocus)
{
    testdesktop::TestWindow editor;
    ASSERT_TRUE(editor.start(QStringLiteral("editor"), QStringLiteral("Draft")));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == editor.windowId(); }));

    enter(fixtures::recording());
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    // The button is reached through the panel's widget tree rather than by coordinates, so hover()
    // aims at its actual centre.
    SymbolButton *camera = controller->panel()->surface()->pillView()->cameraButton();
    ASSERT_TRUE(camera);
    hover(camera);
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Attach screenshot"));
    EXPECT_EQ(activeWindow(), editor.windowId());
    // (960, 300) is well above the panel, so the tooltip must hide before the notch part begins.
    testdesktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("300")});
    ASSERT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 5000));

    // The notch chip shows no text: its tooltip is how the user learns the saved category.
    RecorderViewState saved = fixtures::saved(fixtures::savedNote(NoteCategory::meeting));
    saved.pillPositionMode = PillPositionMode::notch;
    enter(saved);
    // The notch view exists only once notch mode has been applied, so the test waits for it before
    // reading its chip.
    ASSERT_TRUE(waitFor([this] { return controller->panel()->surface()->notchView() != nullptr; }));
    QTest::qWait(300);
    NotchCategoryChip *chip = controller->panel()->surface()->notchView()->categoryChip();
    ASSERT_TRUE(chip);
    hover(chip);
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 5000));
    // startsWith leaves room for more text after the category name.
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Category: Meeting")))
        << QToolTip::text().toStdString();
    EXPECT_EQ(activeWindow(), editor.windowId());
}

TEST_F(RecorderOnX11, ToastPopoversOpenClearOfTheToastAtTheDefaultPlace)
{
    RecorderViewState saved = fixtures::saved();
    // Screen capture is not granted, and the toast is shown at the default place (650, 910), near
    // the bottom of the screen.
    saved.screenCaptureGranted = false;
    enter(saved);
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    SavedToastView *toast = controller->panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);
    const QRect toastOnScreen(toast->mapToGlobal(QPoint(0, 0)), toast->size());
    // The pill above the toast: "Saved" and its hint.
    const QWidget *pill = controller->panel()->surface()->pillView()->pill();
    ASSERT_TRUE(pill);
    const QRect pillOnScreen(pill->mapToGlobal(QPoint(0, 0)), pill->size());
    // Finds the visible popover among the top-level widgets. The null is cast so that both return
    // statements give the lambda the same deduced type.
    const auto openPopover = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *popover = qobject_cast<RecorderPopover *>(window); popover && popover->isVisible())
                return popover;
        }
        return static_cast<RecorderPopover *>(nullptr);
    };
    // Each picker is opened, checked and closed in turn, so the screenshot picker starts with the
    // category picker gone.
    for (const char *which : {"category", "screenshot"}) {
        if (QByteArray(which) == "category")
            toast->openCategoryPicker();
        else
            toast->openScreenshotPicker();
        ASSERT_TRUE(waitFor([&] { return openPopover() != nullptr; })) << which;
        RecorderPopover *popover = openPopover();
        const QRect area = popover->geometry();
        // Both pickers are held to the same rules: inside the screen, wholly above the toast, and
        // clear of the pill that sits above the toast.
        EXPECT_FALSE(area.intersects(toastOnScreen)) << which << ": " << area.y() << "+" << area.height()
                                                     << " against the toast at " << toastOnScreen.y();
        EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(area)) << which;
        EXPECT_LE(area.bottom(), toastOnScreen.top()) << which << " opens above, where there is room";
        EXPECT_FALSE(area.intersects(pillOnScreen)) << which << ": " << area.y() << "+" << area.height()
                                                    << " against the pill at " << pillOnScreen.y();
        // The grab area is widened to the popover, which lies outside the panel's rectangle.
        saveScreen(QStringLiteral("recorder-panel-x11-saved-%1-popover.png").arg(QLatin1String(which)), area);
        popover->close();
        QCoreApplication::processEvents();
    }
}

// What the panel looks like with and without a compositing manager: without one, the window
// is cut to the pill's and the notch bar's outline and draws no shadow.
TEST_F(RecorderOnX11, PicturesWithAndWithoutACompositor)
{
    // The pictures without a compositor are taken first, before xcompmgr starts further down.
    ASSERT_FALSE(hasCompositor());
    // A light desktop, so black where the panel is clear would show.
    XSetWindowBackground(display, DefaultRootWindow(display), 0xd8d4cc);
    XClearWindow(display, DefaultRootWindow(display));
    XSync(display, False);
    RecorderViewState saved = fixtures::saved();
    saved.activeWorkflowCapsule = fixtures::capsule(true);
    enter(saved);
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    saveScreen(QStringLiteral("recorder-panel-x11-saved-no-compositor.png"));
    SavedToastView *toast = controller->panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);
    toast->openCategoryPicker();
    RecorderPopover *popover = nullptr;
    ASSERT_TRUE(waitFor([&] {
        popover = toast->findChild<RecorderPopover *>();
        return popover && popover->isVisible();
    }));
    // Without a compositor the popover is masked as well: its top-left pixel, outside the rounded
    // corner, is not in the mask.
    EXPECT_FALSE(popover->mask().contains(QPoint(0, 0))) << "the popover's rounded corners are cut off too";
    popover->close();
    QCoreApplication::processEvents();
    RecorderViewState notch = fixtures::recording();
    notch.pillPositionMode = PillPositionMode::notch;
    enter(notch);
    saveScreen(QStringLiteral("recorder-panel-x11-notch-no-compositor.png"));
    // A non-empty mask shows the notch panel's window is cut to its outline.
    EXPECT_FALSE(controller->panel()->mask().isEmpty());

    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(5000)) << "xcompmgr is installed by scripts/install-deps";
    ASSERT_TRUE(waitFor([this] { return hasCompositor(); }));
    // Once a manager owns the compositing selection, the panel is expected to drop its mask
    // without a new state being entered.
    ASSERT_TRUE(waitFor([this] { return controller->panel()->mask().isEmpty(); }))
        << "the panel follows the compositor's arrival";
    saveScreen(QStringLiteral("recorder-panel-x11-notch-compositor.png"));
    // The saved state again, for the composited picture of the toast.
    enter(saved);
    saveScreen(QStringLiteral("recorder-panel-x11-saved-compositor.png"));
}

// ---- the saved toast's dismissal after a workflow pick, with the real pointer ---------------

// How a picker of the toast goes: Escape, its control pressed again, a click outside it (on the
// toast or away from it), or its own choice (a category row, a screenshot mode).
enum class PickerClose { escape, controlAgain, clickOutside, choice };

// One table row: a label, which picker is opened, how it is closed, and where the pointer ends up.
struct PickerCloseRow
{
    const char *name;
    bool screenshotPicker;
    PickerClose close;
    // Where the pointer rests when the picker has gone: on the toast, or away from the panel.
    bool pointerOnToast;
};

using testsupport::PrintTo;

// Adds pointer helpers on top of the fixture. Every move and click goes through xdotool, so the
// toast sees real enter and leave events.
class ToastPickerClosing : public RecorderOnX11, public ::testing::WithParamInterface<PickerCloseRow>
{
protected:
    void moveTo(const QPoint &point)
    {
        testdesktop::xdotool(
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }

    void clickAt(const QPoint &point)
    {
        testdesktop::xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                              QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // The widget's centre in global coordinates, the form that xdotool's mousemove takes here.
    static QPoint centreOf(const QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); }

    // A spot of the toast's own padding, where no control sits.
    static QPoint onToast(const SavedToastView *toast)
    {
        return toast->mapToGlobal(QPoint(6, toast->height() / 2));
    }

    // Lets every event that the display has for the application arrive.
    static void settle()
    {
        // Syncs with the display, waits, then syncs again, so events produced while waiting also
        // reach the application before the test looks.
        QGuiApplication::sync();
        QTest::qWait(150);
        QGuiApplication::sync();
    }

    // The model's calls since the last restart of the dismissal, or all of them without one.
    static QStringList afterLastRestart(const QStringList &calls)
    {
        // lastIndexOf gives -1 when there was no restart, so mid(0) keeps every call. For [hold,
        // restart, hold for good] it gives 1, and the result is [hold for good].
        return calls.mid(calls.lastIndexOf(QStringLiteral("restart")) + 1);
    }

    // Matches "hold", "hold for good" and any other call that begins with hold.
    static bool isHold(const QString &call) { return call.startsWith(QStringLiteral("hold")); }
};

TEST_P(ToastPickerClosing, RestartsTheDismissalWhereverThePointerRests)
{
    const PickerCloseRow &row = GetParam();
    RecorderViewState saved = fixtures::saved();
    // A workflow capsule plus granted capture, so the review workflow control and both picker
    // controls are on the toast.
    saved.activeWorkflowCapsule = fixtures::capsule(true);
    saved.screenCaptureGranted = true;
    enter(saved);
    ASSERT_TRUE(panelAt(QPoint(650, 910)));
    SavedToastView *toast = controller->panel()->surface()->pillView()->toast();
    ASSERT_TRUE(toast);
    auto *review = toast->findChild<QWidget *>(QStringLiteral("workflow-review"));
    QWidget *control = toast->findChild<QWidget *>(
        row.screenshotPicker ? QStringLiteral("toastCamera") : QStringLiteral("toastCategoryChip"));
    ASSERT_TRUE(review && control);

    // The review workflow is picked first; the model must record it as a selectWorkflowKind call
    // before the picker is opened.
    clickAt(centreOf(review));
    ASSERT_TRUE(
        waitFor([&] { return model.takeCalls().contains(QStringLiteral("selectWorkflowKind review")); }));
    ASSERT_TRUE(toast->workflowSelected());
    clickAt(centreOf(control));
    // A QPointer, so the wait below sees the popover's deletion as well as its hiding.
    QPointer<RecorderPopover> popover;
    ASSERT_TRUE(waitFor([&] {
        popover = toast->findChild<RecorderPopover *>();
        return popover && popover->isVisible();
    }));
    settle();

    const QPoint away(300, 300);
    // (300, 300) must lie outside the popover, so a click there counts as outside it; it is also
    // far from the panel at (650, 910).
    ASSERT_FALSE(popover->geometry().contains(away));
    QWidget *choice = popover->findChild<QWidget *>(row.screenshotPicker ? QStringLiteral("mode-fullScreen")
                                                                         : QStringLiteral("categoryRow1"));
    ASSERT_TRUE(choice);
    switch (row.close) {
    case PickerClose::escape:
        // The pointer is placed and settled before Escape, so the toast has already seen it arrive
        // or leave.
        moveTo(row.pointerOnToast ? onToast(toast) : away);
        settle();
        testdesktop::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        break;
    case PickerClose::controlAgain:
        // The control sits on the toast, so after this click the pointer rests on the toast; the
        // table pairs controlAgain only with pointerOnToast true.
        clickAt(centreOf(control));
        break;
    case PickerClose::clickOutside:
        clickAt(row.pointerOnToast ? onToast(toast) : away);
        break;
    case PickerClose::choice:
        if (row.pointerOnToast) {
            // Chosen while the pointer rests on the toast, as the keyboard or an assistive
            // tool would choose.
            moveTo(onToast(toast));
            settle();
            // A programmatic click leaves the pointer where moveTo put it, on the toast.
            qobject_cast<QAbstractButton *>(choice)->click();
        } else {
            clickAt(centreOf(choice));
        }
        break;
    }
    ASSERT_TRUE(waitFor([&] { return !popover || !popover->isVisible(); })) << "the picker closed";
    settle();
    // Both picker flags must be cleared, whichever closing path ran.
    EXPECT_FALSE(toast->categoryPickerOpen() || toast->screenshotPickerOpen());

    const QStringList calls = model.takeCalls();
    // However the picker closed, the model must have been told to restart the dismissal.
    ASSERT_TRUE(calls.contains(QStringLiteral("restart"))) << calls.join(QStringLiteral(", ")).toStdString();
    const QStringList since = afterLastRestart(calls);
    // No hold may follow the last restart, so even a pointer resting on the toast must not pause
    // the restarted dismissal.
    EXPECT_TRUE(std::none_of(since.begin(), since.end(), isHold))
        << "the dismissal runs, though the calls were: " << calls.join(QStringLiteral(", ")).toStdString();

    // A real crossing into the toast holds it again, for good after the workflow pick.
    moveTo(away);
    // Settling between the two moves makes sure the leave is handled before the enter.
    settle();
    moveTo(onToast(toast));
    EXPECT_TRUE(waitFor([&] { return model.takeCalls().contains(QStringLiteral("hold for good")); }));
}

// Fourteen rows, seven per picker. Escape and clickOutside each appear with the pointer on the
// toast and away from it. choice is done both by a programmatic click with the pointer on the
// toast and by a real click on the row. controlAgain appears once.
INSTANTIATE_TEST_SUITE_P(
    Table, ToastPickerClosing,
    ::testing::Values(PickerCloseRow{"categoryEscapeOnToast", false, PickerClose::escape, true},
                      PickerCloseRow{"categoryEscapeAway", false, PickerClose::escape, false},
                      PickerCloseRow{"categoryChipAgain", false, PickerClose::controlAgain, true},
                      PickerCloseRow{"categoryClickOnToast", false, PickerClose::clickOutside, true},
                      PickerCloseRow{"categoryClickAway", false, PickerClose::clickOutside, false},
                      PickerCloseRow{"categoryRowOnToast", false, PickerClose::choice, true},
                      PickerCloseRow{"categoryRowClicked", false, PickerClose::choice, false},
                      PickerCloseRow{"screenshotEscapeOnToast", true, PickerClose::escape, true},
                      PickerCloseRow{"screenshotEscapeAway", true, PickerClose::escape, false},
                      PickerCloseRow{"screenshotCameraAgain", true, PickerClose::controlAgain, true},
                      PickerCloseRow{"screenshotClickOnToast", true, PickerClose::clickOutside, true},
                      PickerCloseRow{"screenshotClickAway", true, PickerClose::clickOutside, false},
                      PickerCloseRow{"screenshotModeOnToast", true, PickerClose::choice, true},
                      PickerCloseRow{"screenshotModeClicked", true, PickerClose::choice, false}),
    testsupport::RowTestName());

} // namespace
