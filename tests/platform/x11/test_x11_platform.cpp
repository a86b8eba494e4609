/*
 * Exercises the X11 platform classes against a live desktop session, with helper windows running
 * in separate processes. The areas covered are the frontmost window and its application identity,
 * running applications, window activation, paste by keystroke, clipboard snapshots, global
 * shortcut grabs, the raw key monitor and event sounds. Every desktop test starts from
 * DesktopFixture's fresh connection with both locks off. Keys are injected with xdotool or the
 * XTEST helper. Because the X server and other clients answer asynchronously, each check polls
 * with waitFor. Many key sequences end with a sentinel key, whose arrival proves that every
 * earlier key has been handled.
 */
#include "DesktopFixture.h"
#include "LockState.h"
#include "TestDesktop.h"

#include "platform/qt/QtClipboard.h"
#include "platform/sound/CanberraEventSounds.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/X11KeyGrabber.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11KeystrokeSender.h"
#include "platform/x11/X11RunningApplications.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testdesktop::TestWindow;
using testdesktop::waitFor;
using testdesktop::xdotool;
using testdesktop::xtestKeys;

namespace {

// These two bindings share one modifier value and differ only in key. They are grabbed and also
// compared against the KeyBinding carried by the pressed signal.
const KeyBinding shiftAltSpace{49, 0xa0000};
const KeyBinding shiftAltD{2, 0xa0000};

using DesktopTest = DesktopFixture;

// ---- the window in front -------------------------------------------------------------------

struct WindowRow
{
    // Becomes the test case's name through the generator lambda of INSTANTIATE_TEST_SUITE_P.
    const char *name;
    QString windowClass;
    QStringList extraArguments;
    QString desktopFile; // written into $XDG_DATA_HOME/applications when set
    QString desktopContent;
    // Expected both before and after withDesktopEntry: completing from the desktop entry must
    // never change the id.
    QString expectedId;
    QString expectedName;
    QStringList expectedOtherIds;
};

using testsupport::PrintTo;

// Combines the desktop fixture, with its connection and lock reset, with one WindowRow per
// instance.
class FrontmostWindow : public DesktopTest, public ::testing::WithParamInterface<WindowRow>
{
};

TEST_P(FrontmostWindow, IdNameAndTitleOfTheActiveWindow)
{
    const WindowRow &row = GetParam();
    // Points at XDG_DATA_HOME, so a desktop entry written here is one the lookup finds like an
    // installed application's.
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/applications");
    if (!row.desktopFile.isEmpty()) {
        QDir().mkpath(applications);
        QFile file(applications + QLatin1Char('/') + row.desktopFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.desktopContent.toUtf8());
    }
    // The en dash and check mark make title reading go through UTF-8 rather than a Latin-1
    // property.
    const QString title = QStringLiteral("Draft – notes ✓");
    TestWindow window;
    ASSERT_TRUE(window.start(row.windowClass, title, row.extraArguments));
    X11FrontmostApplication frontmost(connection);
    ASSERT_TRUE(waitUntilFrontmost(frontmost, window.windowId()));

    // waitUntilFrontmost has just seen this window in front, so the optional is expected to hold a
    // value.
    const RunningApplication application = *frontmost.frontmostApplication();
    EXPECT_EQ(application.applicationId, row.expectedId);
    // The display gives the class; the desktop entry, read apart from it, the name and the
    // further ids the application goes by.
    EXPECT_EQ(application.name, row.windowClass);
    // The desktop entry is read only by withDesktopEntry. The bare result keeps the class as its
    // name, as checked just above.
    const RunningApplication completed = frontmost.withDesktopEntry(application);
    EXPECT_EQ(completed.applicationId, row.expectedId);
    EXPECT_EQ(completed.name, row.expectedName);
    EXPECT_EQ(completed.otherIds, row.expectedOtherIds);
    EXPECT_EQ(application.processId, window.processId());
    EXPECT_EQ(frontmost.windowTitle(application), title);
    // The entry is removed so that the next row, which may reuse the same class, does not find it.
    QDir(applications).removeRecursively();
}

// Without an entry, the id is the lowercased class and the name is the class. Through
// StartupWMClass, Name is preferred over its localized form and over an action's Name, and the
// file name without .desktop becomes an other id. With a GTK application id, that id becomes the
// id and picks the entry by file name, and the lowercased class moves to the other ids.
INSTANTIATE_TEST_SUITE_P(
    X11, FrontmostWindow,
    ::testing::Values(
        WindowRow{"class_only",
                  QStringLiteral("VellicotProbe"),
                  {},
                  {},
                  {},
                  QStringLiteral("vellicotprobe"),
                  QStringLiteral("VellicotProbe"),
                  {}},
        WindowRow{"desktop_entry_by_window_class",
                  QStringLiteral("VellicotProbe"),
                  {},
                  QStringLiteral("probe-editor.desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Probe Editor\nName[xx]=Other\n"
                                 "StartupWMClass=VellicotProbe\n[Desktop Action new]\nName=New Window\n"),
                  QStringLiteral("vellicotprobe"),
                  QStringLiteral("Probe Editor"),
                  {QStringLiteral("probe-editor")}},
        // A Flatpak's entry is named reverse-DNS but its window reports only WM_CLASS: the
        // window's id is the class, and the file id is one more name of the application.
        WindowRow{
            "reverse_dns_entry_naming_the_window_class",
            QStringLiteral("FlatChat"),
            {},
            QStringLiteral("com.example.FlatChat.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Flat Chat\nStartupWMClass=flatchat\n"),
            QStringLiteral("flatchat"),
            QStringLiteral("Flat Chat"),
            {QStringLiteral("com.example.FlatChat")}},
        WindowRow{"gtk_application_id",
                  QStringLiteral("VellicotProbe"),
                  {QStringLiteral("--gtk-id"), QStringLiteral("org.example.Probe")},
                  QStringLiteral("org.example.Probe.desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Example Probe\n"),
                  QStringLiteral("org.example.Probe"),
                  QStringLiteral("Example Probe"),
                  {QStringLiteral("vellicotprobe")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Three windows from three processes, two of them sharing the class VellicotProbe. The listing
// must merge those two into one application and name FlatChat from its reverse-DNS entry.
TEST_F(DesktopTest, RunningApplicationsAreTheWindowManagersClients)
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/applications");
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/com.example.FlatChat.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Flat Chat\nStartupWMClass=flatchat\n");
    entry.close();
    TestWindow chat;
    ASSERT_TRUE(chat.start(QStringLiteral("FlatChat"), QStringLiteral("chat")));
    TestWindow probe;
    ASSERT_TRUE(probe.start(QStringLiteral("VellicotProbe"), QStringLiteral("probe")));
    TestWindow secondProbe;
    ASSERT_TRUE(secondProbe.start(QStringLiteral("VellicotProbe"), QStringLiteral("probe 2")));

    X11RunningApplications running;
    QList<RunningApplication> listed;
    // The window manager takes up clients with a delay, so the list is read again until at least
    // two applications are seen.
    ASSERT_TRUE(waitFor([&] {
        listed = running.runningApplications();
        return listed.size() >= 2;
    }));
    QStringList ids;
    for (const RunningApplication &application : std::as_const(listed)) {
        ids << application.applicationId;
        if (application.applicationId == QLatin1String("flatchat")) {
            EXPECT_EQ(application.name, QStringLiteral("Flat Chat"));
            EXPECT_EQ(application.windowId, chat.windowId());
        }
        if (application.applicationId == QLatin1String("vellicotprobe")) {
            EXPECT_EQ(application.name, QStringLiteral("VellicotProbe")) << "no entry: the window class";
        }
    }
    // Each count must be exactly 1. The two probe windows form a single entry, and the chat window
    // is not listed twice.
    EXPECT_EQ(ids.count(QStringLiteral("flatchat")), 1);
    EXPECT_EQ(ids.count(QStringLiteral("vellicotprobe")), 1) << "one entry per application";
    QDir(applications).removeRecursively();
}

TEST_F(DesktopTest, TitleIsReadWhenAsked)
{
    TestWindow window;
    ASSERT_TRUE(window.start(QStringLiteral("VellicotProbe"), QStringLiteral("first")));
    X11FrontmostApplication frontmost(connection);
    ASSERT_TRUE(waitUntilFrontmost(frontmost, window.windowId()));
    const RunningApplication application = *frontmost.frontmostApplication();
    // ask returns only after "titled", so the new title has been set in the other process. The
    // display may still lag, so the next check polls.
    ASSERT_FALSE(window.ask(QStringLiteral("title second – ✓"), QStringLiteral("titled")).isEmpty());
    EXPECT_TRUE(waitFor([&] { return frontmost.windowTitle(application) == QStringLiteral("second – ✓"); }));
}

// The window is remembered while it lives, then closed when its TestWindow leaves the scope and
// sends quit.
TEST_F(DesktopTest, WindowThatIsGoneIsNeitherReadNorActivated)
{
    X11FrontmostApplication frontmost(connection);
    RunningApplication gone;
    {
        TestWindow window;
        ASSERT_TRUE(window.start(QStringLiteral("VellicotProbe"), QStringLiteral("short-lived")));
        ASSERT_TRUE(waitUntilFrontmost(frontmost, window.windowId()));
        gone = *frontmost.frontmostApplication();
    }
    // openbox may leave the dead window's id as the active one: that must read as no window.
    EXPECT_TRUE(waitFor([&] {
        const auto application = frontmost.frontmostApplication();
        return !application || application->windowId != gone.windowId;
    }));
    // Reading the title of a window that no longer exists gives nullopt rather than a stale value,
    // and activating it reports failure.
    EXPECT_EQ(frontmost.windowTitle(gone), std::nullopt);
    EXPECT_FALSE(frontmost.activate(gone));
}

// Only the remembered RunningApplication identifies the first window. After a second window takes
// the front, activating the remembered one must bring the first window back.
TEST_F(DesktopTest, ActivateBringsTheRememberedWindowBack)
{
    X11FrontmostApplication frontmost(connection);
    TestWindow first;
    ASSERT_TRUE(first.start(QStringLiteral("ProbeOne"), QStringLiteral("one")));
    ASSERT_TRUE(waitUntilFrontmost(frontmost, first.windowId()));
    const RunningApplication remembered = *frontmost.frontmostApplication();
    TestWindow second;
    ASSERT_TRUE(second.start(QStringLiteral("ProbeTwo"), QStringLiteral("two")));
    ASSERT_TRUE(waitUntilFrontmost(frontmost, second.windowId()));

    EXPECT_TRUE(frontmost.activate(remembered));
    EXPECT_TRUE(waitUntilFrontmost(frontmost, first.windowId()));
}

// ---- paste: clipboard and keystroke --------------------------------------------------------

TEST_F(DesktopTest, PasteKeystrokeTypesTheClipboardIntoAnotherProcess)
{
    X11FrontmostApplication frontmost(connection);
    X11KeystrokeSender keys(connection);
    // Without XTEST, no keystroke can be sent, so the test stops here.
    ASSERT_TRUE(keys.isAvailable());
    QtClipboard clipboard;
    TestWindow window;
    ASSERT_TRUE(window.start(QStringLiteral("ProbeField"), QStringLiteral("field")));
    ASSERT_TRUE(waitUntilFrontmost(frontmost, window.windowId()));

    // Umlauts and the check mark mean the text must pass through the clipboard as Unicode, not as
    // typed keys.
    clipboard.setText(QStringLiteral("Grüße ✓ from dictation"));
    ASSERT_TRUE(keys.sendPasteKeystroke(KeystrokeSender::PasteShortcut::ControlV));
    // fieldText comes from the helper's latest "text" line, which it prints after every change to
    // its field.
    EXPECT_TRUE(waitFor([&] { return window.fieldText() == QStringLiteral("Grüße ✓ from dictation"); }));
}

TEST_F(DesktopTest, ClipboardSnapshotKeepsImageAndTextOfAnotherProgram)
{
    QtClipboard clipboard;
    TestWindow owner;
    ASSERT_TRUE(owner.start(QStringLiteral("ProbeOwner"), QStringLiteral("owner")));
    // The other process becomes the clipboard owner, with an image and the caption "picture
    // caption" as text.
    ASSERT_FALSE(owner.ask(QStringLiteral("copy-image"), QStringLiteral("copied")).isEmpty());
    // Seeing the caption here confirms that this process has noticed the new owner before the
    // snapshot is taken.
    ASSERT_TRUE(waitFor([&] { return clipboard.text() == QStringLiteral("picture caption"); }));

    // The snapshot must hold both the image and the text of the other program's copy.
    std::unique_ptr<QMimeData> saved = clipboard.snapshot();
    ASSERT_TRUE(saved);
    clipboard.setText(QStringLiteral("transcript"));
    // clipboardReport asks again until the other process has seen our text replace its own
    // clipboard.
    ASSERT_EQ(owner.clipboardReport(QStringLiteral("clipboard text=transcript")),
              "clipboard text=transcript");

    clipboard.restore(std::move(saved));
    // The html part is absent because copy-image offered none. The 8x6 size and the #0ac81e pixel
    // prove that the image itself came back.
    const QString expected = QStringLiteral("clipboard text=picture caption image=8x6 pixel=#0ac81e");
    EXPECT_EQ(owner.clipboardReport(expected), expected.toStdString());
}

TEST_F(DesktopTest, EmptyClipboardHasNoSnapshot)
{
    QtClipboard clipboard;
    // Restoring nothing is expected to leave the clipboard empty, after which there is neither a
    // snapshot nor any text.
    clipboard.restore(nullptr);
    EXPECT_FALSE(clipboard.snapshot());
    EXPECT_EQ(clipboard.text(), std::nullopt);
}

// ---- global shortcuts ----------------------------------------------------------------------

TEST_F(DesktopTest, GrabbedShortcutFiresOnKeyDownWhateverLockIsOn)
{
    X11KeyGrabber grabber(connection);
    QSignalSpy pressed(&grabber, &KeyGrabber::pressed);
    // The spy is connected before the grab, so no press can be missed.
    ASSERT_EQ(grabber.grab(shiftAltSpace), KeyGrabber::GrabResult::Grabbed);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    ASSERT_TRUE(waitFor([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed[0][0].value<KeyBinding>(), shiftAltSpace);

    // With Caps Lock on, the key arrives carrying the lock modifier as well. The count must still
    // rise, and the same holds for Num Lock below.
    setLock(LockKey::CapsLock, true);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    ASSERT_TRUE(waitFor([&] { return pressed.size() == 2; }));
    setLock(LockKey::CapsLock, false);
    setLock(LockKey::NumLock, true);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    ASSERT_TRUE(waitFor([&] { return pressed.size() == 3; }));
    setLock(LockKey::NumLock, false);

    // Other modifiers are another combination; a released grab fires no more. Keys arrive in
    // order, so once the sentinel shift+alt+d is in, nothing else can still come.
    ASSERT_EQ(grabber.grab(shiftAltD), KeyGrabber::GrabResult::Grabbed);
    // These three combinations differ from shift+alt+space only in their modifiers, so none of
    // them may fire.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+space"), QStringLiteral("shift+space"),
                         QStringLiteral("ctrl+shift+alt+space")}));
    grabber.ungrab(shiftAltSpace);
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space"), QStringLiteral("shift+alt+d")}));
    // The expected four presses are the three shift+alt+space presses above plus the sentinel. A
    // fifth would mean a rejected or released combination had fired.
    ASSERT_TRUE(waitFor([&] { return pressed.size() == 4; }));
    EXPECT_EQ(pressed[3][0].value<KeyBinding>(), shiftAltD);
}

TEST_F(DesktopTest, CombinationHeldByAnotherClientIsTaken)
{
    // A second connection stands in for another X client that holds the grab first.
    std::shared_ptr<X11Connection> otherProgram = X11Connection::open();
    ASSERT_TRUE(otherProgram);
    X11KeyGrabber other(otherProgram);
    ASSERT_EQ(other.grab(shiftAltD), KeyGrabber::GrabResult::Grabbed);

    X11KeyGrabber grabber(connection);
    // A grab held by another client reports Taken rather than failing silently, and other
    // combinations are not affected.
    EXPECT_EQ(grabber.grab(shiftAltD), KeyGrabber::GrabResult::Taken);
    EXPECT_EQ(grabber.grab(shiftAltSpace), KeyGrabber::GrabResult::Grabbed);

    // Once the other program lets go, the same combination can be had.
    other.ungrab(shiftAltD);
    ASSERT_EQ(grabber.grab(shiftAltD), KeyGrabber::GrabResult::Grabbed);
    // The spy starts only now, so it counts nothing from before the grab.
    QSignalSpy pressed(&grabber, &KeyGrabber::pressed);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed[0][0].value<KeyBinding>(), shiftAltD);
}

TEST_F(DesktopTest, HeldShortcutFiresOnce)
{
    X11KeyGrabber grabber(connection);
    QSignalSpy pressed(&grabber, &KeyGrabber::pressed);
    ASSERT_EQ(grabber.grab(shiftAltD), KeyGrabber::GrabResult::Grabbed);
    // Held past the auto-repeat delay (660 ms), then pressed once more.
    ASSERT_TRUE(xtestKeys({QStringLiteral("down:Shift_L"), QStringLiteral("down:Alt_L"),
                           QStringLiteral("down:d"), QStringLiteral("hold:1200"), QStringLiteral("up:d"),
                           QStringLiteral("d"), QStringLiteral("up:Alt_L"), QStringLiteral("up:Shift_L")}));
    // The sentinel is grabbed only after the hold, so its press is known to arrive after every
    // repeat.
    ASSERT_EQ(grabber.grab(shiftAltSpace), KeyGrabber::GrabResult::Grabbed);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")})); // sentinel
    ASSERT_TRUE(waitFor(
        [&] { return !pressed.isEmpty() && pressed.last()[0].value<KeyBinding>() == shiftAltSpace; }));
    // The three presses are the held d once (its auto-repeats ignored), the second d, and the
    // sentinel. Four or more would mean a repeat fired.
    EXPECT_EQ(pressed.size(), 3);
}

// ---- raw key monitor -----------------------------------------------------------------------

struct MonitorEvent
{
    // Either a modifier change (flagsChanged) or a non-modifier key down (keyDown). keyDown always
    // records flags as 0.
    QString kind; // "flags" or "key"
    KeyMonitor::Key key;
    quint32 flags;
    bool operator==(const MonitorEvent &) const = default;
};

// Lets GoogleTest print readable events when vectors differ, with flags shown in hex.
std::ostream &operator<<(std::ostream &os, const MonitorEvent &event)
{
    return os << event.kind.toStdString() << "(" << int(event.key) << ", 0x" << std::hex << event.flags
              << std::dec << ")";
}

class KeyMonitorTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // Created after the base SetUp, so both locks are already off when the monitor starts.
        monitor = std::make_unique<X11KeyMonitor>();
        ASSERT_TRUE(monitor->isActive());
        QObject::connect(monitor.get(), &KeyMonitor::flagsChanged,
                         [this](KeyMonitor::Key key, quint32 flags) {
                             events.push_back({QStringLiteral("flags"), key, flags});
                         });
        QObject::connect(monitor.get(), &KeyMonitor::keyDown, [this](KeyMonitor::Key key) {
            events.push_back({QStringLiteral("key"), key, 0});
        });
    }

