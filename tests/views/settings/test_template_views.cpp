/*
 * Exercises the template settings views against a store supplied by TemplateStoreFixture. Covered
 * are the panel that lists built-in and custom templates with row menus, the editor that compares
 * its draft with the template it was given, the app picker sheet that loads entries from folders
 * and running applications while isLoading is true, and the template picker. Store writes are
 * awaited or polled with waitUntil, because the views change only after the store does. Several
 * tests save light and dark screenshots through settingsshots and then reset the appearance to
 * light, so later tests start the same way.
 */
#include "SettingsTestSupport.h"
#include "TestPaths.h"

#include "platform/fake/FakeRunningApplications.h"
#include "views/common/PaintedButton.h"
#include "views/settings/AppChip.h"
#include "views/settings/AppPickerSheet.h"
#include "views/settings/ChipGrid.h"
#include "views/settings/SegmentedPicker.h"
#include "views/settings/TemplateEditorView.h"
#include "views/settings/TemplateListRow.h"
#include "views/settings/TemplatePickerView.h"
#include "views/settings/TemplatesPanel.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two folders of test desktop entries. The editor and picker tests take installed application
// names from them, such as the entry found by searching FIRE.
QStringList testEntryFolders()
{
    return {QString::fromStdString(testpaths::data("desktop-entries/first")),
            QString::fromStdString(testpaths::data("desktop-entries/second"))};
}

// A linear search by name that returns the first match in store order. When a name is duplicated,
// as after two New Template presses, only the earlier template is found.
std::optional<Template> storedNamed(const TemplateStore &store, const QString &name)
{
    for (const Template &t : store.templates()) {
        if (t.name == name)
            return t;
    }
    return std::nullopt;
}

// ---- templates panel ------------------------------------------------------------------------

class TemplatesPanelTest : public TemplateStoreFixture
{
};

// The fixture's store starts with built-ins only: eleven texts, the Built-in header plus ten rows,
// and no Custom header. Pressing the new-template button stores a template with a fixed default
// body and sort order, selects it, and opens the editor on it.
TEST_F(TemplatesPanelTest, NewTemplateOpensTheCustomSectionAndTheEditor)
{
    TemplatesPanel panel(*store);
    QStringList texts = panel.listTexts();
    ASSERT_EQ(texts.first(), QStringLiteral("Built-in"));
    EXPECT_EQ(texts.size(), 11);
    EXPECT_FALSE(texts.contains(QStringLiteral("Custom")));
    EXPECT_TRUE(panel.isPlaceholderShown());

    QTest::mouseClick(panel.newTemplateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel.editor() != nullptr; }));
    texts = panel.listTexts();
    // mid(11) skips the built-in section, so the Custom header and the new row must come right
    // after it.
    EXPECT_EQ(texts.mid(11), (QStringList{QStringLiteral("Custom"), QStringLiteral("New Template")}));
    const std::optional<Template> created = storedNamed(*store, QStringLiteral("New Template"));
    ASSERT_TRUE(created);
    EXPECT_EQ(panel.selectedTemplateID(), created->id);
    EXPECT_EQ(panel.editor()->nameField()->text(), QStringLiteral("New Template"));
    EXPECT_EQ(created->body, QStringLiteral("{{content}}"));
    EXPECT_EQ(created->sortOrder, 999);
    EXPECT_TRUE(created->isEnabled);
    EXPECT_FALSE(created->isBuiltIn);
    EXPECT_TRUE(created->slotOrder.isEmpty());

    // A second press makes a second template of the same name.
    QTest::mouseClick(panel.newTemplateButton(), Qt::LeftButton);
    // Names need not be unique; the store keeps both templates, told apart by id.
    ASSERT_TRUE(waitUntil([&] { return panel.listTexts().count(QStringLiteral("New Template")) == 2; }));
}

