/*
 * Tests the settings panel's cards by driving their controls with QTest and reading back the exact
 * typed values written to a settings file. SettingsCards gives each test a UserProfile on a
 * settings file of its own, so tests start from defaults; ShortcutCards adds a fake key grabber
 * and a GlobalShortcuts registering the record and quick-dictation defaults. The appearance test
 * alone works on the shared settings. Most tests also save light and dark pictures of the card at
 * a fixed width through settingsshots.
 */
#include "DrawnText.h"
#include "FocusMarkCheck.h"
#include "SettingsTestSupport.h"

#include "model/UserProfile.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "services/desktop/GlobalShortcuts.h"
#include "views/common/PaintedButton.h"
#include "views/settings/AppearanceCard.h"
#include "views/settings/CaptureSection.h"
#include "views/settings/CategoryChoiceButton.h"
#include "views/settings/CustomCategoriesSection.h"
#include "views/settings/ModelCard.h"
#include "views/settings/PillSection.h"
#include "views/settings/ProfileCard.h"
#include "views/settings/SecondsStepper.h"
#include "views/settings/SegmentedPicker.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/ShortcutRecorder.h"
#include "views/settings/ShortcutsSection.h"
#include "views/settings/ToggleRow.h"
#include "views/settings/ToggleSwitch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// The width every card is laid out and pictured at.
constexpr int cardWidth = 560;

// A profile on its own settings file, so every test starts from the defaults and can read
// back exactly what was written.
class SettingsCards : public ::testing::Test
{
protected:
    // The raw stored value, so tests can check its type as well as its content.
    QVariant stored(const QString &key) { return settings.value(key); }

    QTemporaryDir dir;
    // Members initialise in declaration order, so the temporary folder exists before the settings
    // file is placed in it, and the settings before the profile that reads them.
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    UserProfile profile{settings};
};

TEST_F(SettingsCards, ProfileNameIsStoredAsTyped)
{
    ProfileCard card(profile);
    EXPECT_EQ(card.nameField()->placeholderText(), QStringLiteral("Your name"));
    // Leading and trailing spaces survive: the name is stored exactly as typed.
    QTest::keyClicks(card.nameField(), QStringLiteral("  Ana Li "));
    EXPECT_EQ(stored(UserProfile::nameKey), QVariant(QStringLiteral("  Ana Li ")));
    card.nameField()->selectAll();
    QTest::keyClick(card.nameField(), Qt::Key_Delete);
    // Clearing the field stores an empty string rather than leaving the old name.
    EXPECT_EQ(stored(UserProfile::nameKey), QVariant(QString()));
    profile.setName(QStringLiteral("From elsewhere"));
    // A change made through the profile elsewhere shows in the field at once.
    EXPECT_EQ(card.nameField()->text(), QStringLiteral("From elsewhere"));
    settingsshots::saveLightAndDark(&card, QStringLiteral("settings-profile"), cardWidth);
}

TEST_F(SettingsCards, AppearanceFlag)
{
    // Appearance reads the shared settings, so this test writes there rather than to its own file.
    Settings &shared = Settings::shared();
    AppearanceCard card(shared);
    EXPECT_EQ(card.picker()->labels(),
              (QStringList{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}));
    // Segment 2 is Dark, stored as "dark", and the shared appearance turns dark straight away.
    card.picker()->chooseSegment(2);
    EXPECT_EQ(shared.value(Appearance::appearanceKey), QVariant(QStringLiteral("dark")));
    EXPECT_TRUE(Appearance::shared().isDark());
    shared.setValue(Appearance::appearanceKey, QStringLiteral("sepia"));
    // An unknown stored value selects no segment.
    EXPECT_EQ(card.picker()->currentIndex(), -1);
    shared.remove(Appearance::appearanceKey);
    card.refresh();
    // With the key removed, refresh selects the "system" default.
    EXPECT_EQ(card.picker()->currentValue(), QVariant(QStringLiteral("system")));
    settingsshots::saveLightAndDark(&card, QStringLiteral("settings-appearance"), cardWidth);
}

