/*
 * Exercises the X11 desktop services against real windows in three ways: reading the capture
 * context of the window in front, pasting dictated text through PasteAgent into a remembered
 * window, and turning global keystrokes into recording calls through GlobalShortcuts and
 * HotkeyManager. The shared fixture builds an X11FrontmostApplication on the base fixture's
 * connection. Tests wait on it until a started TestWindow is in front before they act. Paste tests
 * watch the agent's finished signal and the probe windows' field text and clipboard reports.
 * Keyboard tests send keys with xdotool or XTest and read the call log of a FakeRecordingControl,
 * closing each case with Escape so that its "cancel" marks the end.
 */
#include "DesktopFixture.h"
#include "FakeRecordingControl.h"
#include "LockState.h"
#include "TestDesktop.h"

#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/X11KeyGrabber.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11KeystrokeSender.h"
#include "services/capture/CaptureContextDetector.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "services/desktop/PasteAgent.h"
#include "TestPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testdesktop::TestWindow;
using testdesktop::waitFor;
using testdesktop::xdotool;
using testdesktop::xtestKeys;

namespace {

class DesktopServicesTest : public DesktopFixture
{
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // With no connection, frontmost stays null, and every test that dereferences it depends on
        // the connection being there.
        if (connection)
            frontmost = std::make_unique<X11FrontmostApplication>(connection);
    }

    // Hands the wait to the base fixture's helper together with this fixture's tracker, so tests
    // pass only the window id.
    bool waitUntilFrontmost(quint64 window) { return DesktopFixture::waitUntilFrontmost(*frontmost, window); }

    std::unique_ptr<X11FrontmostApplication> frontmost;
};

// ---- the capture context of the window in front --------------------------------------------

TEST_F(DesktopServicesTest, ContextOfTheActiveWindow)
{
    TestWindow window;
    // The expected context below pairs a lowercase form of this class with the title kept exactly,
    // non-ASCII dash and check mark included, and the colleague context. Its last field is
    // expected to be empty.
    ASSERT_TRUE(window.start(QStringLiteral("Slack"), QStringLiteral("#general – Team ✓")));
    ASSERT_TRUE(waitUntilFrontmost(window.windowId()));
    // Read only after the wait, so the detector sees the test window rather than whatever was in
    // front before.
    const std::optional<RunningApplication> application = frontmost->frontmostApplication();
    EXPECT_EQ(CaptureContextDetector::detect(*frontmost, application),
              (DetectedContext{QStringLiteral("slack"),
                               QStringLiteral("#general – Team ✓"),
                               CaptureContext::colleague,
                               QStringLiteral("Slack"),
                               {}}));
}

// ---- paste into another application ---------------------------------------------------------

struct ClipboardRow
{
    // Suffix of the generated test name, returned by the name generator of the instantiation.
    const char *name;
    // Command sent to the owner window to put content on the clipboard before the paste.
    QString copyCommand;
    // Report the editor must give after the paste, showing that the owner's clipboard content was
    // put back.
    QString expectedReport;
};

using testsupport::PrintTo;

class PasteIntoAnotherApplication : public DesktopServicesTest,
                                    public ::testing::WithParamInterface<ClipboardRow>
{
};

// The editor is remembered as the target and the owner is then brought to the front. The text must
// still land in the editor and not the owner, finished must carry true, and the earlier clipboard
// must be back.
TEST_P(PasteIntoAnotherApplication, TextLandsInTheRememberedWindowAndTheClipboardComesBack)
{
    // The user works in the editor, with something copied in another program.
    TestWindow owner;
    ASSERT_TRUE(owner.start(QStringLiteral("ProbeOwner"), QStringLiteral("owner")));
    // A non-empty answer counts as the copy having happened. That content is what must be restored
    // once the paste is over.
    ASSERT_FALSE(owner.ask(GetParam().copyCommand, QStringLiteral("copied")).isEmpty());
    TestWindow editor;
    ASSERT_TRUE(editor.start(QStringLiteral("ProbeEditor"), QStringLiteral("editor")));
    ASSERT_TRUE(waitUntilFrontmost(editor.windowId()));
    // Captured while the editor is in front. This is the target handed to paste, even though
    // another window will be in front when paste runs.
    const std::optional<RunningApplication> target = frontmost->frontmostApplication();
    // Recording started here; then another window came to the front.
    ASSERT_TRUE(frontmost->activate(RunningApplication{owner.windowId(), 0, {}, {}}));
    ASSERT_TRUE(waitUntilFrontmost(owner.windowId()));

    QtClipboard clipboard;
    X11KeystrokeSender keys(connection);
    PasteAgent agent(clipboard, *frontmost, keys);
    // The spy is attached before paste, so an emission at any point of the paste is counted.
    QSignalSpy finished(&agent, &PasteAgent::finished);
    agent.paste(QStringLiteral("Dictated text ✓"), target);

    EXPECT_TRUE(waitFor([&] { return editor.fieldText() == QStringLiteral("Dictated text ✓"); }));
    // The owner was in front when the paste began, so an empty field shows the keystrokes went
    // only to the remembered target.
    EXPECT_EQ(owner.fieldText(), QString());
    // The finished signal can come well after the text shows up, so this wait gets a 10000 ms
    // limit.
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 10000));
    // First argument of the first emission. It is true here, where nothing was copied during the
    // paste, and false in CopyDuringThePasteWins.
    EXPECT_TRUE(finished[0][0].toBool());
    // Matching the row's report shows that the owner's content, image or rich text, came back
    // after the pasted text.
    EXPECT_EQ(editor.clipboardReport(GetParam().expectedReport), GetParam().expectedReport.toStdString());
}

