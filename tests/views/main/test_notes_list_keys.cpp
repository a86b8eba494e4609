#include "NotesListWindow.h"
#include "OneTyping.h"

#include <functional>

namespace {

struct KeyCase
{
    const char *name;
    Qt::Key key;
};
const KeyCase keys[] = {{"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
                        {"Home", Qt::Key_Home},     {"End", Qt::Key_End}};

// The window on the notes list of a library of GetParam() notes.
class NotesListKeys : public NotesListWindow, public ::testing::WithParamInterface<int>
{
protected:
    void showWindow() { NotesListWindow::showWindow(GetParam()); }

    int rowHeight(int row)
    {
        QStyleOptionViewItem option;
        option.widget = &list();
        return list().itemDelegate()->sizeHint(option, list().model()->index(row, 0)).height();
    }

    // The rows wholly in view.
    QSet<int> rowsShown()
    {
        QSet<int> shown;
        const QModelIndex first = list().indexAt(QPoint(1, 0));
        for (int row = first.isValid() ? first.row() : 0; row < list().model()->rowCount(); ++row) {
            if (rowRect(row).top() >= list().viewport()->height())
                break;
            if (fullyShown(row))
                shown.insert(row);
        }
        return shown;
    }

    // Where a key moved from the open row `from`, the rows `shown` in view before it: a step,
    // an end, or a page: past the edge of what was in view, in the key's direction, unless the
    // list ends first. From a note that is not listed, Down and Page Down come in at the first
    // row, Up and Page Up at the last.
    void expectMove(Qt::Key key, int from, const QSet<int> &shown, int reached)
    {
        const int last = list().model()->rowCount() - 1;
        const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            EXPECT_EQ(reached, key == Qt::Key_Home ? 0 : last);
            return;
        }
        if (from < 0) {
            EXPECT_EQ(reached, down ? 0 : last) << "from a note that is not listed";
            return;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            EXPECT_EQ(reached, std::clamp(from + (down ? 1 : -1), 0, last));
            return;
        }
        const int end = down ? last : 0;
        if (from == end) {
            EXPECT_EQ(reached, end) << "a page from the end of the list";
            return;
        }
        EXPECT_TRUE(down ? reached > from : reached < from) << "a page from " << from << " to " << reached;
        EXPECT_TRUE(reached == end || !shown.contains(reached))
            << "a page from " << from << " ends at " << reached << ", which was in view already";
    }

    void expectOpenAndShown(int expected)
    {
        const QUuid wanted = column().dateFilteredNotes().at(expected).id;
        EXPECT_EQ(window().state().selectedNoteID(), wanted) << "the open note";
        ASSERT_TRUE(window().selectedNote());
        EXPECT_EQ(window().selectedNote()->id, wanted) << "the note the detail pane shows";
        EXPECT_EQ(list().currentIndex().row(), expected) << "the list's current row";
        QList<int> highlighted;
        for (int row = 0; row < rows().rowCount(); ++row) {
            if (rows().isActive(row))
                highlighted.append(row);
        }
        EXPECT_EQ(highlighted, QList<int>{expected}) << "the highlighted rows";
        const QRect rect = list().visualRect(list().model()->index(expected, 0));
        EXPECT_TRUE(list().viewport()->rect().contains(rect))
            << "row " << expected << " at " << rect.top() << ".." << rect.bottom() << " of "
            << list().viewport()->height();
        EXPECT_EQ(rect.height(), rowHeight(expected)) << "the row is not measured";
    }

    std::unique_ptr<MainWindowView> m_window;
};

// Wherever the open note is (clicked at the first, middle or last row; moved or hidden by a
// search, a date filter or a new note; far down a list built anew on the way back from the
// dashboard; none open in another category), each key opens the note it moves to, and that
// row is highlighted, current and in view. The list does not move for a row already in view,
// and the ticks stay as they are.
TEST_P(NotesListKeys, OpenTheNoteTheyMoveToFromTheOpenNote)
{
    showWindow();
    const int middle = count() / 2;
    const int heronNote = middle / 3 * 3;
    struct Start
    {
        const char *name;
        int clicked;
        // What happens after the click; none: the click is the start.
        std::function<void()> change;
    };
    const auto search = [this] {
        window().searchField()->setText(QStringLiteral("heron"));
        waitForList();
    };
    const auto today = [this] {
        column().setActiveFilter(NoteFilter::today);
        waitForList();
    };
    const Start starts[] = {
        {"first row", 0, {}},
        {"middle row", middle, {}},
        {"last row", count() - 1, {}},
        {"search keeps it", heronNote, search},
        {"search hides it", heronNote + 1, search},
        {"date filter keeps it", count() / 4, today},
        {"date filter hides it", count() * 3 / 4, today},
        {"back from the dashboard", middle,
         [this] {
             window().state().openDashboard();
             window().state().selectCategory(std::nullopt);
             waitForList();
         }},
        {"another category", middle,
         [this] {
             window().state().selectCategory(AnyCategory::system(NoteCategory::idea));
             waitForList();
         }},
        {"new note", middle,
         [this] {
             save(note(QStringLiteral("A new thought"), afternoon.addSecs(60)));
             waitForList();
         }},
    };
    const QSet<QUuid> ticked{idOf(1), idOf(middle + 1)};

    for (const Start &start : starts) {
        SCOPED_TRACE(start.name);
        for (const KeyCase &key : keys) {
            SCOPED_TRACE(key.name);
            showAllNotes();
            clickRow(start.clicked);
            if (start.change)
                start.change();
            for (const QUuid &id : ticked) {
                if (!column().multiSelectedIDs().contains(id))
                    column().toggleSelection(id);
            }
            list().setFocus();
            const int from = openRow();
            const QSet<int> shown = rowsShown();
            const int before = list().verticalScrollBar()->value();
            QTest::keyClick(&list(), key.key);
            settle();
            const int reached = openRow();
            ASSERT_GE(reached, 0) << "the key opened a note that is not listed";
            expectMove(key.key, from, shown, reached);
            expectOpenAndShown(reached);
            if (shown.contains(reached)) {
                EXPECT_EQ(list().verticalScrollBar()->value(), before) << "the list moved";
            }
            EXPECT_EQ(column().multiSelectedIDs(), ticked);
        }
    }
}

// Typing the start of a title moves the list to that note as the arrows do: it opens, and its
// row is current and in view.
TEST_P(NotesListKeys, TypingATitlesStartOpensThatNote)
{
    showWindow();
    clickRow(0);
    const OneTyping oneTyping;
    // The first title after the open note that starts with all that is typed: "Title 15".
    QTest::keyClicks(&list(), QStringLiteral("Title 15"));
    ASSERT_TRUE(waitUntil([this] { return !list().isSearchingTitles(); }, 60000));
    settle();
    expectOpenAndShown(15);
}

// Keys typed faster than the window takes them (a burst on a busy machine, a key held down)
// are searched together, and only the note the last of them reaches opens: each would open the
// detail pane on a note of its own ("Title 5", then "Title 10", then "Title 15").
TEST_P(NotesListKeys, KeysQueuedUpOpenOnlyTheNoteTheyReach)
{
    showWindow();
    clickRow(0);
    const OneTyping oneTyping;
    int opened = 0;
    QObject::connect(&window().state(), &MainWindowState::selectedNoteIDChanged, &list(), [&] { ++opened; });
    QTest::keyClicks(&list(), QStringLiteral("Title 15"));
    // Held down, a letter that then starts no title.
    for (int key = 0; key < 1000; ++key)
        QTest::keyClick(&list(), 'x');
    ASSERT_TRUE(waitUntil([this] { return !list().isSearchingTitles(); }, 60000));
    settle();
    EXPECT_EQ(opened, 1);
    expectOpenAndShown(15);
}

INSTANTIATE_TEST_SUITE_P(Library, NotesListKeys, ::testing::Values(300, 100000),
                         [](const auto &info) { return std::to_string(info.param) + "Notes"; });

} // namespace