TEST_F(SettingsCards, CaptureControlsWriteTypedValues)
{
    CaptureSection section(profile);
    section.show();
    // First start: every toggle on, 30 minutes, the clean style.
    for (const char *title : {"Auto-paste at cursor", "Clean up transcript", "Recording sounds"})
        EXPECT_TRUE(section.toggleRow(QString::fromUtf8(title))->toggle()->isChecked()) << title;
    // First-start defaults: all three toggles on, 30 minutes, the Clean style.
    EXPECT_EQ(section.maxRecordingPicker()->currentText(), QStringLiteral("30 min"));
    EXPECT_EQ(section.cleanupStylePicker()->currentText(), QStringLiteral("Clean"));
    EXPECT_EQ(section.cleanupCaptionText(), QStringLiteral("Cleaned prose"));
    settingsshots::saveLightAndDark(&section, QStringLiteral("settings-capture"), cardWidth);

    const int fiveMinutes = section.maxRecordingPicker()->findText(QStringLiteral("5 min"));
    // Qt emits activated only for user choices, not for setCurrentIndex, so the test emits it
    // itself as a click would.
    section.maxRecordingPicker()->setCurrentIndex(fiveMinutes);
    Q_EMIT section.maxRecordingPicker()->activated(fiveMinutes);
    // The minutes are stored as an Int, not as the picker's text.
    EXPECT_EQ(stored(UserProfile::maxRecordingMinutesKey).typeId(), QMetaType::Int);
    EXPECT_EQ(stored(UserProfile::maxRecordingMinutesKey).toInt(), 5);

    const int tasks = section.cleanupStylePicker()->findText(QStringLiteral("Tasks"));
    Q_EMIT section.cleanupStylePicker()->activated(tasks);
    EXPECT_EQ(stored(UserProfile::cleanupStyleKey), QVariant(QStringLiteral("tasks")));
    EXPECT_EQ(section.cleanupCaptionText(), QStringLiteral("Action items"));

    // Turning clean-up off hides the style card but leaves the chosen style stored.
    section.toggleRow(QStringLiteral("Clean up transcript"))->toggle()->click();
    EXPECT_EQ(stored(UserProfile::cleanupEnabledKey), QVariant(false));
    EXPECT_FALSE(section.cleanupStyleCard()->isVisible());
    EXPECT_EQ(profile.cleanupStyle(), CleanupStyle::tasks) << "turning clean-up off keeps the style";
    section.toggleRow(QStringLiteral("Recording sounds"))->toggle()->click();
    EXPECT_EQ(stored(UserProfile::soundFeedbackEnabledKey), QVariant(false));
    section.toggleRow(QStringLiteral("Auto-paste at cursor"))->toggle()->click();
    EXPECT_EQ(stored(UserProfile::autoPasteKey), QVariant(false));

    // A length none of the options has selects nothing and is not rewritten.
    profile.setMaxRecordingMinutes(7);
    // A stored 7 minutes matches no option, so nothing is selected and the value is not
    // overwritten.
    EXPECT_EQ(section.maxRecordingPicker()->currentIndex(), -1);
    EXPECT_EQ(stored(UserProfile::maxRecordingMinutesKey).toInt(), 7);
}

