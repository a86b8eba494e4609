/*
 * Checks the main window's rules in three layers: a table of MainWindowState transitions, note
 * filtering by category and search through NoteFiltering with a NoteTextIndex, and MainWindowView
 * tying the search field, notes column, detail pane and appearance to that state. Each table row
 * starts from a fresh MainWindowState, runs an optional set-up and then an action. It then
 * compares the settings and dashboard flags, the selected category, and whether some note is still
 * open. The fixture-based tests save their notes into the store first and build the view
 * afterwards.
 */
#include "ViewsFixture.h"

#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteFiltering.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/VellicotNotesColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A custom category with a fresh id on each run. The filtering test registers it as the profile's
// only custom category, so any other custom id on a note matches no category.
const CustomCategory errands{QUuid::createUuid(), QStringLiteral("Errands"), QStringLiteral("cart"),
                             QStringLiteral("aa3377")};

// One transition row. An empty setUp is skipped and act is always run. The remaining fields are
// the expected state afterwards, and noteKept only asks whether some note id is still selected.
struct Transition
{
    const char *name;
    // Left empty by rows that start from the new window's state.
    std::function<void(MainWindowState &)> setUp;
    std::function<void(MainWindowState &)> act;
    bool showSettings;
    bool showDashboard;
    std::optional<AnyCategory> category;
    bool noteKept;
};

// GoogleTest calls this overload to print a parameter in failure messages, so a failing row shows
// its name instead of the struct's bytes.
void PrintTo(const Transition &row, std::ostream *out)
{
    *out << row.name;
}

// Only an id: the state keeps the open note by its id, so no note with this id has to exist.
const QUuid openNote = QUuid::createUuid();

// Start of the rows that need an open note in the task category. The note is set after the
// category because a change of category can clear the open note, as the
// otherCategoryClearsOpenNote row shows.
void inTask(MainWindowState &state)
{
    state.selectCategory(AnyCategory::system(NoteCategory::task));
    state.setSelectedNoteID(openNote);
}

class WindowTransitions : public ::testing::TestWithParam<Transition>
{
};

TEST_P(WindowTransitions, LeaveTheStateTheWindowRulesGive)
{
    const Transition &row = GetParam();
    // A new state for each row, so no row sees what an earlier one left behind.
    MainWindowState state;
    // Calling an empty std::function throws std::bad_function_call, hence the check.
    if (row.setUp)
        row.setUp(state);
    row.act(state);
    EXPECT_EQ(state.showSettings(), row.showSettings);
    EXPECT_EQ(state.showDashboard(), row.showDashboard);
    // std::nullopt on either side means no category is chosen.
    EXPECT_EQ(state.selectedAnyCategory(), row.category);
    EXPECT_EQ(state.selectedNoteID().has_value(), row.noteKept);
}

// Declared before the instantiation so the rows can use it both as an action's argument and as the
// expected category.
const AnyCategory task = AnyCategory::system(NoteCategory::task);

INSTANTIATE_TEST_SUITE_P(
    Table, WindowTransitions,
    ::testing::Values(
        Transition{"newWindowShowsDashboard", {}, [](MainWindowState &) {}, false, true, std::nullopt, false},
        Transition{"dashboardRowClearsCategoryAndNote", inTask, [](MainWindowState &s) { s.openDashboard(); },
                   false, true, std::nullopt, false},
        Transition{"sameCategoryKeepsOpenNote", inTask, [](MainWindowState &s) { s.selectCategory(task); },
                   false, false, task, true},
        Transition{"otherCategoryClearsOpenNote", inTask,
                   [](MainWindowState &s) { s.selectCategory(AnyCategory::system(NoteCategory::idea)); },
                   false, false, AnyCategory::system(NoteCategory::idea), false},
        Transition{"settingsFromDashboardHidesIt",
                   {},
                   [](MainWindowState &s) { s.toggleSettings(); },
                   true,
                   false,
                   std::nullopt,
                   false},
        Transition{"closingSettingsLeadsToNotes",
                   {},
                   [](MainWindowState &s) {
                       // Opening settings from the dashboard hides the dashboard, and closing
                       // settings again does not bring it back: the notes list shows, with no
                       // category.
                       s.toggleSettings();
                       s.toggleSettings();
                   },
                   false,
                   false,
                   std::nullopt,
                   false},
        Transition{"settingsKeepCategory", inTask, [](MainWindowState &s) { s.toggleSettings(); }, true,
                   false, task, true},
        Transition{"categoryRowClosesSettings",
                   {},
                   [](MainWindowState &s) {
                       // Choosing a category while settings are open closes them; no note was
                       // open, so none is kept.
                       s.toggleSettings();
                       s.selectCategory(task);
                   },
                   false,
                   false,
                   task,
                   false},
        Transition{"dashboardNoteOpensIt",
                   {},
                   [](MainWindowState &s) { s.openNoteFromDashboard(openNote); },
                   false,
                   false,
                   std::nullopt,
                   true},
        Transition{"dashboardCategoryNoneShowsAllNotes",
                   {},
                   [](MainWindowState &s) { s.openCategoryFromDashboard(std::nullopt); },
                   false,
                   false,
                   std::nullopt,
                   false},
        Transition{"searchClosesDashboard",
                   {},
                   [](MainWindowState &s) { s.setSearchText(QStringLiteral("  ")); },
                   false,
                   false,
                   std::nullopt,
                   false},
        Transition{"clearingSearchBringsNothingBack",
                   {},
                   [](MainWindowState &s) {
                       // Any search text hides the dashboard, and emptying the search leaves it
                       // hidden.
                       s.setSearchText(QStringLiteral("x"));
                       s.setSearchText(QString());
                   },
                   false,
                   false,
                   std::nullopt,
                   false},
        Transition{"searchClosesSettings", inTask,
                   [](MainWindowState &s) {
                       // Search closes settings but keeps the task category and its open note,
                       // unlike a change of category.
                       s.toggleSettings();
                       s.setSearchText(QStringLiteral("dentist"));
                   },
                   false, false, task, true}),
    [](const auto &info) { return std::string(info.param.name); });

