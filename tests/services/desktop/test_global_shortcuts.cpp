/*
 * Covers KeyBinding's stored JSON form, display text and recorder conversion, then GlobalShortcuts
 * on a fake grabber and a temporary settings file. Each named shortcut is registered with a
 * default, grabbed at once, and emits activated with its name on key down. A user binding is
 * stored under that name and wins on the next start, while reset removes it. Bindings that clash
 * with another shortcut, invalid keys and grabs taken elsewhere are refused or reported through
 * status, clashCleared and statusChanged, and suspension releases every grab until it ends.
 */
#include "model/Settings.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/KeyBinding.h"
#include "services/desktop/GlobalShortcuts.h"
#include "TestPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Key code and flags in the stored numeric form; the display-text and recorder tests tie these
// values to Shift+Alt+Space and Shift+Alt+D.
const KeyBinding shiftAltSpace{49, 0xa0000};
const KeyBinding shiftAltD{2, 0xa0000};
// Built from the named flag constants, this is a combination that neither default uses.
const KeyBinding ctrlAltK{40, KeyBinding::controlFlag | KeyBinding::altFlag};

// One row of the stored-form table: name becomes the test suffix, and expected is empty where
// parsing must fail.
struct StoredRow
{
    const char *name;
    QString stored;
    std::optional<KeyBinding> expected;
};

using testsupport::PrintTo;

class StoredForm : public ::testing::TestWithParam<StoredRow>
{
};

TEST_P(StoredForm, ReadsOnlyValidBindings)
{
    const StoredRow &row = GetParam();
    const auto binding = KeyBinding::fromStoredString(row.stored);
    // Presence is compared first, so a wrong accept or reject fails before the value is
    // dereferenced.
    ASSERT_EQ(binding.has_value(), row.expected.has_value());
    if (binding) {
        EXPECT_EQ(*binding, *row.expected);
    }
}