TEST_F(SettingsCards, CustomCategoryForm)
{
    CustomCategoriesSection section(profile);
    section.show();
    EXPECT_EQ(section.rowCount(), 0);
    EXPECT_FALSE(section.isFormShown());
    QTest::mouseClick(section.addCategoryButton(), Qt::LeftButton);
    ASSERT_TRUE(section.isFormShown());
    // A new form starts with the 4f6fb5 colour and the tag.fill symbol chosen.
    EXPECT_TRUE(section.colorSwatch(QStringLiteral("4f6fb5"))->isChosen());
    EXPECT_TRUE(section.symbolCell(QStringLiteral("tag.fill"))->isChosen());

    // A name of spaces only keeps Add disabled, and Return adds nothing.
    QTest::keyClicks(section.nameField(), QStringLiteral("   "));
    EXPECT_FALSE(section.addButton()->isEnabled());
    QTest::keyClick(section.nameField(), Qt::Key_Return);
    EXPECT_TRUE(profile.customCategories().isEmpty());

    // The name is trimmed on adding, so "  Side project \n" is stored as "Side project".
    section.nameField()->setText(QStringLiteral("  Side project \n"));
    QTest::mouseClick(section.colorSwatch(QStringLiteral("e91e8c")), Qt::LeftButton);
    QTest::mouseClick(section.symbolCell(QStringLiteral("leaf.fill")), Qt::LeftButton);
    settingsshots::saveLightAndDark(&section, QStringLiteral("settings-categories-form"), cardWidth);
    QTest::mouseClick(section.addButton(), Qt::LeftButton);

    ASSERT_EQ(profile.customCategories().size(), 1);
    const CustomCategory added = profile.customCategories().first();
    EXPECT_EQ(added.name, QStringLiteral("Side project"));
    EXPECT_EQ(added.sfSymbol, QStringLiteral("leaf.fill"));
    EXPECT_EQ(added.colorHex, QStringLiteral("e91e8c"));
    // The categories are stored as a JSON array, one object per category.
    const QJsonArray storedList =
        QJsonDocument::fromJson(stored(UserProfile::customCategoriesKey).toByteArray()).array();
    EXPECT_EQ(storedList.size(), 1);
    // The form closed and starts over.
    EXPECT_FALSE(section.isFormShown());
    EXPECT_EQ(section.newCategoryName(), QString());
    EXPECT_EQ(section.newCategorySymbol(), QStringLiteral("tag.fill"));
    EXPECT_EQ(section.newCategoryColorHex(), QStringLiteral("4f6fb5"));
    EXPECT_EQ(section.rowCount(), 1);

    // The same category again is a separate entry.
    QTest::mouseClick(section.addCategoryButton(), Qt::LeftButton);
    section.nameField()->setText(QStringLiteral("Side project"));
    QTest::mouseClick(section.addButton(), Qt::LeftButton);
    ASSERT_EQ(profile.customCategories().size(), 2);
    EXPECT_NE(profile.customCategories().at(0).id, profile.customCategories().at(1).id);
    settingsshots::saveLightAndDark(&section, QStringLiteral("settings-categories"), cardWidth);

    // Deleting by id removes only that category and its row.
    QTest::mouseClick(section.deleteButton(added.id), Qt::LeftButton);
    ASSERT_EQ(profile.customCategories().size(), 1);
    EXPECT_NE(profile.customCategories().first().id, added.id);
    EXPECT_EQ(section.rowCount(), 1);
}

TEST_F(SettingsCards, PillPositionAndSecondsSteppers)
{
    PillSection section(profile);
    section.show();
    // Defaults: 6 seconds for the saved confirmation, 4 for errors.
    EXPECT_EQ(section.savedConfirmationStepper()->text(), QStringLiteral("6s"));
    EXPECT_EQ(section.errorDisplayStepper()->text(), QStringLiteral("4s"));
    settingsshots::saveLightAndDark(&section, QStringLiteral("settings-pill"), cardWidth);

    // Segment 1 stores "notch" and swaps the subtitle; segment 0 restores the free-drag one.
    section.positionPicker()->chooseSegment(1);
    EXPECT_EQ(stored(UserProfile::pillPositionModeKey), QVariant(QStringLiteral("notch")));
    EXPECT_EQ(section.positionSubtitle(),
              QStringLiteral("Keep the pill centered under the menu bar or notch."));
    section.positionPicker()->chooseSegment(0);
    EXPECT_EQ(section.positionSubtitle(),
              QStringLiteral("Drag the pill anywhere and Vellicot remembers it."));

    QTest::mouseClick(section.savedConfirmationStepper()->plusButton(), Qt::LeftButton);
    // A duration is stored as a Double, though the stepper moves in whole seconds.
    EXPECT_EQ(stored(UserProfile::savedConfirmationDurationKey).typeId(), QMetaType::Double);
    EXPECT_EQ(stored(UserProfile::savedConfirmationDurationKey).toDouble(), 7.0);
    EXPECT_EQ(section.savedConfirmationStepper()->text(), QStringLiteral("7s"));

    // Stepping up from 12 leaves 12, and stepping down from an error duration of 2 leaves 2.
    profile.setSavedConfirmationDuration(12);
    section.savedConfirmationStepper()->stepBy(1);
    EXPECT_EQ(profile.savedConfirmationDuration(), 12.0);
    profile.setErrorDisplayDuration(2);
    section.errorDisplayStepper()->stepBy(-1);
    EXPECT_EQ(profile.errorDisplayDuration(), 2.0);

    // A fraction shows its whole part and still moves by one.
    profile.setErrorDisplayDuration(4.5);
    EXPECT_EQ(section.errorDisplayStepper()->text(), QStringLiteral("4s"));
    section.errorDisplayStepper()->stepBy(1);
    EXPECT_EQ(profile.errorDisplayDuration(), 5.5);
}