class Filtering : public ViewsFixture
{
protected:
    // Returns the raw transcripts in the order filteredNotes gives them, which is the order the
    // expectations below spell out.
    QStringList filteredTexts(const std::optional<AnyCategory> &category, const QString &search)
    {
        // A new index on each call, so nothing indexed in an earlier query carries over.
        NoteTextIndex texts;
        QStringList result;
        for (const Note &note : NoteFiltering::filteredNotes(store().notes(), category, search, texts))
            result.append(note.transcriptRaw);
        return result;
    }
};

TEST_F(Filtering, CategoryAndSearchFollowTheWindowRules)
{
    // Saved 60, 120 and 180 seconds before the fake clock's now. The clean text drops the "Um"
    // that the raw transcript keeps, and the search check below relies on that.
    Note cleaned = note(QStringLiteral("Um call the dentist"), clock.now().addSecs(-60), NoteCategory::task);
    cleaned.transcriptClean = QStringLiteral("Call the dentist");
    save(cleaned);
    Note filedCustom =
        note(QStringLiteral("Buy milk [BLANK_AUDIO]"), clock.now().addSecs(-120), NoteCategory::task);
    filedCustom.customCategoryId = errands.id;
    filedCustom.title = QStringLiteral("Groceries");
    save(filedCustom);
    Note orphan = note(QStringLiteral("Old plan"), clock.now().addSecs(-180), NoteCategory::idea);
    // A custom id that no category in the profile has, standing for a deleted one.
    orphan.customCategoryId = QUuid::createUuid();
    save(orphan);
    saveText(QStringLiteral("An idea about BOATS"), 4, NoteCategory::idea);
    // Errands is the only custom category known, so the orphan's id matches nothing.
    profile->setCustomCategories({errands});

    const auto raw = [](const char *text) { return QString::fromUtf8(text); };
    // No category and no search text give all four notes.
    EXPECT_EQ(filteredTexts(std::nullopt, QString()),
              (QStringList{raw("Um call the dentist"), raw("Buy milk [BLANK_AUDIO]"), raw("Old plan"),
                           raw("An idea about BOATS")}));
    // A custom category's notes are not listed under their system category.
    EXPECT_EQ(filteredTexts(AnyCategory::system(NoteCategory::task), QString()),
              QStringList{raw("Um call the dentist")});
    // The custom category lists the note that the task category left out.
    EXPECT_EQ(filteredTexts(AnyCategory::custom(errands), QString()),
              QStringList{raw("Buy milk [BLANK_AUDIO]")});
    // A deleted custom category's note shows only under all notes.
    EXPECT_EQ(filteredTexts(AnyCategory::system(NoteCategory::idea), QString()),
              QStringList{raw("An idea about BOATS")});
    // Words the clean-up removed are still found through the raw transcript; case is ignored.
    EXPECT_EQ(filteredTexts(std::nullopt, QStringLiteral("  UM CALL ")),
              QStringList{raw("Um call the dentist")});
    // Lower case finds the upper-case word.
    EXPECT_EQ(filteredTexts(std::nullopt, QStringLiteral("boats")), QStringList{raw("An idea about BOATS")});
    // Titles and noise markers are never matched.
    EXPECT_TRUE(filteredTexts(std::nullopt, QStringLiteral("groceries")).isEmpty());
    // The marker is in the raw transcript, yet it is not searchable.
    EXPECT_TRUE(filteredTexts(std::nullopt, QStringLiteral("blank_audio")).isEmpty());
    // Blanks alone filter nothing.
    EXPECT_EQ(filteredTexts(std::nullopt, QStringLiteral("   ")).size(), 4);
}