// Each row runs as its own test, named after the row's name field, for example
// X11/PasteIntoAnotherApplication.TextLandsInTheRememberedWindowAndTheClipboardComesBack/rich_text.
INSTANTIATE_TEST_SUITE_P(
    X11, PasteIntoAnotherApplication,
    ::testing::Values(ClipboardRow{"image_with_caption", QStringLiteral("copy-image"),
                                   QStringLiteral("clipboard text=picture caption image=8x6 pixel=#0ac81e")},
                      ClipboardRow{"rich_text", QStringLiteral("copy-rich"),
                                   QStringLiteral("clipboard text=some rich text html=1")}),
    [](const auto &info) { return std::string(info.param.name); });

// A copy made while the paste is still running must survive. In that case finished carries false
// and the clipboard holds the newer text, not the text from before.
TEST_F(DesktopServicesTest, CopyDuringThePasteWins)
{
    TestWindow editor;
    ASSERT_TRUE(editor.start(QStringLiteral("ProbeEditor"), QStringLiteral("editor")));
    ASSERT_FALSE(editor.ask(QStringLiteral("copy-text before"), QStringLiteral("copied")).isEmpty());
    ASSERT_TRUE(waitUntilFrontmost(editor.windowId()));
    QtClipboard clipboard;
    X11KeystrokeSender keys(connection);
    PasteAgent agent(clipboard, *frontmost, keys);
    QSignalSpy finished(&agent, &PasteAgent::finished);
    // Target is whatever is in front now, which the wait above made the editor.
    agent.paste(QStringLiteral("dictated"), frontmost->frontmostApplication());
    ASSERT_TRUE(waitFor([&] { return editor.fieldText() == QStringLiteral("dictated"); }));
    // Copied after the text landed but before finished was seen, so the clipboard changes while
    // the paste is still in progress.
    ASSERT_FALSE(editor.ask(QStringLiteral("copy-text newer"), QStringLiteral("copied")).isEmpty());

    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 10000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(editor.clipboardReport(QStringLiteral("clipboard text=newer")), "clipboard text=newer");
}

// ---- keyboard triggers ---------------------------------------------------------------------

struct KeyboardRow
{
    const char *name;
    bool capsLock;
    bool numLock;
    QString xdotoolKeys; // sent with xdotool when set
    // XTest actions. A bare key name is a press and release, as in the tap rows, while "down:" and
    // "up:" hold a key across others.
    QStringList xtestActions;
    QStringList expectedCalls; // before the closing Escape's "cancel"
};

class KeyboardTriggers : public DesktopServicesTest, public ::testing::WithParamInterface<KeyboardRow>
{
protected:
    void SetUp() override
    {
        DesktopServicesTest::SetUp();
        // Enables the right-command shortcut, which the right Super tap rows depend on.
        profile.setRightCommandShortcutEnabled(true);
        grabber = std::make_unique<X11KeyGrabber>(connection);
        monitor = std::make_unique<X11KeyMonitor>();
        // Without an active monitor the tap rows could never be seen, so setup stops here.
        ASSERT_TRUE(monitor->isActive());
        shortcuts = std::make_unique<GlobalShortcuts>(*grabber, settings);
        // The manager keeps the monitor as a raw pointer. Because monitor is declared before
        // manager, it is destroyed after it.
        manager = std::make_unique<HotkeyManager>(appState, profile, *shortcuts, monitor.get());
        // Confirms that the start-recording shortcut is registered before any key is sent, so
        // shortcut rows cannot fail for that reason.
        ASSERT_EQ(shortcuts->status(HotkeyManager::startRecordingName), GlobalShortcuts::Status::Active);
    }

