/*
 * Drives HotkeyManager through a fake key grabber, a fake key monitor and FakeRecordingControl,
 * and checks which recording calls each input produces. The manager registers the start-recording
 * and quick-dictation shortcuts while it is built. A shortcut press starts, stops or is ignored
 * depending on the recording state, with a held saved state and a waiting screenshot pick ended
 * first. The key monitor supplies right-Super taps, which toggle recording only while the profile
 * enables them, and Escape, which cancels only a recording with no pick waiting. After the manager
 * is destroyed, none of these inputs reaches it.
 */
#include "FakeRecordingControl.h"

#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "TestPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Key = KeyMonitor::Key;
// Flag values as the monitor reports them in flags-changed events; caps is the monitor's own Caps
// Lock bit.
constexpr quint32 super = KeyBinding::superFlag;
constexpr quint32 shift = KeyBinding::shiftFlag;
constexpr quint32 caps = KeyMonitor::capsLockFlag;

class HotkeyManagerTest : public ::testing::Test
{
protected:
    // The constructor body runs after every member, the manager included, has been built, so the
    // manager has to follow this profile change at run time.
    explicit HotkeyManagerTest(bool rightSuperEnabled = true)
    {
        profile.setRightCommandShortcutEnabled(rightSuperEnabled);
    }

    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    UserProfile profile{settings};
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeRecordingControl appState;
    // Members are built in declaration order, and the manager comes last because it needs the
    // recording control, profile, shortcuts and monitor.
    GlobalShortcuts shortcuts{grabber, settings};
    HotkeyManager manager{appState, profile, shortcuts, &monitor};
};

TEST_F(HotkeyManagerTest, RegistersBothShortcutsWithTheirDefaults)
{
    // Both default grabs are in place with no call after construction, startRecording's first.
    EXPECT_EQ(grabber.grabbed, (QList<KeyBinding>{{49, 0xa0000}, {2, 0xa0000}}));
    EXPECT_EQ(shortcuts.status(HotkeyManager::startRecordingName), GlobalShortcuts::Status::Active);
    EXPECT_EQ(shortcuts.status(HotkeyManager::quickDictationName), GlobalShortcuts::Status::Active);
}

// ---- the shortcuts by recording state ------------------------------------------------------

struct ShortcutRow
{
    const char *name;
    RecordingState state;
    QString shortcut;
    QStringList expectedCalls;
    // Both flags are copied into the fake before the press, and both default to off.
    bool savedHeldForGood = false;
    bool pickWaiting = false; // a screenshot pick waits for a click or a drag
};

using testsupport::PrintTo;

class ShortcutByState : public HotkeyManagerTest, public ::testing::WithParamInterface<ShortcutRow>
{
};

TEST_P(ShortcutByState, StartsStopsOrIgnores)
{
    appState.state = GetParam().state;
    appState.savedHeldForGood = GetParam().savedHeldForGood;
    appState.pickWaiting = GetParam().pickWaiting;
    // Presses whatever the named shortcut is currently bound to, which here is its default.
    grabber.press(shortcuts.binding(GetParam().shortcut));
    // The calls must match exactly and in order, so an extra or missing call fails the row.
    EXPECT_EQ(appState.calls, GetParam().expectedCalls);
}

const QString record = QStringLiteral("startRecording");
const QString quick = QStringLiteral("quickDictation");

