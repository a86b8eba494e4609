#include "NotesListWindow.h"

#include <QScrollBar>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Where the list stood when the change came.
enum class Scrolled { top, middle, end };

const char *nameOf(Scrolled scrolled)
{
    switch (scrolled) {
    case Scrolled::top:
        return "at the top";
    case Scrolled::middle:
        return "in the middle";
    case Scrolled::end:
        return "at the end";
    }
    return "";
}

// What the list shows after a change: the open note (or its top, where the open note is not in
// the new list), or the place it was scrolled to.
enum class Shows { openNote, top, samePlace };

// The main window on the X display over 300 notes.
class ListAfterChanges : public NotesListWindow
{
protected:
    static constexpr int libraryCount = 300;

    void scrollTo(Scrolled scrolled)
    {
        QScrollBar *bar = list().verticalScrollBar();
        const int value = scrolled == Scrolled::top ? 0
            : scrolled == Scrolled::middle          ? bar->maximum() / 2
                                                    : bar->maximum();
        bar->setValue(value);
        settle();
        // Rows measured as they came near may have moved the end.
        if (scrolled == Scrolled::end)
            bar->setValue(bar->maximum());
        settle();
    }

    // The note at the viewport's top and how far above the viewport its top lies.
    std::pair<QUuid, int> topOfView()
    {
        const QModelIndex top = list().indexAt(QPoint(1, 0));
        if (!top.isValid())
            return {};
        return {top.data(NotesListModel::NoteIdRole).toUuid(), list().visualRect(top).top()};
    }

    void search(const QString &text)
    {
        window().searchField()->setText(text);
        waitForList();
    }
};

// A list whose rows are replaced by others (a search typed or cleared, a date filter, a
// category, the way back from the dashboard) shows the open note, or its top where the open
// note is not in it, wherever the list was scrolled before: a search showed the matches from
// the middle, its first ones (the open note among them) above the view. A list that keeps its
// rows (a new note, a save, a deletion) stays where the user scrolled it.
TEST_F(ListAfterChanges, ShowsTheOpenNoteOfANewListAndKeepsThePlaceInTheSameOne)
{
    showWindow(libraryCount);
    struct Change
    {
        const char *name;
        // Opens a note and readies what the change needs, before the list is scrolled.
        std::function<void()> open;
        std::function<void()> change;
        Shows shows;
    };
    const Change changes[] = {
        // Note 150 has "heron" in it; the search's first match is note 0.
        {"a search that keeps the open note", [this] { clickRow(150); }, [this] { search(u"heron"_s); },
         Shows::openNote},
        {"a search that leaves the open note out", [this] { clickRow(151); }, [this] { search(u"heron"_s); },
         Shows::top},
        {"a search whose first match is open", [this] { clickRow(0); }, [this] { search(u"heron"_s); },
         Shows::openNote},
        {"a search with ten matches", [this] { clickRow(200); }, [this] { search(u"thought 20"_s); },
         Shows::openNote},
        {"a search cleared",
         [this] {
             search(u"heron"_s);
             clickRow(60);
         },
         [this] { search(QString()); }, Shows::openNote},
        {"a date filter that keeps the open note", [this] { clickRow(libraryCount / 4); },
         [this] {
             column().setActiveFilter(NoteFilter::today);
             waitForList();
         },
         Shows::openNote},
        {"a date filter that leaves the open note out", [this] { clickRow(libraryCount * 3 / 4); },
         [this] {
             column().setActiveFilter(NoteFilter::today);
             waitForList();
         },
         Shows::top},
        {"the date filter back to all",
         [this] {
             column().setActiveFilter(NoteFilter::today);
             waitForList();
             clickRow(100);
         },
         [this] {
             column().setActiveFilter(NoteFilter::all);
             waitForList();
         },
         Shows::openNote},
        {"another category", [this] { clickRow(150); },
         [this] {
             window().state().selectCategory(AnyCategory::system(NoteCategory::task));
             waitForList();
         },
         Shows::top},
        {"back from the dashboard", [this] { clickRow(150); },
         [this] {
             window().state().openDashboard();
             window().state().selectCategory(std::nullopt);
             waitForList();
         },
         Shows::openNote},
        {"a new note", [this] { clickRow(150); },
         [this] {
             save(note(u"A new thought"_s, afternoon.addSecs(60)));
             waitForList();
         },
         Shows::samePlace},
        {"a save", [this] { clickRow(150); },
         [this] {
             Note edited = store().notes().at(152);
             edited.transcriptClean += u" and a last word"_s;
             runTask(store().updateNote(edited));
             waitForList();
         },
         Shows::samePlace},
        {"a deletion", [this] { clickRow(150); },
         [this] {
             runTask(store().deleteNote(idOf(10), false));
             waitForList();
         },
         Shows::samePlace},
    };
    for (const Change &change : changes) {
        for (const Scrolled scrolled : {Scrolled::top, Scrolled::middle, Scrolled::end}) {
            SCOPED_TRACE(std::string(change.name) + ", scrolled " + nameOf(scrolled));
            showAllNotes();
            change.open();
            scrollTo(scrolled);
            const auto [topNote, topOffset] = topOfView();
            const bool atTop = list().verticalScrollBar()->value() == 0;
            change.change();
            const int open = openRow();
            const int value = list().verticalScrollBar()->value();
            switch (change.shows) {
            case Shows::openNote: {
                ASSERT_GE(open, 0) << "the open note is not listed";
                EXPECT_TRUE(fullyShown(open))
                    << "the open note's row " << open << " is at " << rowRect(open).top() << " of a view "
                    << list().viewport()->height() << " high";
                // Where the open row fits in the first screen, the list shows from its top.
                const int openBottom = rowRect(open).bottom() + value;
                if (openBottom < list().viewport()->height()) {
                    EXPECT_EQ(value, 0) << "the rows above the open note are out of view";
                }
                break;
            }
            case Shows::top:
                EXPECT_EQ(value, 0);
                break;
            case Shows::samePlace:
                if (atTop) {
                    EXPECT_EQ(value, 0) << "the list left its top";
                } else {
                    EXPECT_EQ(topOfView(), std::make_pair(topNote, topOffset)) << "the list moved";
                }
                break;
            }
        }
    }
}