// Built-in rows offer restore where custom rows offer delete. A clone copies the sort order, the
// triggers and the disabled flag but not isBuiltIn. Restore brings back the built-in's enabled
// state and triggers. Deleting the selected template keeps its id selected and shows the
// placeholder.
TEST_F(TemplatesPanelTest, RowMenusCloneDeleteAndRestore)
{
    // The built-in is changed first, so the clone has non-default values to copy and the restore
    // has something to undo.
    Template standup = *store->templateByID(Template::standupID());
    standup.triggerBundleIDs = {QStringLiteral("slack")};
    standup.isEnabled = false;
    await(store->saveTemplate(standup));
    const Template custom = customTemplate(QStringLiteral("Mine"));
    await(store->saveTemplate(custom));

    TemplatesPanel panel(*store);
    TemplateListRow *builtInRow = panel.row(Template::standupID());
    ASSERT_TRUE(builtInRow);
    EXPECT_EQ(builtInRow->menuItems(),
              (QStringList{QStringLiteral("Clone"), QStringLiteral("Restore built-in defaults")}));
    ASSERT_TRUE(panel.row(custom.id));
    EXPECT_EQ(panel.row(custom.id)->menuItems(),
              (QStringList{QStringLiteral("Clone"), QStringLiteral("Delete")}));

    panel.setSelectedTemplateID(custom.id);
    ASSERT_TRUE(panel.editor());

    builtInRow->runMenuItem(QStringLiteral("Clone"));
    ASSERT_TRUE(
        waitUntil([&] { return storedNamed(*store, standup.name + QStringLiteral(" (Copy)")).has_value(); }));
    const Template copy = *storedNamed(*store, standup.name + QStringLiteral(" (Copy)"));
    EXPECT_FALSE(copy.isBuiltIn);
    EXPECT_EQ(copy.sortOrder, standup.sortOrder);
    EXPECT_EQ(copy.triggerBundleIDs, standup.triggerBundleIDs);
    EXPECT_FALSE(copy.isEnabled);
    EXPECT_EQ(panel.selectedTemplateID(), custom.id) << "cloning never moves the selection";
    // Clones of built-ins sort before templates made with the plus button.
    const QStringList texts = panel.listTexts();
    EXPECT_LT(texts.indexOf(copy.name), texts.indexOf(QStringLiteral("Mine")));

    panel.row(Template::standupID())->runMenuItem(QStringLiteral("Restore built-in defaults"));
    ASSERT_TRUE(waitUntil([&] { return store->templateByID(Template::standupID())->isEnabled; }));
    // Only checks that the triggers moved away from the edited value, not what the default is.
    EXPECT_TRUE(store->templateByID(Template::standupID())->triggerBundleIDs != standup.triggerBundleIDs);

    panel.row(custom.id)->runMenuItem(QStringLiteral("Delete"));
    ASSERT_TRUE(waitUntil([&] { return !store->templateByID(custom.id); }));
    EXPECT_EQ(panel.selectedTemplateID(), custom.id) << "the selection is kept";
    EXPECT_TRUE(panel.isPlaceholderShown());
    EXPECT_FALSE(panel.row(custom.id));
}

// Switching templates reuses the same editor widget but resets its draft, its advanced section and
// its save state to the newly selected template.
TEST_F(TemplatesPanelTest, SelectingAnotherTemplateDropsUnsavedEdits)
{
    const Template first = customTemplate(QStringLiteral("First"));
    const Template second = customTemplate(QStringLiteral("Second"));
    await(store->saveTemplate(first));
    await(store->saveTemplate(second));
    TemplatesPanel panel(*store);
    panel.setSelectedTemplateID(first.id);
    TemplateEditorView *editor = panel.editor();
    ASSERT_TRUE(editor);
    // Dirties the draft and opens the advanced section, so the reset has something to undo.
    QTest::keyClicks(editor->nameField(), QStringLiteral(" edited"));
    QTest::mouseClick(editor->advancedToggle(), Qt::LeftButton);
    EXPECT_TRUE(editor->isAdvancedShown());
    EXPECT_TRUE(editor->isSaveEnabled());

    panel.setSelectedTemplateID(second.id);
    EXPECT_EQ(panel.editor(), editor);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Second"));
    EXPECT_EQ(editor->draft(), *store->templateByID(second.id));
    EXPECT_FALSE(editor->isAdvancedShown());
    EXPECT_FALSE(editor->isSaveEnabled());
}

