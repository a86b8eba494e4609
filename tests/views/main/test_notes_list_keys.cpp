#include "ViewsFixture.h"

#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteDateFilter.h"
#include "views/main/NotesListModel.h"
#include "views/main/NotesListView.h"
#include "views/main/VellicotNotesColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>

#include <functional>
#include <limits>

namespace {

// 15:00 local time on a Tuesday; the library spreads over the 30 hours before it, so its newer
// half is from today.
const QDateTime afternoon(QDate(2026, 3, 10), QTime(15, 0));
constexpr int librarySpanSeconds = 30 * 3600;

struct KeyCase
{
    const char *name;
    Qt::Key key;
};
const KeyCase keys[] = {{"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
                        {"Home", Qt::Key_Home},     {"End", Qt::Key_End}};

// The window on the notes list of a library of GetParam() notes.
class NotesListKeys : public ViewsFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        clock.setNow(afternoon);
    }

    void TearDown() override
    {
        m_window.reset();
        ViewsFixture::TearDown();
    }

    int count() const { return GetParam(); }

    // Notes 0 (the newest) to count() - 1 written straight into the database file, as an
    // earlier run left them: previews of one to three lines, a title on every fifth note,
    // "heron" in every third, ideas and tasks in turn.
    void writeLibrary()
    {
        SQLite::Database db(dir.filePath(QStringLiteral("vellicot.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE);
        const QString more = QStringLiteral("and then some more words about it ").repeated(3);
        const QString sql =
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean, category, title) "
                "SELECT id, createdAt, text, text, category, title FROM (SELECT "
                "printf('%08d-0000-4000-8000-000000000000', i) AS id, %2 - i * %3 AS createdAt, "
                "'Thought ' || i || ': ' || substr('%4', 1, 34 * (i % 4)) || "
                "CASE WHEN i % 3 = 0 THEN ' a grey heron' ELSE '' END AS text, "
                "CASE WHEN i % 2 = 0 THEN 'idea' ELSE 'task' END AS category, "
                "CASE WHEN i % 5 = 0 THEN 'Title ' || i END AS title FROM n)")
                .arg(count() - 1)
                .arg(afternoon.toSecsSinceEpoch())
                .arg(double(librarySpanSeconds) / count(), 0, 'g', 17)
                .arg(more);
        db.exec(sql.toStdString());
    }

    static QUuid idOf(int note)
    {
        return QUuid::fromString(
            QStringLiteral("%1-0000-4000-8000-000000000000").arg(note, 8, 10, QLatin1Char('0')));
    }

    MainWindowView &window() { return *m_window; }
    VellicotNotesColumn &column() { return *m_window->notesColumn(); }
    NotesListView &list() { return *column().listView(); }
    const NotesListModel &rows() { return *static_cast<const NotesListModel *>(list().model()); }

    void showWindow()
    {
        writeLibrary();
        runTask(store().reloadNotes());
        m_window = std::make_unique<MainWindowView>(*app, *profile, clock);
        window().state().selectCategory(std::nullopt);
        window().resize(1100, 720);
        window().show();
        ASSERT_EQ(store().notes().size(), count());
        waitForList();
    }

    // The window's list is the one its state asks for, laid out down to its last row.
    void waitForList()
    {
        ASSERT_TRUE(waitUntil(
            [this] {
                if (window().isSearching() || !list().isVisible())
                    return false;
                const int last = list().model()->rowCount() - 1;
                return last >= 0 && list().visualRect(list().model()->index(last, 0)).isValid();
            },
            60000));
        settle();
    }

    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
    }

    // Clicks the text of the row, centred in the viewport as far as the list allows.
    void clickRow(int row)
    {
        const QModelIndex index = list().model()->index(row, 0);
        list().scrollTo(index, QAbstractItemView::PositionAtCenter);
        settle();
        const QRect rect = list().visualRect(index);
        ASSERT_TRUE(list().viewport()->rect().contains(rect)) << "row " << row << " is not in view";
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                          QPoint(rect.center().x() + 40, rect.center().y()));
        settle();
        ASSERT_EQ(window().state().selectedNoteID(), column().dateFilteredNotes().at(row).id);
    }

    // Back to all notes, no search, no date filter.
    void showAllNotes()
    {
        window().searchField()->setText(QString());
        window().state().selectCategory(std::nullopt);
        column().setActiveFilter(NoteFilter::all);
        waitForList();
    }

    // The open note's row: the first row while no note is open, -1 when the open note is not
    // listed.
    int openRow()
    {
        const std::optional<QUuid> open = window().state().selectedNoteID();
        if (!open)
            return 0;
        const QList<Note> listed = column().dateFilteredNotes();
        for (int row = 0; row < listed.size(); ++row) {
            if (listed.at(row).id == *open)
                return row;
        }
        return -1;
    }

    int rowHeight(int row)
    {
        QStyleOptionViewItem option;
        option.widget = &list();
        return list().itemDelegate()->sizeHint(option, list().model()->index(row, 0)).height();
    }

    // Where a key goes from the open row: a step, a page (the farthest row whose top lies at
    // most a viewport's height away, at least the next row) or an end. From a note that is not
    // listed, Down and Page Down come in at the first row, Up and Page Up at the last.
    int expectedRow(Qt::Key key, int from)
    {
        const int last = list().model()->rowCount() - 1;
        const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
        if (key == Qt::Key_Home)
            return 0;
        if (key == Qt::Key_End)
            return last;
        if (from < 0)
            return down ? 0 : last;
        const int step = down ? 1 : -1;
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return std::clamp(from + step, 0, last);
        const int screen = list().viewport()->height();
        int target = from;
        int distance = 0;
        for (int next = from + step; next >= 0 && next <= last; next += step) {
            distance += rowHeight(down ? next - 1 : next);
            if (distance > screen && target != from)
                break;
            target = next;
        }
        return target;
    }

    bool fullyShown(int row)
    {
        return list().viewport()->rect().contains(list().visualRect(list().model()->index(row, 0)));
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
            const int expected = expectedRow(key.key, from);
            const bool wasShown = fullyShown(expected);
            const int before = list().verticalScrollBar()->value();
            QTest::keyClick(&list(), key.key);
            settle();
            expectOpenAndShown(expected);
            if (wasShown) {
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
    // The keystrokes make one search however slowly a busy machine delivers them.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    // Each keystroke opens the first title that starts with what is typed so far: "Title 5",
    // then "Title 10", then "Title 15".
    QTest::keyClicks(&list(), QStringLiteral("Title 15"));
    settle();
    expectOpenAndShown(15);
}

INSTANTIATE_TEST_SUITE_P(Library, NotesListKeys, ::testing::Values(300, 100000),
                         [](const auto &info) { return std::to_string(info.param) + "Notes"; });

} // namespace