// Whichever note was open before the rows were replaced, the new list shows the open note, or its
// top where it has none (a new category closes the note) or the open note is not in it, and
// marks the open row: a category chosen while one of its notes was open far down the list
// showed the rows around that note, nothing marked, the open note above the view.
TEST_F(ListAfterChanges, ANewListShowsItsOpenNoteOrItsTopWhicheverNoteWasOpenBefore)
{
    showWindow(libraryCount);
    // Notes are ideas and tasks in turn: note n is the row n of all notes and the row n / 2 of
    // its category's list.
    struct Replacement
    {
        const char *name;
        // Readies the list the change starts from; a note of it is opened afterwards.
        std::function<void()> prepare;
        // The rows, in that list, of a note that the new list keeps and of one it leaves out;
        // -1 where the new list keeps every note or none.
        int kept;
        int leftOut;
        std::function<void()> change;
    };
    const auto category = [this](std::optional<NoteCategory> chosen) {
        window().state().selectCategory(chosen ? std::optional(AnyCategory::system(*chosen)) : std::nullopt);
        waitForList();
    };
    const auto dateFilter = [this](NoteFilter filter) {
        column().setActiveFilter(filter);
        waitForList();
    };
    const Replacement replacements[] = {
        {"a search typed", [] {}, 150, 151, [this] { search(u"heron"_s); }},
        {"a search cleared", [this] { search(u"heron"_s); }, 50, -1, [this] { search(QString()); }},
        {"a date filter", [] {}, libraryCount / 4, libraryCount * 3 / 4,
         [&] { dateFilter(NoteFilter::today); }},
        {"the date filter back to all", [&] { dateFilter(NoteFilter::today); }, 100, -1,
         [&] { dateFilter(NoteFilter::all); }},
        {"a category", [] {}, libraryCount - 1, 150, [&] { category(NoteCategory::task); }},
        {"another category", [&] { category(NoteCategory::task); }, -1, 140,
         [&] { category(NoteCategory::idea); }},
        {"all notes after a category", [&] { category(NoteCategory::task); }, 140, -1,
         [&] { category(std::nullopt); }},
        {"a category from the dashboard", [] {}, libraryCount - 1, 150,
         [this] {
             window().state().openDashboard();
             window().state().openCategoryFromDashboard(NoteCategory::task);
             waitForList();
         }},
        {"back from the dashboard", [] {}, 150, -1,
         [&] {
             window().state().openDashboard();
             category(std::nullopt);
         }},
        {"a note from the dashboard", [] {}, 150, -1,
         [this] {
             window().state().openDashboard();
             window().state().openNoteFromDashboard(idOf(250));
             waitForList();
         }},
    };
    enum class OpenBefore { kept, leftOut, none };
    for (const Replacement &replacement : replacements) {
        for (const OpenBefore before : {OpenBefore::kept, OpenBefore::leftOut, OpenBefore::none}) {
            const int row = before == OpenBefore::kept ? replacement.kept
                : before == OpenBefore::leftOut        ? replacement.leftOut
                                                       : 0;
            if (row < 0)
                continue;
            for (const Scrolled scrolled : {Scrolled::top, Scrolled::middle, Scrolled::end}) {
                SCOPED_TRACE(std::string(replacement.name) + ", the note open before " +
                             (before == OpenBefore::kept          ? "in the new list"
                                  : before == OpenBefore::leftOut ? "not in it"
                                                                  : "none") +
                             ", scrolled " + nameOf(scrolled));
                showAllNotes();
                replacement.prepare();
                if (before == OpenBefore::none)
                    window().state().setSelectedNoteID(std::nullopt);
                else
                    clickRow(row);
                scrollTo(scrolled);
                replacement.change();

                const int open = openRow();
                const int value = list().verticalScrollBar()->value();
                if (open < 0) {
                    EXPECT_EQ(value, 0) << "the open note is not listed, yet the list left its top";
                    continue;
                }
                EXPECT_EQ(rows().activeRow(), open) << "the open note's row is not marked";
                EXPECT_TRUE(fullyShown(open))
                    << "the open note's row " << open << " is at " << rowRect(open).top() << " of a view "
                    << list().viewport()->height() << " high";
                if (rowRect(open).bottom() + value < list().viewport()->height()) {
                    EXPECT_EQ(value, 0) << "the rows above the open note are out of view";
                }
            }
        }
    }
}

} // namespace