// A right press and release on another row must neither select it nor reset the editor, so the
// typed edit survives.
TEST_F(TemplatesPanelTest, RightClickKeepsTheSelectionAndTheDraft)
{
    const Template first = customTemplate(QStringLiteral("First"));
    const Template second = customTemplate(QStringLiteral("Second"));
    await(store->saveTemplate(first));
    await(store->saveTemplate(second));
    TemplatesPanel panel(*store);
    panel.resize(700, 500);
    panel.show();
    panel.setSelectedTemplateID(first.id);
    QTest::keyClicks(panel.editor()->nameField(), QStringLiteral(" edited"));
    TemplateListRow *other = panel.row(second.id);
    ASSERT_TRUE(other);
    QTest::mousePress(other, Qt::RightButton);
    QTest::mouseRelease(other, Qt::RightButton);
    EXPECT_EQ(panel.selectedTemplateID(), first.id);
    EXPECT_EQ(panel.editor()->draft().name, QStringLiteral("First edited"));
    // A left click still selects.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(panel.selectedTemplateID(), second.id);
}

// ---- template editor ------------------------------------------------------------------------

class TemplateEditorTest : public TemplateStoreFixture
{
};

// Save is enabled only while the draft differs from the template the editor was given, so an edit
// undone with backspace disables it again. Segment 2 of the format picker selects the tasks style.
// Ticking an app adds its id, renames the add button, adds a chip and reveals the window pattern
// section, which is hidden while no app is chosen.
TEST_F(TemplateEditorTest, SaveFollowsTheDraftAndASavedPatternPicksTheTemplate)
{
    Template stored = customTemplate(QStringLiteral("Standup notes"));
    await(store->saveTemplate(stored));
    // Read back from the store, so the editor's baseline is the stored form of the template rather
    // than the local copy.
    stored = *store->templateByID(stored.id);
    TemplateEditorView editor(*store, stored);
    editor.setApplicationFolders(testEntryFolders());
    EXPECT_FALSE(editor.isSaveEnabled());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_EQ(editor.addAppsButton()->text(), QStringLiteral("Choose apps…"));
    EXPECT_TRUE(editor.windowPatternSection()->isHidden());

    // An edit and its undoing leave nothing to save.
    QTest::keyClicks(editor.nameField(), QStringLiteral("!"));
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    QTest::keyClick(editor.nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(editor.saveButton()->isEnabled());

    editor.formatPicker()->chooseSegment(2);
    EXPECT_EQ(editor.draft().cleanupStyle, CleanupStyle::tasks);
    EXPECT_EQ(editor.formatDescription(), QStringLiteral("Reformatted as a checkbox task list."));

    AppPickerSheet *picker = editor.openAppPicker();
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    picker->toggleApp(QStringLiteral("firefox-esr"));
    EXPECT_EQ(editor.draft().triggerBundleIDs, QStringList{QStringLiteral("firefox-esr")});
    EXPECT_EQ(editor.addAppsButton()->text(), QStringLiteral("Add more apps…"));
    ASSERT_EQ(editor.chips()->items().size(), 1);
    EXPECT_EQ(static_cast<AppChip *>(editor.chips()->items().first())->displayName(),
              QStringLiteral("Firefox ESR"));
    EXPECT_FALSE(editor.windowPatternSection()->isHidden());

    // Typed and cleared: no pattern. Typed with spaces: kept as typed.
    QTest::keyClicks(editor.windowPatternField(), QStringLiteral("x"));
    editor.windowPatternField()->clear();
    EXPECT_FALSE(editor.draft().triggerWindowTitlePattern.has_value());
    editor.windowPatternField()->setText(QStringLiteral(" standup "));
    EXPECT_EQ(editor.draft().triggerWindowTitlePattern, QStringLiteral(" standup "));

    QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
    // The save is asynchronous; the pattern appearing in the store shows it has completed.
    ASSERT_TRUE(
        waitUntil([&] { return store->templateByID(stored.id)->triggerWindowTitlePattern.has_value(); }));
    const Template saved = *store->templateByID(stored.id);
    EXPECT_EQ(saved.cleanupStyle, CleanupStyle::tasks);
    EXPECT_EQ(saved.triggerBundleIDs, QStringList{QStringLiteral("firefox-esr")});
    EXPECT_TRUE(saved.slotOrder.isEmpty());
    EXPECT_TRUE(editor.isSaveEnabled()) << "the draft still differs from the version the editor was given";

    // The pattern " standup ", spaces included, matches "Daily STANDUP – team" regardless of case.
    // So this app and title pick this template, while another title with the same app does not.
    DetectedContext context;
    context.bundleID = QStringLiteral("firefox-esr");
    context.windowTitle = QStringLiteral("Daily STANDUP – team");
    EXPECT_EQ(store->matchingTemplate(context, std::nullopt).id, stored.id);
    context.windowTitle = QStringLiteral("random chat");
    EXPECT_NE(store->matchingTemplate(context, std::nullopt).id, stored.id);
}

// An id with no entry still gets a chip named from its last dotted part, lowercased and then
// capitalised: com.example.unknownapp reads as Unknownapp. Removing the last chip hides the window
// pattern section but keeps its text in the draft.
TEST_F(TemplateEditorTest, ChipsSlotsAndTheWindowPatternKeptWhileHidden)
{
    Template tmpl = customTemplate(QStringLiteral("Slots"));
    tmpl.triggerBundleIDs = {QStringLiteral("com.example.unknownapp")};
    tmpl.triggerWindowTitlePattern = QStringLiteral("compose");
    tmpl.body = QStringLiteral("No placeholders here");
    TemplateEditorView editor(*store, tmpl);
    editor.setApplicationFolders(testEntryFolders());
    EXPECT_EQ(editor.windowPatternField()->text(), QStringLiteral("compose"));
    ASSERT_EQ(editor.chips()->items().size(), 1);
    EXPECT_EQ(static_cast<AppChip *>(editor.chips()->items().first())->displayName(),
              QStringLiteral("Unknownapp"));

    QTest::mouseClick(static_cast<AppChip *>(editor.chips()->items().first())->removeButton(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor.draft().triggerBundleIDs.isEmpty(); }));
    EXPECT_TRUE(editor.windowPatternSection()->isHidden());
    EXPECT_EQ(editor.draft().triggerWindowTitlePattern, QStringLiteral("compose"));

    EXPECT_FALSE(editor.isSlotLineShown());
    // Each slot is listed once, in order of first use, so the repeated title appears once. {{
    // spaced }}, with spaces inside the braces, is not counted. Showing the slots never writes
    // slotOrder.
    editor.bodyEditor()->setPlainText(QStringLiteral("{{title}}: {{summary}} {{title}} {{ spaced }}"));
    EXPECT_TRUE(editor.isSlotLineShown());
    EXPECT_EQ(editor.slotLineText(), QStringLiteral("Fill-in slots: title, summary"));
    EXPECT_TRUE(editor.draft().slotOrder.isEmpty());
}