struct UnusableRow
{
    const char *name;
    double value;
};

TEST_F(SettingsCards, UnusableStoredDurationCountsAsTheDefault)
{
    PillSection section(profile);
    // NaN, both infinities and 1e300, beyond any 64-bit integer, all show the 6-second default,
    // and a step from there stores 7.
    const UnusableRow rows[] = {{"nan", std::nan("")},
                                {"infinity", HUGE_VAL},
                                {"minus_infinity", -HUGE_VAL},
                                {"beyond_64_bits", 1e300}};
    for (const UnusableRow &row : rows) {
        profile.setSavedConfirmationDuration(row.value);
        EXPECT_EQ(section.savedConfirmationStepper()->text(), QStringLiteral("6s")) << row.name;
        section.savedConfirmationStepper()->stepBy(1);
        EXPECT_EQ(profile.savedConfirmationDuration(), 7.0) << row.name;
    }
}

// ---- shortcuts --------------------------------------------------------------------------------

class ShortcutCards : public SettingsCards
{
protected:
    // Registration gives each name its default binding and lets the grabber hold it before any
    // section is built.
    void SetUp() override
    {
        shortcuts.registerShortcut(ShortcutsSection::startRecordingName, recordDefault);
        shortcuts.registerShortcut(ShortcutsSection::quickDictationName, quickDefault);
    }

    const KeyBinding recordDefault{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
    const KeyBinding quickDefault{2, KeyBinding::shiftFlag | KeyBinding::altFlag};
    // Declared before shortcuts, which takes it by reference at construction.
    FakeKeyGrabber grabber;
    GlobalShortcuts shortcuts{grabber, settings};
};

TEST_F(ShortcutCards, RecorderRebindsOnlyItsOwnName)
{
    ShortcutsSection section(shortcuts, profile);
    section.show();
    ShortcutRecorder *quick = section.recorder(ShortcutsSection::quickDictationName);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->displayText(), QStringLiteral("Alt+Shift+D"));
    settingsshots::saveLightAndDark(&section, QStringLiteral("settings-shortcuts"), cardWidth);

    // A click starts recording and releases every grabbed shortcut, so the combination being typed
    // cannot fire one.
    QTest::mouseClick(quick, Qt::LeftButton);
    ASSERT_TRUE(quick->isRecording());
    EXPECT_TRUE(grabber.grabbed.isEmpty()) << "shortcuts are released while a recorder listens";
    // Once a combination is accepted, recording ends, only the quick-dictation name is rebound,
    // and the grabber holds the new binding in place of the old.
    QTest::keyClick(quick, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(quick->isRecording());
    const KeyBinding ctrlShiftQ{12, KeyBinding::controlFlag | KeyBinding::shiftFlag};
    EXPECT_EQ(shortcuts.binding(ShortcutsSection::quickDictationName), ctrlShiftQ);
    EXPECT_EQ(shortcuts.binding(ShortcutsSection::startRecordingName), recordDefault);
    EXPECT_TRUE(grabber.grabbed.contains(ctrlShiftQ));
    EXPECT_FALSE(grabber.grabbed.contains(quickDefault));
}

// Every painted control of the panel that Tab reaches marks the focus where the keyboard
// brought it, and nowhere else.
TEST_F(ShortcutCards, PaintedControlsMarkTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    // Each row builds a fresh widget for the focus check; the shortcut recorder is only pressed,
    // since a full click would start it listening.
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        FocusByClick byClick;
    } rows[] = {
        {"toggle", [] { return new ToggleSwitch; }, FocusByClick::click},
        {"checked toggle",
         [] {
             auto *toggle = new ToggleSwitch;
             toggle->setChecked(true);
             return toggle;
         },
         FocusByClick::click},
        {"colour swatch",
         [] {
             return new CategoryChoiceButton(CategoryChoiceButton::Kind::colorSwatch,
                                             QStringLiteral("#3B82F6"));
         },
         FocusByClick::click},
        {"symbol cell",
         [] {
             return new CategoryChoiceButton(CategoryChoiceButton::Kind::symbolCell, QStringLiteral("star"));
         },
         FocusByClick::click},
        {"model card", [] { return new ModelCard(TranscriberModelSize::small); }, FocusByClick::click},
        // A click starts listening for a shortcut.
        {"shortcut recorder",
         [this] { return new ShortcutRecorder(shortcuts, ShortcutsSection::quickDictationName); },
         FocusByClick::pressOnly},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        expectFocusMarkedOnlyFromTheKeyboard(row.make(), row.byClick);
    }
}