TEST_F(Filtering, OpenNoteFallsBackToTheFirstAndComesBack)
{
    const Note older = saveText(QStringLiteral("older walrus"), 10);
    const Note newer = saveText(QStringLiteral("newer heron"), 5);
    MainWindowView view(*app, *profile, clock);
    // All notes, so both saved notes can be the open one.
    view.state().selectCategory(std::nullopt);
    view.state().setSelectedNoteID(older.id);
    // The open note is shown as long as it passes the filter.
    ASSERT_TRUE(view.selectedNote());
    EXPECT_EQ(view.selectedNote()->id, older.id);
    view.searchField()->setText(QStringLiteral("heron"));
    // "heron" hides the older note, and the view shows the first remaining match. Since clearing
    // the search brings the older note back, the state's selected id stays unchanged by this
    // fallback.
    EXPECT_EQ(view.selectedNote()->id, newer.id);
    view.searchField()->clear();
    EXPECT_EQ(view.selectedNote()->id, older.id);
    view.searchField()->setText(QStringLiteral("nothing matches"));
    // With no match there is nothing to fall back to, so no note is selected.
    EXPECT_FALSE(view.selectedNote());
}

TEST_F(Filtering, SearchTextHidesTheDashboardOfTheWindow)
{
    // One note, so the column's count below can be checked exactly.
    saveText(QStringLiteral("hello"));
    MainWindowView view(*app, *profile, clock);
    ASSERT_TRUE(view.dashboard());
    // Typing into the field hides the dashboard, and the notes column takes its place with the
    // single match.
    view.searchField()->setText(QStringLiteral("hel"));
    EXPECT_FALSE(view.dashboard());
    ASSERT_TRUE(view.notesColumn());
    EXPECT_EQ(view.notesColumn()->dateFilteredNotes().size(), 1);
}

// The window opens with no text field focused, and a field that goes away (the edit form
// after Save) does not hand the focus to the search: typing never lands there unasked.
TEST_F(Filtering, SearchFieldNeverTakesTheFocusByItself)
{
    saveText(QStringLiteral("hello"));
    MainWindowView view(*app, *profile, clock);
    QPointer<QLineEdit> edit;
    // The first function builds the detail pane and holds its line edit in a QPointer, which turns
    // null if the pane is destroyed. The second function receives a note for the pane and does
    // nothing here.
    view.setDetailPaneFactory({[&edit](QWidget *parent) {
                                   auto *pane = new QWidget(parent);
                                   auto *layout = new QVBoxLayout(pane);
                                   edit = new QLineEdit;
                                   layout->addWidget(edit);
                                   return pane;
                               },
                               [](QWidget *, const std::optional<Note> &) {}});
    // Shown and activated for real, because focus only moves within an active window.
    view.resize(1100, 720);
    view.show();
    view.activateWindow();
    // Activation arrives through the window system, so the test waits for it rather than assuming
    // it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &view; }));
    QApplication::processEvents();
    // On opening, no QLineEdit has the focus, the search field included.
    EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));

    // Once a category is selected, the pane, and with it the edit field, must exist.
    view.state().selectCategory(std::nullopt);
    ASSERT_TRUE(edit);
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
    // Hiding the focused field makes Qt hand the focus to another widget; that widget must not be
    // the search field.
    edit->hide();
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), view.searchField());
}

TEST_F(Filtering, AppearanceChangeKeepsWindowAndColumnState)
{
    const Note first = saveText(QStringLiteral("first"), 3);
    saveText(QStringLiteral("second"), 2);
    MainWindowView view(*app, *profile, clock);
    view.state().selectCategory(AnyCategory::system(NoteCategory::idea));
    view.state().setSelectedNoteID(first.id);
    // A multi-selection in the notes column, which the appearance change must not reset.
    view.notesColumn()->toggleSelection(first.id);
    ASSERT_EQ(view.notesColumn()->multiSelectedIDs().size(), 1);

    // Written to the shared settings and then processed, as a real appearance switch would be.
    setAppearance(QStringLiteral("dark"));
    QApplication::processEvents();
    // The column is fetched again instead of being kept, and it must still exist.
    ASSERT_TRUE(view.notesColumn());
    EXPECT_EQ(view.notesColumn()->multiSelectedIDs().size(), 1);
    // Category and open note in the state survive the switch unchanged.
    EXPECT_EQ(view.state().selectedAnyCategory(), AnyCategory::system(NoteCategory::idea));
    EXPECT_EQ(view.state().selectedNoteID(), first.id);
}

} // namespace