    // Sends the keys and waits for the events they cause, sentinel F12 last.
    std::vector<MonitorEvent> eventsOf(QStringList keys)
    {
        // Events of earlier keys (the lock keys of setLock) may still be on their way.
        events.clear();
        // A first F12 drains events still in flight, since F12 reports as the key Other with flags
        // 0.
        EXPECT_TRUE(xtestKeys({QStringLiteral("F12")}));
        EXPECT_TRUE(waitFor([&] {
            return !events.empty() &&
                events.back() == MonitorEvent{QStringLiteral("key"), KeyMonitor::Key::Other, 0};
        }));
        // Everything before the sentinel belonged to earlier keys, so it is thrown away.
        events.clear();
        keys << QStringLiteral("F12");
        EXPECT_TRUE(xtestKeys(keys));
        EXPECT_TRUE(waitFor([&] {
            return !events.empty() &&
                events.back() == MonitorEvent{QStringLiteral("key"), KeyMonitor::Key::Other, 0};
        }));
        // The sentinel's own event is dropped, so callers compare only the events their keys
        // caused.
        if (!events.empty())
            events.pop_back();
        return events;
    }

    std::unique_ptr<X11KeyMonitor> monitor;
    std::vector<MonitorEvent> events;
};

using Key = KeyMonitor::Key;
// Short names keep the expected event lists readable.
const QString F = QStringLiteral("flags");
const QString K = QStringLiteral("key");