// The chosen swatch's ring reaches past its circle; the mark goes round the ring, where the
// swatch draws nothing, and not under it: Tab from the name field comes to the chosen swatch
// first, which showed no mark that could be seen.
TEST_F(ShortcutCards, TheSwatchMarkLiesClearOfTheSwatch)
{
    // Runs once unchosen and once chosen, since the chosen ring changes where the mark must go.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "not chosen");
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *swatch =
            new CategoryChoiceButton(CategoryChoiceButton::Kind::colorSwatch, QStringLiteral("4f6fb5"));
        swatch->setChosen(chosen);
        column->addWidget(before);
        column->addWidget(swatch);
        page.show();
        // Focus and Tab only work in an active window, hence the wait before tabbing.
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(swatch->hasFocus());
        // Drawn on nothing, so that what the swatch leaves bare stays clear.
        const auto drawn = [swatch] {
            QImage image(swatch->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            swatch->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage marked = drawn();
        // Moving focus back removes the mark, so the second picture is the swatch alone.
        before->setFocus(Qt::OtherFocusReason);
        const QImage plain = drawn();
        int markPixels = 0;
        int overTheSwatch = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                // Pixels that differ between the two pictures belong to the mark; those where the
                // plain swatch is more than half opaque lie on the swatch.
                if (marked.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++markPixels;
                if (qAlpha(plain.pixel(x, y)) > 128)
                    ++overTheSwatch;
            }
        }
        EXPECT_GT(markPixels, 0);
        // At most a fifth of the mark may cover the swatch; the rest must fall on bare pixels.
        EXPECT_LE(overTheSwatch * 5, markPixels)
            << overTheSwatch << " of " << markPixels << " pixels of the mark lie on the swatch";
    }
}