// Casts every chip item to AppChip, which holds for the editors built in these tests.
QStringList chipNames(const TemplateEditorView &editor)
{
    QStringList names;
    for (QWidget *item : editor.chips()->items())
        names << static_cast<AppChip *>(item)->displayName();
    return names;
}

// Moved to a template with as many apps, the editor must rebuild its chips rather than keep the
// old ones, and the new chip's remove button must act on the new draft.
TEST_F(TemplateEditorTest, AnotherTemplateWithAsManyAppsShowsItsOwnChips)
{
    Template alpha = customTemplate(QStringLiteral("Alpha"));
    alpha.triggerBundleIDs = {QStringLiteral("xterm")};
    Template beta = customTemplate(QStringLiteral("Beta"));
    beta.triggerBundleIDs = {QStringLiteral("com.example.FlatChat")};
    TemplateEditorView editor(*store, beta);
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Flatchat")});
    editor.setTemplate(alpha);
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Xterm")});
    QTest::mouseClick(static_cast<AppChip *>(editor.chips()->items().first())->removeButton(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor.draft().triggerBundleIDs.isEmpty(); }));
}

// The built-in's triggers show as a single Slack chip, and removing it must empty the whole
// trigger list.
TEST_F(TemplateEditorTest, OneChipPerApplicationOfABuiltIn)
{
    const Template standup = *store->templateByID(Template::standupID());
    TemplateEditorView editor(*store, standup);
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Slack")});
    QTest::mouseClick(static_cast<AppChip *>(editor.chips()->items().first())->removeButton(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor.draft().triggerBundleIDs.isEmpty(); }))
        << "removing the chip removes every id of the application";
}