TEST_F(KeyMonitorTest, RightSuperTapAndKeysWhileHeld)
{
    // A bare tap gives a press and a release as flags changes, with no key event in between.
    EXPECT_EQ(
        eventsOf({QStringLiteral("Super_R")}),
        (std::vector<MonitorEvent>{{F, Key::RightSuper, KeyBinding::superFlag}, {F, Key::RightSuper, 0}}));
    // A key pressed while Super is held shows up between the two flags changes.
    EXPECT_EQ(eventsOf({QStringLiteral("down:Super_R"), QStringLiteral("c"), QStringLiteral("up:Super_R")}),
              (std::vector<MonitorEvent>{
                  {F, Key::RightSuper, KeyBinding::superFlag}, {K, Key::Other, 0}, {F, Key::RightSuper, 0}}));
    // Shift counts as some other modifier, and its flag stays combined with Super's until Shift
    // itself goes up.
    EXPECT_EQ(
        eventsOf({QStringLiteral("down:Shift_L"), QStringLiteral("Super_R"), QStringLiteral("up:Shift_L")}),
        (std::vector<MonitorEvent>{{F, Key::OtherModifier, KeyBinding::shiftFlag},
                                   {F, Key::RightSuper, KeyBinding::shiftFlag | KeyBinding::superFlag},
                                   {F, Key::RightSuper, KeyBinding::shiftFlag},
                                   {F, Key::OtherModifier, 0}}));
    EXPECT_EQ(eventsOf({QStringLiteral("Escape")}), (std::vector<MonitorEvent>{{K, Key::Escape, 0}}));
}