// Shown at its size hint, the recorder draws its whole text, also a text whose exact advance
// lies a fraction above a whole pixel, which a rounded measure leaves short.
TEST_F(ShortcutCards, RecorderDrawsItsWholeTextAtItsSizeHint)
{
    const QString unbound = QStringLiteral("unbound");
    // An empty binding makes the recorder show its placeholder, the one text it draws.
    shortcuts.registerShortcut(unbound, KeyBinding());
    ShortcutRecorder recorder(shortcuts, unbound);
    recorder.resize(recorder.sizeHint());
    const QList<DrawnText> drawn = drawnTexts(recorder);
    ASSERT_EQ(drawn.size(), 1);
    // Each wider than the recorder's own texts, so that it sizes the control.
    QStringList placeholders;
    // Twelve candidate placeholders, four actions times three endings, from which the helper picks
    // one whose advance in the drawn font lies just above a whole pixel.
    for (const QString &action : {QStringLiteral("recording"), QStringLiteral("quick dictation"),
                                  QStringLiteral("a meeting"), QStringLiteral("the journal")}) {
        for (const QString &ending : {QStringLiteral(" yet"), QStringLiteral(" here"), QStringLiteral("")})
            placeholders.append(QStringLiteral("No shortcut chosen for %1%2").arg(action, ending));
    }
    const QString placeholder = textJustPastWholePixel(drawn.first().font, placeholders);
    ASSERT_FALSE(placeholder.isEmpty());

    recorder.setPlaceholderText(placeholder);
    recorder.resize(recorder.sizeHint());
    // An empty string means the placeholder was drawn whole at the size hint; otherwise it
    // describes what was cut.
    const QString fault = textDrawnWhole(recorder, placeholder);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

struct RefusalRow
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(ShortcutCards, RecorderRefusesUnusableCombinationsAndKeepsListening)
{
    ShortcutsSection section(shortcuts, profile);
    section.show();
    ShortcutRecorder *record = section.recorder(ShortcutsSection::startRecordingName);
    // Refused: the other shortcut's binding, a letter without modifiers, and a letter with Shift
    // alone.
    const RefusalRow rows[] = {
        {"held_by_the_other_shortcut", Qt::Key_D, Qt::ShiftModifier | Qt::AltModifier},
        {"bare_letter", Qt::Key_K, Qt::NoModifier},
        {"shift_only", Qt::Key_K, Qt::ShiftModifier},
    };
    for (const RefusalRow &row : rows) {
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(record->isRecording()) << row.name;
        // A fresh spy per row, so each row counts only its own refusal.
        QSignalSpy refused(record, &ShortcutRecorder::refused);
        QTest::keyClick(record, Qt::Key(row.key), row.modifiers);
        EXPECT_EQ(refused.count(), 1) << row.name;
        // After a refusal the recorder keeps listening and the binding stays unchanged.
        EXPECT_TRUE(record->isRecording()) << row.name;
        EXPECT_EQ(shortcuts.binding(ShortcutsSection::startRecordingName), recordDefault) << row.name;
        // Escape ends recording and the grabber takes the unchanged default back.
        QTest::keyClick(record, Qt::Key_Escape);
        EXPECT_FALSE(record->isRecording()) << row.name;
        EXPECT_TRUE(grabber.grabbed.contains(recordDefault)) << row.name;
    }
    // Backspace brings back the default after a change.
    shortcuts.setBinding(ShortcutsSection::startRecordingName, KeyBinding{40, KeyBinding::controlFlag});
    QTest::mouseClick(record, Qt::LeftButton);
    QTest::keyClick(record, Qt::Key_Backspace);
    EXPECT_EQ(shortcuts.binding(ShortcutsSection::startRecordingName), recordDefault);
    EXPECT_FALSE(settings.contains(ShortcutsSection::startRecordingName));
}

TEST_F(ShortcutCards, BackspaceRefusesADefaultTheOtherShortcutHolds)
{
    ShortcutsSection section(shortcuts, profile);
    section.show();
    const KeyBinding ctrlK{40, KeyBinding::controlFlag};
    ASSERT_TRUE(shortcuts.setBinding(ShortcutsSection::quickDictationName, ctrlK));
    // Record now holds quick dictation's default, so restoring that default would clash.
    ASSERT_TRUE(shortcuts.setBinding(ShortcutsSection::startRecordingName, quickDefault));
    ShortcutRecorder *quick = section.recorder(ShortcutsSection::quickDictationName);
    QTest::mouseClick(quick, Qt::LeftButton);
    QSignalSpy refused(quick, &ShortcutRecorder::refused);
    QTest::keyClick(quick, Qt::Key_Backspace);
    EXPECT_EQ(refused.count(), 1);
    // The refusal shows why, and the recorder stays open until Escape, which keeps Ctrl+K.
    EXPECT_EQ(quick->displayText(), QStringLiteral("Used by the other shortcut"));
    EXPECT_TRUE(quick->isRecording());
    QTest::keyClick(quick, Qt::Key_Escape);
    EXPECT_EQ(shortcuts.binding(ShortcutsSection::quickDictationName), ctrlK);
}

// A stored quick-dictation shortcut equal to the record one is cleared at start; from the next
// start on it is simply unset, and the field says so as the sidebar does.
TEST_F(SettingsCards, AShortcutClearedByAClashReadsNotSetFromTheNextStart)
{
    const KeyBinding both{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
    // Stored under the quick-dictation name, the record default becomes the binding that clashes.
    settings.setValue(ShortcutsSection::quickDictationName, both.toStoredString());
    FakeKeyGrabber grabber;
    struct Start
    {
        const char *name;
        QString shown;
    };
    const Start starts[] = {
        {"the start that clears it", QStringLiteral("Used by the other shortcut")},
        {"the next start", QStringLiteral("Not set")},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.name);
        // A new GlobalShortcuts on the same settings file on each pass stands in for an app start.
        GlobalShortcuts shortcuts{grabber, settings};
        shortcuts.registerShortcut(ShortcutsSection::startRecordingName, both);
        shortcuts.registerShortcut(ShortcutsSection::quickDictationName, both);
        ShortcutsSection section(shortcuts, profile);
        section.show();
        // On the first start the clash is reported; that start clears the stored value, so the
        // next one finds nothing set.
        EXPECT_EQ(section.recorder(ShortcutsSection::quickDictationName)->displayText(), start.shown);
        if (start.shown == QStringLiteral("Not set"))
            settingsshots::saveLightAndDark(&section, QStringLiteral("settings-shortcuts-not-set"),
                                            cardWidth);
    }
}

struct StartKeyRow
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool listens;
};