// 655360 is the decimal form of the flags 0xa0000, so JSON holding the default values reads back
// as the default, and a round trip through toStoredString returns the same binding. Values must be
// JSON numbers; quoted numbers, negative flags, flag bits outside the known set, an unknown key
// code and plain text all give no binding.
INSTANTIATE_TEST_SUITE_P(
    KeyBinding, StoredForm,
    ::testing::Values(StoredRow{"record_default", QStringLiteral(R"({"keyCode":49,"modifierFlags":655360})"),
                                shiftAltSpace},
                      StoredRow{"written_by_us", shiftAltD.toStoredString(), shiftAltD},
                      StoredRow{"unknown_key_code",
                                QStringLiteral(R"({"keyCode":52,"modifierFlags":655360})"), std::nullopt},
                      StoredRow{"foreign_flag_bits",
                                QStringLiteral(R"({"keyCode":49,"modifierFlags":8388608})"), std::nullopt},
                      StoredRow{"negative_flags", QStringLiteral(R"({"keyCode":49,"modifierFlags":-1})"),
                                std::nullopt},
                      StoredRow{"text_values", QStringLiteral(R"({"keyCode":"49","modifierFlags":"655360"})"),
                                std::nullopt},
                      StoredRow{"not_json", QStringLiteral("Shift+Alt+Space"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyBinding, DisplayTextAndKeysymOfTheDefaults)
{
    // Modifiers print in a fixed order, Alt before Shift and Ctrl before Super, whatever order the
    // flags were combined in.
    EXPECT_EQ(shiftAltSpace.displayText(), QStringLiteral("Alt+Shift+Space"));
    EXPECT_EQ(shiftAltSpace.x11Keysym(), 0x20u);
    EXPECT_EQ(shiftAltD.x11Keysym(), 0x64u);
    EXPECT_EQ(KeyBinding({40, KeyBinding::superFlag | KeyBinding::controlFlag}).displayText(),
              QStringLiteral("Ctrl+Super+K"));
}

TEST(KeyBinding, RecorderBuildsTheStoredFormFromAKeyPress)
{
    // The recorder turns a Qt key plus modifiers into the same key code and flags that the stored
    // form uses.
    EXPECT_EQ(KeyBinding::fromQtKey(Qt::Key_Space, Qt::ShiftModifier | Qt::AltModifier), shiftAltSpace);
    EXPECT_EQ(KeyBinding::fromQtKey(Qt::Key_D, Qt::ShiftModifier | Qt::AltModifier), shiftAltD);
    // A bare or shifted key would steal ordinary typing everywhere.
    EXPECT_FALSE(KeyBinding::fromQtKey(Qt::Key_D, Qt::NoModifier));
    EXPECT_FALSE(KeyBinding::fromQtKey(Qt::Key_D, Qt::ShiftModifier));
    // A modifier key pressed on its own is no binding either.
    EXPECT_FALSE(KeyBinding::fromQtKey(Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier));
}

class GlobalShortcutsTest : public ::testing::Test
{
protected:
    // Each test gets its own empty settings file, so nothing carries over between tests.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    FakeKeyGrabber grabber;
};

TEST_F(GlobalShortcutsTest, DefaultsAreGrabbedAndKeyDownsNamed)
{
    GlobalShortcuts shortcuts(grabber, settings);
    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    EXPECT_EQ(shortcuts.status(QStringLiteral("startRecording")), GlobalShortcuts::Status::Active);
    // Grabbing happens during registration, in registration order.
    EXPECT_EQ(grabber.grabbed, (QList<KeyBinding>{shiftAltSpace, shiftAltD}));

    grabber.press(shiftAltD);
    grabber.press(shiftAltSpace);
    // Each key down emits activated once, with the shortcut's name as first argument, in press
    // order.
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].toString(), QStringLiteral("quickDictation"));
    EXPECT_EQ(activated[1][0].toString(), QStringLiteral("startRecording"));
    // Nothing is stored until the user picks a binding of their own.
    EXPECT_FALSE(settings.contains(QStringLiteral("startRecording")));
}

TEST_F(GlobalShortcutsTest, UsersBindingIsStoredUnderTheNameAndSurvivesARestart)
{
    {
        GlobalShortcuts shortcuts(grabber, settings);
        shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
        // setBinding releases the default's grab and holds only the new binding.
        ASSERT_TRUE(shortcuts.setBinding(QStringLiteral("startRecording"), ctrlAltK));
        EXPECT_EQ(grabber.grabbed, QList<KeyBinding>{ctrlAltK});
    }
    // Destroying GlobalShortcuts releases every grab it holds.
    EXPECT_TRUE(grabber.grabbed.isEmpty()); // released with the facility
    // The user binding is stored under the shortcut's name, in the stored string form.
    EXPECT_EQ(KeyBinding::fromStoredString(settings.value(QStringLiteral("startRecording")).toString()),
              ctrlAltK);

    GlobalShortcuts shortcuts(grabber, settings);
    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    // On restart, the stored binding overrides the default passed to registerShortcut.
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    EXPECT_EQ(shortcuts.binding(QStringLiteral("startRecording")), ctrlAltK);
    grabber.press(shiftAltSpace);
    grabber.press(ctrlAltK);
    // Only the stored binding fires, because the default is no longer grabbed.
    EXPECT_EQ(activated.size(), 1);

    // Resetting grabs the default again and removes the stored entry instead of writing the
    // default into it.
    shortcuts.resetToDefault(QStringLiteral("startRecording"));
    EXPECT_EQ(grabber.grabbed, QList<KeyBinding>{shiftAltSpace});
    EXPECT_FALSE(settings.contains(QStringLiteral("startRecording")));
}

TEST_F(GlobalShortcutsTest, UnreadableStoredBindingFallsBackToTheDefaultAndIsKept)
{
    settings.setValue(QStringLiteral("startRecording"), QStringLiteral("garbage"));
    GlobalShortcuts shortcuts(grabber, settings);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    // An unparsable stored value is ignored for this run, but it is not overwritten.
    EXPECT_EQ(shortcuts.binding(QStringLiteral("startRecording")), shiftAltSpace);
    EXPECT_EQ(shortcuts.status(QStringLiteral("startRecording")), GlobalShortcuts::Status::Active);
    EXPECT_EQ(settings.value(QStringLiteral("startRecording")).toString(), QStringLiteral("garbage"));
}

TEST_F(GlobalShortcutsTest, CombinationHeldByAnotherProgramIsReported)
{
    // The fake refuses to grab any combination listed in takenByOthers.
    grabber.takenByOthers << shiftAltD;
    GlobalShortcuts shortcuts(grabber, settings);
    QSignalSpy statusChanged(&shortcuts, &GlobalShortcuts::statusChanged);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    EXPECT_EQ(shortcuts.status(QStringLiteral("quickDictation")), GlobalShortcuts::Status::Taken);
    // statusChanged carries the new status as its second argument, and registration alone emits it
    // once here.
    ASSERT_EQ(statusChanged.size(), 1);
    EXPECT_EQ(statusChanged[0][1].value<GlobalShortcuts::Status>(), GlobalShortcuts::Status::Taken);

    // Picking a free combination makes it work.
    EXPECT_TRUE(shortcuts.setBinding(QStringLiteral("quickDictation"), ctrlAltK));
    EXPECT_EQ(shortcuts.status(QStringLiteral("quickDictation")), GlobalShortcuts::Status::Active);
}

TEST_F(GlobalShortcutsTest, RefusesABindingAnotherShortcutUses)
{
    GlobalShortcuts shortcuts(grabber, settings);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    // Refused because the other shortcut already uses this binding.
    EXPECT_FALSE(shortcuts.setBinding(QStringLiteral("quickDictation"), shiftAltSpace));
    // Refused as well: key code 52 is the one the stored-form table rejects as unknown.
    EXPECT_FALSE(shortcuts.setBinding(QStringLiteral("quickDictation"), KeyBinding{52, 0xa0000}));
    // A refused change leaves the binding and its grab as they were.
    EXPECT_EQ(shortcuts.binding(QStringLiteral("quickDictation")), shiftAltD);
    EXPECT_EQ(shortcuts.status(QStringLiteral("quickDictation")), GlobalShortcuts::Status::Active);
}

TEST_F(GlobalShortcutsTest, RestoringADefaultTheOtherShortcutHoldsIsRefused)
{
    GlobalShortcuts shortcuts(grabber, settings);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    ASSERT_TRUE(shortcuts.setBinding(QStringLiteral("quickDictation"), ctrlAltK));
    // startRecording now holds quickDictation's default, so that default is no longer free for
    // quickDictation.
    ASSERT_TRUE(shortcuts.setBinding(QStringLiteral("startRecording"), shiftAltD));
    // resetToDefault refuses rather than take the binding from the other shortcut, and the stored
    // user choice stays.
    EXPECT_FALSE(shortcuts.resetToDefault(QStringLiteral("quickDictation")));
    EXPECT_EQ(shortcuts.binding(QStringLiteral("quickDictation")), ctrlAltK);
    EXPECT_EQ(KeyBinding::fromStoredString(settings.value(QStringLiteral("quickDictation")).toString()),
              ctrlAltK);
}

TEST_F(GlobalShortcutsTest, AStoredClashKeepsTheFirstAndClearsTheSecond)
{
    // The stored value for quickDictation already equals startRecording's default before either
    // shortcut is registered.
    settings.setValue(QStringLiteral("quickDictation"), shiftAltSpace.toStoredString());
    {
        GlobalShortcuts shortcuts(grabber, settings);
        QSignalSpy cleared(&shortcuts, &GlobalShortcuts::clashCleared);
        // The shortcut registered first keeps the combination.
        shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
        shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
        EXPECT_EQ(shortcuts.binding(QStringLiteral("startRecording")), shiftAltSpace);
        EXPECT_EQ(shortcuts.status(QStringLiteral("startRecording")), GlobalShortcuts::Status::Active);
        // The later shortcut is left without a valid binding and marked Duplicate, clashCleared
        // names the holder as its second argument, and only one grab results.
        EXPECT_FALSE(shortcuts.binding(QStringLiteral("quickDictation")).isValid());
        EXPECT_EQ(shortcuts.status(QStringLiteral("quickDictation")), GlobalShortcuts::Status::Duplicate);
        EXPECT_TRUE(shortcuts.wasClearedByClash(QStringLiteral("quickDictation")));
        ASSERT_EQ(cleared.size(), 1);
        EXPECT_EQ(cleared[0][1].toString(), QStringLiteral("startRecording"));
        EXPECT_EQ(grabber.grabbed, QList<KeyBinding>{shiftAltSpace});
    }
    // The clash is gone for good: the next start has nothing to clear.
    GlobalShortcuts shortcuts(grabber, settings);
    QSignalSpy cleared(&shortcuts, &GlobalShortcuts::clashCleared);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    // Nothing is cleared again, and the binding stays invalid instead of falling back to the
    // default, so the cleared state was written to settings.
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_FALSE(shortcuts.binding(QStringLiteral("quickDictation")).isValid());
    // The emptied shortcut accepts any free binding.
    EXPECT_TRUE(shortcuts.setBinding(QStringLiteral("quickDictation"), ctrlAltK));
}

TEST_F(GlobalShortcutsTest, SuspendedForARecorderNothingIsGrabbedOrFired)
{
    GlobalShortcuts shortcuts(grabber, settings);
    QSignalSpy activated(&shortcuts, &GlobalShortcuts::activated);
    shortcuts.registerShortcut(QStringLiteral("startRecording"), shiftAltSpace);
    shortcuts.registerShortcut(QStringLiteral("quickDictation"), shiftAltD);
    // Suspending releases all grabs and ignores presses, which leaves the keys free for the
    // shortcut recorder.
    shortcuts.setSuspended(true);
    EXPECT_TRUE(grabber.grabbed.isEmpty());
    grabber.press(shiftAltSpace);
    EXPECT_TRUE(activated.isEmpty());

    // The recorder stores what the user pressed; it takes effect when recording ends.
    ASSERT_TRUE(shortcuts.setBinding(QStringLiteral("startRecording"), ctrlAltK));
    // While suspended, the new binding is accepted and stored but not grabbed.
    EXPECT_TRUE(grabber.grabbed.isEmpty());
    shortcuts.setSuspended(false);
    // Resuming grabs the current binding of each shortcut: ctrlAltK and quickDictation's
    // shiftAltD.
    EXPECT_EQ(grabber.grabbed.size(), 2);
    EXPECT_TRUE(grabber.grabbed.contains(ctrlAltK));
    EXPECT_EQ(shortcuts.status(QStringLiteral("startRecording")), GlobalShortcuts::Status::Active);
    grabber.press(ctrlAltK);
    EXPECT_EQ(activated.size(), 1);
}

} // namespace