TEST_F(KeyMonitorTest, CapsLockShowsInTheFlagsAndNumLockDoesNot)
{
    setLock(LockKey::CapsLock, true);
    // Caps Lock's flag is added to every flags event, including the release.
    EXPECT_EQ(
        eventsOf({QStringLiteral("Super_R")}),
        (std::vector<MonitorEvent>{{F, Key::RightSuper, KeyBinding::superFlag | KeyMonitor::capsLockFlag},
                                   {F, Key::RightSuper, KeyMonitor::capsLockFlag}}));
    setLock(LockKey::CapsLock, false);
    setLock(LockKey::NumLock, true);
    // Num Lock adds nothing, so the events are the same as with no lock on.
    EXPECT_EQ(
        eventsOf({QStringLiteral("Super_R")}),
        (std::vector<MonitorEvent>{{F, Key::RightSuper, KeyBinding::superFlag}, {F, Key::RightSuper, 0}}));
}

TEST_F(KeyMonitorTest, SeesEveryKeyWhileOurShortcutGrabIsActive)
{
    // The monitor must keep seeing the keys even while our own passive grab takes the combination.
    X11KeyGrabber grabber(connection);
    ASSERT_EQ(grabber.grab(shiftAltD), KeyGrabber::GrabResult::Grabbed);
    EXPECT_EQ(eventsOf({QStringLiteral("down:Shift_L"), QStringLiteral("down:Alt_L"), QStringLiteral("d"),
                        QStringLiteral("up:Alt_L"), QStringLiteral("up:Shift_L")}),
              (std::vector<MonitorEvent>{{F, Key::OtherModifier, KeyBinding::shiftFlag},
                                         {F, Key::OtherModifier, KeyBinding::shiftFlag | KeyBinding::altFlag},
                                         {K, Key::Other, 0},
                                         {F, Key::OtherModifier, KeyBinding::shiftFlag},
                                         {F, Key::OtherModifier, 0}}));
    // xdotool's form of the same, with its doubled releases, leaves no modifier held.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+d")}));
    // A tap of Super_R with only the Super flag shows that no modifier from the xdotool run is
    // still held.
    EXPECT_EQ(
        eventsOf({QStringLiteral("Super_R")}),
        (std::vector<MonitorEvent>{{F, Key::RightSuper, KeyBinding::superFlag}, {F, Key::RightSuper, 0}}));
}