TEST_F(ShortcutCards, OnlyAPlainSpaceOrReturnStartsListening)
{
    ShortcutsSection section(shortcuts, profile);
    section.show();
    ShortcutRecorder *record = section.recorder(ShortcutsSection::startRecordingName);
    // Plain Space, Return or keypad Enter start listening and suspend the shortcuts; the
    // shortcut's own combination or Ctrl+Return does not.
    const StartKeyRow rows[] = {
        {"plain_space", Qt::Key_Space, Qt::NoModifier, true},
        {"plain_return", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad_enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"the_shortcut_itself", Qt::Key_Space, Qt::ShiftModifier | Qt::AltModifier, false},
        {"ctrl_return", Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const StartKeyRow &row : rows) {
        QTest::keyClick(record, Qt::Key(row.key), row.modifiers);
        EXPECT_EQ(record->isRecording(), row.listens) << row.name;
        EXPECT_EQ(shortcuts.isSuspended(), row.listens) << row.name;
        // Cancelling between rows leaves the recorder idle, so each row starts from the same
        // state.
        record->cancelRecording();
    }
}

// The user edits the settings file by hand while Vellicot runs: a name, the Right Super tap.
// The next write reads the edit in and keeps it, and the cards show it at once, where they
// showed the old values until a restart.
TEST_F(ShortcutCards, NameAndRightSuperFollowAHandEditOfTheFile)
{
    ProfileCard card(profile);
    ShortcutsSection section(shortcuts, profile);
    profile.setName(QStringLiteral("Ada"));
    // Writes the file, so the hand edit below starts from its current contents.
    settings.sync();
    const QString file = settings.fileName();
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    QJsonObject edited = QJsonDocument::fromJson(read.readAll()).object();
    read.close();
    // Each stored value is an object keyed by its type name, here "string" and "bool".
    edited.insert(UserProfile::nameKey,
                  QJsonObject{{QStringLiteral("string"), QStringLiteral("Ada Lovelace")}});
    edited.insert(UserProfile::rightCommandShortcutEnabledKey, QJsonObject{{QStringLiteral("bool"), true}});
    QFile handEdit(file);
    ASSERT_TRUE(handEdit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    handEdit.write(QJsonDocument(edited).toJson());
    handEdit.close();

    // Any write reads the file back in first, keeping the hand edit, and the cards follow the new
    // values.
    profile.setAutoPaste(false); // a change made in the window writes, reading the edit in
    settings.sync();

    EXPECT_EQ(card.nameField()->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(section.rightSuperRow()->toggle()->isChecked());
}

TEST_F(ShortcutCards, RightSuperToggleAndStorage)
{
    ShortcutsSection section(shortcuts, profile);
    // Right Super is off by default; one click stores true.
    EXPECT_FALSE(section.rightSuperRow()->toggle()->isChecked());
    section.rightSuperRow()->toggle()->click();
    EXPECT_EQ(stored(UserProfile::rightCommandShortcutEnabledKey), QVariant(true));
}

} // namespace