    // Escape is always reported to the coordinator, so its "cancel" marks that every key
    // sent before it has been handled.
    QStringList callsUpToEscape()
    {
        EXPECT_TRUE(xtestKeys({QStringLiteral("Escape")}));
        // Uses waitFor's default time limit.
        EXPECT_TRUE(waitFor([&] { return appState.calls.contains(QStringLiteral("cancel")); }));
        QStringList calls = appState.calls;
        // Drops the marker so only calls caused by the keys under test are returned. Clearing the
        // log lets a later step start from empty.
        calls.removeAll(QStringLiteral("cancel"));
        appState.calls.clear();
        return calls;
    }

    QTemporaryDir dir;
    // Declared after dir because members initialize in declaration order and the settings path
    // comes from dir.
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    UserProfile profile{settings};
    // Logs each call it receives and holds the recording state that the manager acts on.
    FakeRecordingControl appState;
    std::unique_ptr<X11KeyGrabber> grabber;
    std::unique_ptr<X11KeyMonitor> monitor;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    // Declared last, so it is destroyed first, while the shortcuts, monitor and profile it refers
    // to still exist.
    std::unique_ptr<HotkeyManager> manager;
};

TEST_P(KeyboardTriggers, ToggleOrNot)
{
    const KeyboardRow &row = GetParam();
    // Lock states are set before any key, so rows can check lock modifiers. For example, caps lock
    // leaves shift+alt+space working but spoils the Super_R tap.
    setLock(LockKey::CapsLock, row.capsLock);
    setLock(LockKey::NumLock, row.numLock);
    // xdotool sends a combination as one key command, while XTest actions can hold a key down
    // across others.
    if (!row.xdotoolKeys.isEmpty()) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), row.xdotoolKeys}));
    }
    if (!row.xtestActions.isEmpty()) {
        ASSERT_TRUE(xtestKeys(row.xtestActions));
    }
    EXPECT_EQ(callsUpToEscape(), row.expectedCalls);
}

// Short name for the "start" call, used in several rows.
const QString S = QStringLiteral("start");

INSTANTIATE_TEST_SUITE_P(
    X11, KeyboardTriggers,
    ::testing::Values(
        KeyboardRow{"record_shortcut", false, false, QStringLiteral("shift+alt+space"), {}, {S}},
        KeyboardRow{"quick_dictation_shortcut",
                    false,
                    false,
                    QStringLiteral("shift+alt+d"),
                    {},
                    {QStringLiteral("start quick")}},
        KeyboardRow{
            "record_shortcut_with_caps_lock", true, false, QStringLiteral("shift+alt+space"), {}, {S}},
        KeyboardRow{
            "other_modifiers_are_not_the_shortcut", false, false, QStringLiteral("ctrl+alt+space"), {}, {}},
        KeyboardRow{"right_super_tap_toggles_once", false, false, {}, {QStringLiteral("Super_R")}, {S}},
        KeyboardRow{"right_super_tap_with_num_lock", false, true, {}, {QStringLiteral("Super_R")}, {S}},
        KeyboardRow{"right_super_c_is_a_shortcut",
                    false,
                    false,
                    {},
                    {QStringLiteral("down:Super_R"), QStringLiteral("c"), QStringLiteral("up:Super_R")},
                    {}},
        KeyboardRow{"shift_spoils_the_tap",
                    false,
                    false,
                    {},
                    {QStringLiteral("down:Shift_L"), QStringLiteral("Super_R"), QStringLiteral("up:Shift_L")},
                    {}},
        KeyboardRow{"caps_lock_spoils_the_tap", true, false, {}, {QStringLiteral("Super_R")}, {}},
        KeyboardRow{"left_super_is_not_the_tap", false, false, {}, {QStringLiteral("Super_L")}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs as a plain fixture test with KeyboardTriggers' setup and no row, walking through start,
// stop, tap, cancel, and a shortcut ignored while processing.
TEST_F(KeyboardTriggers, SameShortcutStartsAndStopsAndEscapeCancelsOnlyWhileRecording)
{
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    ASSERT_TRUE(waitFor([&] { return appState.state.is(RecordingState::Kind::recording); }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return appState.state.is(RecordingState::Kind::idle); }));
    // shift+alt+d pressed while recording is logged as a stop, not as a second start.
    EXPECT_EQ(appState.calls, (QStringList{S, QStringLiteral("stop")}));

    ASSERT_TRUE(xtestKeys({QStringLiteral("Super_R")}));
    ASSERT_TRUE(waitFor([&] { return appState.state.is(RecordingState::Kind::recording); }));
    ASSERT_TRUE(xtestKeys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return appState.state.is(RecordingState::Kind::idle); }));

    // State is forced to processing directly, and the log is cleared, so only calls from the next
    // key appear.
    appState.state = RecordingState::processing();
    appState.calls.clear();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    // Escape's "cancel" is removed by callsUpToEscape, so an empty list means the shortcut
    // produced no call at all.
    EXPECT_TRUE(callsUpToEscape().isEmpty());
    EXPECT_TRUE(appState.state.is(RecordingState::Kind::processing));
}

} // namespace