// ---- sounds --------------------------------------------------------------------------------

// Peak sample level of what the "speaker" sink plays while action runs.
int loudestOnSpeaker(const std::function<void()> &action)
{
    QProcess recorder;
    // The recording is 16-bit mono at 16000 Hz, or 32000 bytes per second. The 640 bytes waited
    // for below are 320 samples, or 20 ms.
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=speaker.monitor"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                    QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
    // Returning -1 when parec cannot start makes the caller's greater-than-500 check fail.
    if (!recorder.waitForStarted(5000))
        return -1;
    QByteArray audio;
    // The stream is live once silence arrives.
    waitFor([&] {
        audio += recorder.readAllStandardOutput();
        return audio.size() > 640;
    });
    // The silence read so far is dropped, so only sound recorded after action counts.
    audio.clear();
    action();
    int peak = 0;
    waitFor(
        [&] {
            audio += recorder.readAllStandardOutput();
            // Samples are read as host-order qint16, matching s16le on a little-endian machine.
            // The buffer is emptied after each pass.
            const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
            for (qsizetype i = 0; i < audio.size() / 2; ++i)
                peak = std::max(peak, std::abs(int(samples[i])));
            audio.clear();
            // Polling stops once the level passes 500, the caller's threshold. Otherwise it goes
            // on for up to 5 s and returns the highest level seen.
            return peak > 500;
        },
        5000);
    // The recorder is stopped whether or not sound was heard.
    recorder.terminate();
    recorder.waitForFinished(3000);
    return peak;
}

TEST(CanberraEventSoundsTest, NamedSoundsAreHeardAndUnknownOnesRefused)
{
    CanberraEventSounds sounds;
    for (const QString &name : {QStringLiteral("Grab"), QStringLiteral("Tink"), QStringLiteral("Pop")}) {
        SCOPED_TRACE(name.toStdString());
        bool started = false;
        // The level is measured while the sound starts, and play's result is checked separately.
        EXPECT_GT(loudestOnSpeaker([&] { started = sounds.play(name); }), 500);
        EXPECT_TRUE(started);
    }
    // A name that no sound theme provides must be refused rather than silently succeed.
    EXPECT_FALSE(sounds.play(QStringLiteral("no-such-sound-anywhere")));
}

} // namespace