// Idle, failed and denied states start, with the quick flag only for quickDictation. While
// recording, either shortcut stops. Processing and a plain saved state ignore the press. A saved
// state held for good is ended first, and the press then starts; holding makes no difference while
// processing. A waiting pick is ended after any saved state and before the start or stop, and it
// is left alone when the press does nothing.
INSTANTIATE_TEST_SUITE_P(
    HotkeyManager, ShortcutByState,
    ::testing::Values(
        ShortcutRow{"idle_record", RecordingState::idle(), record, {QStringLiteral("start")}},
        ShortcutRow{"idle_quick", RecordingState::idle(), quick, {QStringLiteral("start quick")}},
        ShortcutRow{"failed_quick",
                    RecordingState::transcriptionFailed(QStringLiteral("x")),
                    quick,
                    {QStringLiteral("start quick")}},
        ShortcutRow{"denied_record", RecordingState::permissionDenied(), record, {QStringLiteral("start")}},
        ShortcutRow{"recording_record", RecordingState::recording({}), record, {QStringLiteral("stop")}},
        ShortcutRow{
            "recording_quick_stops_too", RecordingState::recording({}), quick, {QStringLiteral("stop")}},
        ShortcutRow{"processing_ignored", RecordingState::processing(), record, {}},
        ShortcutRow{"saved_ignored", RecordingState::saved(Note{}), quick, {}},
        // A saved note that nothing on screen would end gives way to the next capture.
        ShortcutRow{"saved_held_for_good_record",
                    RecordingState::saved(Note{}),
                    record,
                    {QStringLiteral("end saved"), QStringLiteral("start")},
                    true},
        ShortcutRow{"saved_held_for_good_quick",
                    RecordingState::saved(Note{}),
                    quick,
                    {QStringLiteral("end saved"), QStringLiteral("start quick")},
                    true},
        ShortcutRow{"processing_ignored_whatever_was_held", RecordingState::processing(), quick, {}, true},
        // A waiting screenshot pick ends when the shortcut acts, which then does what it does at
        // any other time; a press that does nothing leaves the pick alone.
        ShortcutRow{"pick_idle_record",
                    RecordingState::idle(),
                    record,
                    {QStringLiteral("end pick"), QStringLiteral("start")},
                    false,
                    true},
        ShortcutRow{"pick_recording_record",
                    RecordingState::recording({}),
                    record,
                    {QStringLiteral("end pick"), QStringLiteral("stop")},
                    false,
                    true},
        ShortcutRow{"pick_saved_held_quick",
                    RecordingState::saved(Note{}),
                    quick,
                    {QStringLiteral("end saved"), QStringLiteral("end pick"), QStringLiteral("start quick")},
                    true,
                    true},
        ShortcutRow{"pick_processing_left_alone", RecordingState::processing(), record, {}, false, true},
        ShortcutRow{"pick_saved_left_alone", RecordingState::saved(Note{}), quick, {}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the right-Super tap -------------------------------------------------------------------

struct MonitorStep
{
    // Flags replays a modifier change on key with the full resulting flag set, and KeyDown replays
    // a non-modifier press.
    enum { Flags, KeyDown } kind;
    Key key;
    quint32 flags = 0;
};

struct TapRow
{
    const char *name;
    std::vector<MonitorStep> steps;
    // How many start or stop calls the steps should cause.
    int expectedToggles;
};

MonitorStep flags(Key key, quint32 value)
{
    return {MonitorStep::Flags, key, value};
}

MonitorStep down(Key key)
{
    return {MonitorStep::KeyDown, key, 0};
}

class RightSuperTap : public HotkeyManagerTest, public ::testing::WithParamInterface<TapRow>
{
protected:
    void play(const std::vector<MonitorStep> &steps)
    {
        for (const MonitorStep &step : steps) {
            if (step.kind == MonitorStep::Flags)
                monitor.sendFlagsChanged(step.key, step.flags);
            else
                monitor.sendKeyDown(step.key);
        }
    }
    int toggles() const
    {
        // Counts plain starts and stops only; the disabled-tap test shows that a tap calls a plain
        // start.
        return int(appState.calls.count(QStringLiteral("start")) +
                   appState.calls.count(QStringLiteral("stop")));
    }
};

TEST_P(RightSuperTap, TogglesOnlyForSuperAlone)
{
    play(GetParam().steps);
    EXPECT_EQ(toggles(), GetParam().expectedToggles);
}

// A tap is right Super pressed and released with nothing else. Any key down, any other modifier
// held before or pressed during, or Caps Lock in the flags spoils it. A repeated report with Super
// still set counts as the same press, a release with no press is ignored, and a spoiled tap does
// not affect the next one. Two taps give start and then stop because the fake moves to recording
// after start.
INSTANTIATE_TEST_SUITE_P(
    HotkeyManager, RightSuperTap,
    ::testing::Values(
        TapRow{"tap", {flags(Key::RightSuper, super), flags(Key::RightSuper, 0)}, 1},
        TapRow{"two_taps_start_and_stop",
               {flags(Key::RightSuper, super), flags(Key::RightSuper, 0), flags(Key::RightSuper, super),
                flags(Key::RightSuper, 0)},
               2},
        TapRow{"super_c_is_a_shortcut",
               {flags(Key::RightSuper, super), down(Key::Other), flags(Key::RightSuper, 0)},
               0},
        TapRow{"shift_held_before",
               {flags(Key::OtherModifier, shift), flags(Key::RightSuper, shift | super),
                flags(Key::RightSuper, shift), flags(Key::OtherModifier, 0)},
               0},
        TapRow{"shift_pressed_while_held",
               {flags(Key::RightSuper, super), flags(Key::OtherModifier, super | shift),
                flags(Key::OtherModifier, super), flags(Key::RightSuper, 0)},
               0},
        TapRow{"caps_lock_on", {flags(Key::RightSuper, caps | super), flags(Key::RightSuper, caps)}, 0},
        TapRow{"repeated_press_while_held",
               {flags(Key::RightSuper, super), flags(Key::RightSuper, super), flags(Key::RightSuper, 0)},
               1},
        TapRow{"release_without_press", {flags(Key::RightSuper, 0)}, 0},
        TapRow{"spoiled_tap_does_not_spoil_the_next",
               {flags(Key::RightSuper, super), down(Key::Other), flags(Key::RightSuper, 0),
                flags(Key::RightSuper, super), flags(Key::RightSuper, 0)},
               1}),
    [](const auto &info) { return std::string(info.param.name); });

class RightSuperTapDisabled : public HotkeyManagerTest
{
protected:
    // Starts with the right-Super tap switched off in the profile.
    RightSuperTapDisabled()
        : HotkeyManagerTest(false)
    {
    }
};

TEST_F(RightSuperTapDisabled, TapsDoNothingUntilEnabled)
{
    monitor.sendFlagsChanged(Key::RightSuper, super);
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    EXPECT_TRUE(appState.calls.isEmpty());

    // Pressed while off, released after switching on: not a tap.
    monitor.sendFlagsChanged(Key::RightSuper, super);
    // Enabling the tap between the press and the release does not make that press count.
    profile.setRightCommandShortcutEnabled(true);
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    EXPECT_TRUE(appState.calls.isEmpty());

    monitor.sendFlagsChanged(Key::RightSuper, super);
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    EXPECT_EQ(appState.calls, QStringList{QStringLiteral("start")});
}

TEST_F(RightSuperTapDisabled, SwitchingOffWhileHeldForgetsThePress)
{
    profile.setRightCommandShortcutEnabled(true);
    monitor.sendFlagsChanged(Key::RightSuper, super);
    // Disabling while the key is held discards the pending press.
    profile.setRightCommandShortcutEnabled(false);
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    profile.setRightCommandShortcutEnabled(true);
    // This second release, after re-enabling, finds no press left, so nothing starts.
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    EXPECT_TRUE(appState.calls.isEmpty());
}

// ---- Escape --------------------------------------------------------------------------------

TEST_F(RightSuperTapDisabled, EscapeCancelsOnlyWhileRecording)
{
    // Every state other than recording must come out unchanged.
    for (const RecordingState &state : {RecordingState::idle(), RecordingState::processing(),
                                        RecordingState::saved(Note{}), RecordingState::permissionDenied()}) {
        appState.state = state;
        monitor.sendKeyDown(Key::Escape);
        EXPECT_EQ(appState.state, state);
    }
    appState.state = RecordingState::recording({});
    // Escape while recording calls cancelRecording, which the fake turns into idle.
    monitor.sendKeyDown(Key::Escape);
    EXPECT_TRUE(appState.state.is(RecordingState::Kind::idle));
}

// Escape in a screenshot pick is the pick's own (its grab gives it up), never the recording's.
TEST_F(RightSuperTapDisabled, EscapeDuringAScreenshotPickLeavesTheRecording)
{
    appState.state = RecordingState::recording({});
    appState.pickWaiting = true;
    monitor.sendKeyDown(Key::Escape);
    EXPECT_TRUE(appState.state.is(RecordingState::Kind::recording));
    // Neither cancel nor end pick is called, so both the recording and the pick are left as they
    // were.
    EXPECT_EQ(appState.calls, QStringList());
}

// The shortcuts, monitor and recording control outlive the manager; after it is destroyed, a
// shortcut press, a right-Super tap and Escape must cause no call.
TEST(HotkeyManagerLifetime, KeysAfterTeardownDoNothing)
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    UserProfile profile{settings};
    profile.setRightCommandShortcutEnabled(true);
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeRecordingControl appState;
    GlobalShortcuts shortcuts{grabber, settings};
    {
        HotkeyManager manager{appState, profile, shortcuts, &monitor};
    }
    grabber.press(HotkeyManager::startRecordingDefault);
    monitor.sendFlagsChanged(Key::RightSuper, super);
    monitor.sendFlagsChanged(Key::RightSuper, 0);
    monitor.sendKeyDown(Key::Escape);
    EXPECT_TRUE(appState.calls.isEmpty());
}

} // namespace