// Older versions stored a Flatpak by its desktop file's id; its entry is listed by the window
// class its windows report. Both name one application: one name, one tick, one id.
TEST_F(TemplateEditorTest, AnApplicationStoredByItsDesktopFileIdIsNamedAndTicked)
{
    // The file name gives the stored id while StartupWMClass gives the window class. The editor
    // must name the chip from the entry's Name, and the picker must show one ticked row for both
    // ids.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("com.example.FlatChat.desktop")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Flat Chat\nStartupWMClass=flatchat\n");
    file.close();
    Template tmpl = customTemplate(QStringLiteral("Chat"));
    tmpl.triggerBundleIDs = {QStringLiteral("com.example.FlatChat")};
    TemplateEditorView editor(*store, tmpl);
    editor.setApplicationFolders({folder.path()});
    // Entries load asynchronously, so the chip name is polled; the streamed names show what was
    // seen when the check fails.
    ASSERT_TRUE(waitUntil([&] { return chipNames(editor) == QStringList{QStringLiteral("Flat Chat")}; }))
        << chipNames(editor).join(u',').toStdString();

    AppPickerSheet *picker = editor.openAppPicker();
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_TRUE(picker->list()->item(0)->data(AppPickerSheet::chosenRole).toBool()) << "ticked";
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        settingsshots::save(picker, QStringLiteral("settings-app-picker-file-id-") + choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
    // Unticking by the window class drops the stored file id, and ticking again stores the window
    // class instead.
    picker->toggleApp(QStringLiteral("flatchat"));
    EXPECT_TRUE(editor.draft().triggerBundleIDs.isEmpty()) << "unticking removes the stored id";
    picker->toggleApp(QStringLiteral("flatchat"));
    EXPECT_EQ(editor.draft().triggerBundleIDs, QStringList{QStringLiteral("flatchat")});
    picker->close();
}

// The sheet starts with slack chosen plus an id no entry provides. Toggling installed apps leaves
// the unknown id in the selection, and each toggle emits selectionChanged once.
TEST_F(TemplateEditorTest, PickerSearchAndToggle)
{
    AppPickerSheet picker({QStringLiteral("slack"), QStringLiteral("not.installed.App")}, testEntryFolders());
    EXPECT_TRUE(picker.isLoading());
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(picker.list()->count(), 4);
    QTest::keyClicks(picker.searchField(), QStringLiteral("FIRE"));
    // FIRE matches the name regardless of case.
    ASSERT_EQ(picker.filteredApps().size(), 1);
    EXPECT_EQ(picker.filteredApps().first().name, QStringLiteral("Firefox ESR"));
    QSignalSpy changed(&picker, &AppPickerSheet::selectionChanged);
    picker.toggleApp(QStringLiteral("slack"));
    EXPECT_EQ(picker.selection(), QStringList{QStringLiteral("not.installed.App")});
    picker.toggleApp(QStringLiteral("firefox-esr"));
    EXPECT_EQ(picker.selection(),
              (QStringList{QStringLiteral("not.installed.App"), QStringLiteral("firefox-esr")}));
    EXPECT_EQ(changed.count(), 2);
    picker.searchField()->clear();
    // With the search field cleared, Return triggers the default button and accepts the dialog.
    QTest::keyClick(picker.searchField(), Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible()) << "Return is the default action, \"Done\"";
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    picker.show();
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        settingsshots::save(&picker, QStringLiteral("settings-app-picker-") + choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
}

// A search typed or cleared after scrolling shows its matches from the first; a tick keeps the
// place the user scrolled to.
TEST_F(TemplateEditorTest, PickerSearchShowsItsMatchesFromTheFirst)
{
    // Makes 300 entries. Every third is named Viewer, 100 in all, and the rest Tool; zero padding
    // gives file names app000 to app299, and the tick below uses app299.
    QTemporaryDir folder;
    for (int i = 0; i < 300; ++i) {
        QFile entry(folder.filePath(QStringLiteral("app%1.desktop").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1 %2\nExec=true\n")
                        .arg(i % 3 == 0 ? QStringLiteral("Viewer") : QStringLiteral("Tool"))
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .toUtf8());
    }
    AppPickerSheet picker({}, {folder.path()});
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    QListWidget *list = picker.list();
    QScrollBar *bar = list->verticalScrollBar();
    // What shows once the list has laid out its new rows.
    const auto firstShown = [&] {
        QCoreApplication::processEvents();
        const QListWidgetItem *shown = list->itemAt(QPoint(4, 4));
        return shown ? shown->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    // Scrolled to the bottom, so the first visible row differs from the first item.
    bar->setValue(bar->maximum());
    const QString scrolledTo = firstShown();
    ASSERT_NE(scrolledTo, list->item(0)->text());
    picker.toggleApp(QStringLiteral("app299"));
    EXPECT_EQ(firstShown(), scrolledTo) << "a tick keeps the place";

    QTest::keyClicks(picker.searchField(), QStringLiteral("viewer"));
    // 100 is the count of i divisible by 3 between 0 and 297.
    ASSERT_EQ(list->count(), 100);
    EXPECT_EQ(firstShown(), list->item(0)->text());
    EXPECT_EQ(bar->value(), 0);

    // Scrolling down again shows that clearing the search also returns to the top.
    bar->setValue(bar->maximum());
    picker.searchField()->clear();
    EXPECT_EQ(firstShown(), list->item(0)->text());
    EXPECT_EQ(bar->value(), 0);
}

// A running application with no desktop entry is offered under its reported name. One whose id an
// installed entry already lists is not added a second time, and choosing the new one makes a chip
// with that name.
TEST_F(TemplateEditorTest, RunningApplicationsWithoutAnEntryCanBeChosen)
{
    FakeRunningApplications running;
    running.applications = {
        {7, 0, QStringLiteral("vellicotprobe"), QStringLiteral("VellicotProbe"), {}},
        {8, 0, QStringLiteral("slack"), QStringLiteral("Slack (running)"), {}},
    };
    Template tmpl = customTemplate(QStringLiteral("Probe"));
    TemplateEditorView editor(*store, tmpl);
    editor.setApplicationFolders(testEntryFolders());
    editor.setRunningApplications(&running);
    AppPickerSheet *picker = editor.openAppPicker();
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    QStringList names;
    for (const InstalledApplications::Entry &entry : picker->apps())
        names << entry.name;
    EXPECT_TRUE(names.contains(QStringLiteral("VellicotProbe")));
    EXPECT_FALSE(names.contains(QStringLiteral("Slack (running)"))) << "an installed entry names it already";
    picker->toggleApp(QStringLiteral("vellicotprobe"));
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("VellicotProbe")});
    picker->close();
}

// ---- template picker ------------------------------------------------------------------------

struct FilterRow
{
    // A label printed when the case fails, the query, and the names expected in order.
    const char *name;
    QString query;
    QStringList expected;
};

// Only enabled templates are kept. The query is trimmed and compared with names regardless of
// case, never with the body, and an empty or blank query lists every enabled template in input
// order.
TEST(TemplatePickerFilter, NamesOnlyEnabledTrimmedIgnoringCase)
{
    // Each template gets a fresh id and the same body, so the query "body" could only match
    // through the body.
    auto make = [](const char *name, bool enabled) {
        Template t;
        t.id = QUuid::createUuid();
        t.name = QString::fromUtf8(name);
        t.body = QStringLiteral("standup body");
        t.isEnabled = enabled;
        return t;
    };
    const QList<Template> templates{make("Standup", true), make("Bug Report", true),
                                    make("Standup Old", false)};
    const FilterRow rows[] = {
        {"empty_lists_every_active", QString(), {QStringLiteral("Standup"), QStringLiteral("Bug Report")}},
        {"spaces_only", QStringLiteral("  \t "), {QStringLiteral("Standup"), QStringLiteral("Bug Report")}},
        {"trimmed_and_case_folded", QStringLiteral("  STAND\t"), {QStringLiteral("Standup")}},
        {"body_is_not_searched", QStringLiteral("body"), {}},
        {"no_match", QStringLiteral("zzz"), {}},
    };
    for (const FilterRow &row : rows) {
        QStringList names;
        for (const Template &t : TemplatePickerView::filteredTemplates(templates, row.query))
            names << t.name;
        EXPECT_EQ(names, row.expected) << row.name;
    }
}

class TemplatePickerTest : public TemplateStoreFixture
{
};

// The picker lists the ten built-ins and checks nothing until an active template is set.
// clickTemplate emits picked once, carrying the template in the signal's first argument.
TEST_F(TemplatePickerTest, CheckMarkAndPick)
{
    TemplatePickerView picker(*store);
    EXPECT_EQ(picker.listedNames().size(), 10);
    EXPECT_TRUE(picker.checkedName().isEmpty());
    const Template standup = *store->templateByID(Template::standupID());
    picker.setActiveTemplate(standup);
    EXPECT_EQ(picker.checkedName(), standup.name);

    QSignalSpy picked(&picker, &TemplatePickerView::picked);
    ASSERT_TRUE(picker.clickTemplate(standup.id));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().first().value<Template>().id, standup.id);

    QTest::keyClicks(picker.searchField(), QStringLiteral("nothing matches"));
    EXPECT_TRUE(picker.listedNames().isEmpty());
    picker.searchField()->clear();
    // The search is cleared and the picker resized, so the saved picture shows the full list.
    picker.adjustSize();
    settingsshots::save(&picker, QStringLiteral("settings-template-picker"));
}

// Two triggers on the built-in still show Slack as the first chip once the entries have loaded.
// The panel is then pictured in both appearances.
TEST_F(TemplatePickerTest, PanelAndEditorPictures)
{
    TemplatesPanel panel(*store);
    panel.setApplicationFolders(testEntryFolders());
    Template standup = *store->templateByID(Template::standupID());
    standup.triggerBundleIDs = {QStringLiteral("slack"), QStringLiteral("org.gnome.Evolution")};
    await(store->saveTemplate(standup));
    panel.setSelectedTemplateID(standup.id);
    ASSERT_TRUE(panel.editor());
    // Chip names settle only after the application entries load, so this polls instead of checking
    // once.
    ASSERT_TRUE(waitUntil([&] {
        return static_cast<AppChip *>(panel.editor()->chips()->items().first())->displayName() ==
            QStringLiteral("Slack");
    }));
    // Shown, so the list lays its rows out at its width as on screen.
    panel.resize(720, 620);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        settingsshots::save(&panel, QStringLiteral("settings-template-editor-") + choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
}

} // namespace
