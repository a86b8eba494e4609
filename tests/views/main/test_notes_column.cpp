#include "TestPrinters.h"
#include "ViewsFixture.h"

#include "model/AppPaths.h"
#include "storage/NoteRow.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteDateFilter.h"
#include "views/main/NotesListModel.h"
#include "views/main/VellicotNotesColumn.h"

#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/NotesListView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

// 15:00 local time on a Tuesday: far from midnight and from any clock change.
const QDateTime afternoon(QDate(2026, 3, 10), QTime(15, 0));

class NotesColumn : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        clock.setNow(afternoon);
    }

    void TearDown() override
    {
        m_view.reset();
        ViewsFixture::TearDown();
    }

    // The window in notes mode on all notes.
    MainWindowView &window()
    {
        if (!m_view) {
            m_view = std::make_unique<MainWindowView>(*app, *profile, clock);
            m_view->state().selectCategory(std::nullopt);
        }
        return *m_view;
    }
    VellicotNotesColumn &column() { return *window().notesColumn(); }

    QString text(const char *objectName)
    {
        auto *label = column().findChild<KitLabel *>(QString::fromLatin1(objectName));
        return label ? label->text() : QStringLiteral("<none>");
    }

    PaintedButton *button(const char *objectName)
    {
        return column().findChild<PaintedButton *>(QString::fromLatin1(objectName));
    }

    std::unique_ptr<MainWindowView> m_view;
};

// Lines a row's preview takes at a text width, wrapped as the rows wrap it.
int previewLineCount(const QString &text, int width)
{
    QTextLayout layout(text, ViewFont::font(12, ViewFont::Weight::medium));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Counts the events of one type a watched object receives.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, int &count)
        : m_type(type)
        , m_count(count)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    int &m_count;
};

// The list of the column, shown in a window of the given size, with these notes.
class NotesList : public NotesColumn
{
protected:
    NotesListView &showList(const QList<Note> &notes, QSize size = QSize(1100, 720))
    {
        // The window reloads the (empty) store when it is shown; the notes are set after that.
        QSignalSpy reloaded(&store(), &NoteStore::notesChanged);
        window().resize(size);
        window().show();
        EXPECT_TRUE(waitUntil([&] { return reloaded.count() > 0; }));
        column().setNotes(notes);
        NotesListView *list = column().listView();
        EXPECT_TRUE(waitUntil([&] { return list->isVisible(); }));
        // The rows are laid out a batch at a time, and a slow build (the sanitizers) is still
        // at it after a fixed pause: the scroll range reaches the last row only once it is done.
        EXPECT_TRUE(waitUntil([&] {
            const int rows = list->model()->rowCount();
            return rows > 0 && list->visualRect(list->model()->index(rows - 1, 0)).isValid();
        }));
        settle();
        return *list;
    }

    // Lets every delayed layout and batch run.
    static void settle()
    {
        waitUntil([] { return false; }, 400);
    }

    // Written straight into the file in one go, then read by the store.
    void storeNotes(const QList<Note> &notes)
    {
        {
            SQLite::Database db = openDatabaseFile();
            SQLite::Transaction transaction(db);
            for (const Note &n : notes)
                NoteRow::save(db, n);
            transaction.commit();
        }
        runTask(store().reloadNotes());
    }

    static bool laidOut(const NotesListView &list)
    {
        const int rows = list.model()->rowCount();
        return rows > 0 && list.visualRect(list.model()->index(rows - 1, 0)).isValid();
    }

    // The rows the viewport shows are as wide as it, as high as the delegate measures them at
    // its width, and each lies right below the one before.
    static void expectShownRowsMeasured(const NotesListView &list)
    {
        QStyleOptionViewItem option;
        option.widget = &list;
        const QAbstractItemModel &rows = *list.model();
        const int first = list.indexAt(QPoint(1, 0)).row();
        ASSERT_GE(first, 0);
        int below = list.visualRect(rows.index(first, 0)).top();
        for (int row = first; row < rows.rowCount() && below < list.viewport()->height(); ++row) {
            const QModelIndex index = rows.index(row, 0);
            const QRect rect = list.visualRect(index);
            EXPECT_EQ(rect.top(), below) << "row " << row;
            EXPECT_EQ(rect.width(), list.viewport()->width()) << "row " << row;
            EXPECT_EQ(rect.height(), list.itemDelegate()->sizeHint(option, index).height()) << "row " << row;
            below = rect.bottom() + 1;
        }
    }

    static QList<Note> manyNotes(int count)
    {
        QList<Note> notes;
        for (int i = 0; i < count; ++i) {
            // Previews of one, two and three lines, with and without a title.
            Note n = note(QStringLiteral("Thought %1: ").arg(i) +
                              QStringLiteral("and then some more words about it ").repeated(i % 4),
                          afternoon.addSecs(-60 * i));
            if (i % 5 == 0)
                n.title = QStringLiteral("Title %1").arg(i);
            notes.append(n);
        }
        return notes;
    }
};

// Far down a long list, ticking a note and opening another leave the list where it is: the
// same note stays under the pointer, so a second click acts on the note the user sees.
TEST_F(NotesList, ClicksNeverMoveTheList)
{
    const QList<Note> notes = manyNotes(1000);
    NotesListView &list = showList(notes);
    const QModelIndex target = list.model()->index(300, 0);
    ASSERT_TRUE(waitUntil([&] { return list.visualRect(target).isValid(); }));
    list.scrollTo(target, QAbstractItemView::PositionAtTop);
    settle();
    const int scrolled = list.verticalScrollBar()->value();
    ASSERT_EQ(list.visualRect(target).top(), 0) << "the list did not scroll to the note far down";
    const QRect row = list.visualRect(list.model()->index(303, 0));
    const QPoint checkbox(22, row.center().y());
    const QPoint text(row.center().x() + 40, row.center().y());
    ASSERT_EQ(list.indexAt(checkbox).row(), 303);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkbox);
    settle();
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list.indexAt(checkbox).row(), 303);
    EXPECT_EQ(column().multiSelectedIDs(), QSet<QUuid>{notes.at(303).id});

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, text);
    settle();
    EXPECT_EQ(window().state().selectedNoteID(), notes.at(303).id);
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list.indexAt(text).row(), 303);

    // The selection bar has appeared below the list meanwhile; a second click at the same
    // place unticks the same note.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkbox);
    settle();
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
}

// Another category or date filter is another list: it opens at its top, not at the scroll
// offset the list before it was left at.
TEST_F(NotesList, AnotherCategoryOrDateFilterOpensAtTheTop)
{
    storeNotes(manyNotes(1000));
    struct Case
    {
        const char *name;
        std::function<void(MainWindowView &)> change;
    };
    const Case cases[] = {
        {"category",
         [](MainWindowView &window) {
             window.state().selectCategory(AnyCategory::system(NoteCategory::idea));
         }},
        {"date filter",
         [](MainWindowView &window) { window.notesColumn()->setActiveFilter(NoteFilter::today); }},
    };
    window().resize(1100, 720);
    window().show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window().state().selectCategory(std::nullopt);
        column().setActiveFilter(NoteFilter::all);
        NotesListView &list = *column().listView();
        ASSERT_TRUE(waitUntil([&list] { return laidOut(list); }));
        list.scrollTo(list.model()->index(300, 0), QAbstractItemView::PositionAtTop);
        settle();
        ASSERT_GT(list.verticalScrollBar()->value(), 0);

        c.change(window());
        ASSERT_TRUE(waitUntil([&list] { return laidOut(list); }));
        settle();
        EXPECT_EQ(list.verticalScrollBar()->value(), 0);
        EXPECT_EQ(list.indexAt(QPoint(1, 1)).row(), 0);
    }
}

// A save re-reads the whole library, but only the saved note's row is measured and painted
// again, and the list is not replaced.
TEST_F(NotesList, ASaveMeasuresOnlyTheSavedRow)
{
    const QList<Note> notes = manyNotes(1000);
    storeNotes(notes);
    window().resize(1100, 720);
    window().show();
    NotesListView &list = *column().listView();
    ASSERT_TRUE(waitUntil([&list] { return laidOut(list); }));
    struct Case
    {
        const char *name;
        QString text;
        bool taller;
    };
    const Case cases[] = {
        {"same height", QStringLiteral("Thought 500: edited"), false},
        {"taller", QStringLiteral("Thought 500: ") + QStringLiteral("and then some more words ").repeated(8),
         true},
    };
    // The saved row is in view: rows far from the viewport are measured when they come near.
    const QModelIndex saved = list.model()->index(500, 0);
    list.scrollTo(saved, QAbstractItemView::PositionAtCenter);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int heightBefore = list.visualRect(saved).height();
        QSignalSpy resets(list.model(), &QAbstractItemModel::modelAboutToBeReset);
        Note edited = notes.at(500);
        edited.transcriptClean = edited.transcriptRaw = c.text;
        save(edited);
        EXPECT_EQ(resets.count(), 0) << "a new list, every row laid out again";
        ASSERT_TRUE(waitUntil([&list] { return laidOut(list); }));
        EXPECT_EQ(list.visualRect(saved).height() > heightBefore, c.taller);
        EXPECT_EQ(column().dateFilteredNotes().at(500).transcriptClean, c.text);
    }
}

// The list with note 300 at the top of the viewport, 17 pixels into its row.
class ScrolledList : public NotesList
{
protected:
    NotesListView &showScrolled(const QList<Note> &notes)
    {
        storeNotes(notes);
        window().resize(1100, 720);
        window().show();
        NotesListView &list = *column().listView();
        EXPECT_TRUE(waitUntil([&list] { return laidOut(list); }));
        list.scrollTo(list.model()->index(300, 0), QAbstractItemView::PositionAtTop);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 17);
        settle();
        EXPECT_EQ(topRow(list).row(), 300);
        return list;
    }

    static QModelIndex topRow(const NotesListView &list) { return list.indexAt(QPoint(1, 0)); }
    static QUuid noteOf(const QModelIndex &index) { return index.data(NotesListModel::NoteIdRole).toUuid(); }

    const NotesListModel &rows()
    {
        return *static_cast<const NotesListModel *>(column().listView()->model());
    }
    QRect rectOf(const QUuid &id) { return column().listView()->visualRect(rows().index(rows().rowOf(id))); }
};

enum class RowChange { newNote, deletionAbove, deletionBelow, combination };

struct RowChangeCase
{
    const char *name;
    RowChange change;
    int rowsAfter;
};
using testsupport::PrintTo;

class NotesListRowChange : public ScrolledList, public ::testing::WithParamInterface<RowChangeCase>
{
};

// A new, deleted or combined note changes its own rows only: the list is not replaced, the note
// at the top of the viewport stays where it is, and the rows in view are measured.
TEST_P(NotesListRowChange, ChangesOnlyItsRowsAndKeepsTheTopNote)
{
    const QList<Note> notes = manyNotes(1000);
    NotesListView &list = showScrolled(notes);
    const QUuid topNote = noteOf(topRow(list));
    const int topY = list.visualRect(topRow(list)).top();
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelAboutToBeReset);

    switch (GetParam().change) {
    case RowChange::newNote:
        save(note(QStringLiteral("A new thought"), afternoon.addSecs(60)));
        break;
    case RowChange::deletionAbove:
        runTask(store().deleteNote(notes.at(100).id, true));
        break;
    case RowChange::deletionBelow:
        runTask(store().deleteNote(notes.at(700).id, true));
        break;
    case RowChange::combination:
        column().toggleSelection(notes.at(50).id);
        column().toggleSelection(notes.at(80).id);
        runTask(column().combineSelectedNotes());
        break;
    }
    settle();

    EXPECT_EQ(resets.count(), 0) << "a new list: every row laid out again";
    EXPECT_EQ(list.model()->rowCount(), GetParam().rowsAfter);
    EXPECT_EQ(noteOf(topRow(list)), topNote) << "the list moved under the user";
    EXPECT_EQ(list.visualRect(topRow(list)).top(), topY);
    expectShownRowsMeasured(list);
}

INSTANTIATE_TEST_SUITE_P(Changes, NotesListRowChange,
                         ::testing::Values(RowChangeCase{"newNote", RowChange::newNote, 1001},
                                           RowChangeCase{"deletionAbove", RowChange::deletionAbove, 999},
                                           RowChangeCase{"deletionBelow", RowChange::deletionBelow, 999},
                                           RowChangeCase{"combination", RowChange::combination, 999}),
                         [](const auto &info) { return std::string(info.param.name); });

// A removed note's row closes up: the notes below it move up by its height, those above stay.
TEST_F(ScrolledList, ARemovedRowsNeighboursMoveUp)
{
    const QList<Note> notes = manyNotes(1000);
    NotesListView &list = showScrolled(notes);
    // Note 300 is the top row, 17 pixels of it above the viewport.
    struct Case
    {
        const char *name;
        int removed;
    };
    const Case cases[] = {{"a row in view", 302}, {"the row at the top", 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect removed = rectOf(notes.at(c.removed).id);
        const QRect above = rectOf(notes.at(c.removed - 1).id);
        runTask(store().deleteNote(notes.at(c.removed).id, true));
        settle();
        EXPECT_EQ(rows().rowOf(notes.at(c.removed).id), -1);
        EXPECT_EQ(rectOf(notes.at(c.removed - 1).id).top(), above.top()) << "the note above moved";
        EXPECT_EQ(rectOf(notes.at(c.removed + 1).id).top(), removed.top())
            << "the note below did not move up";
        expectShownRowsMeasured(list);
    }
}

// After the width changes, a new note finds the rows in view measured at the new width, and
// the note at the top stays where it was.
TEST_F(ScrolledList, HeightsAreRightAfterAnInsertAtAChangedWidth)
{
    NotesListView &list = showScrolled(manyNotes(1000));
    int added = 0;
    for (const Qt::ScrollBarPolicy policy : {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded}) {
        SCOPED_TRACE(policy == Qt::ScrollBarAlwaysOff ? "wider" : "narrower");
        const int widthBefore = list.viewport()->width();
        const QUuid topNote = noteOf(topRow(list));
        const int topY = list.visualRect(topRow(list)).top();
        list.setVerticalScrollBarPolicy(policy);
        ASSERT_NE(list.viewport()->width(), widthBefore);
        ++added;
        save(note(QStringLiteral("A new thought %1").arg(added), afternoon.addSecs(60 * added)));
        settle();
        expectShownRowsMeasured(list);
        EXPECT_EQ(noteOf(topRow(list)), topNote);
        EXPECT_EQ(list.visualRect(topRow(list)).top(), topY);
    }
}

// The ticks and the open note stay with their notes through new and removed notes, and a click
// afterwards acts on the note under the pointer.
TEST_F(ScrolledList, TicksAndTheOpenNoteStayWithTheirNotes)
{
    const QList<Note> notes = manyNotes(1000);
    NotesListView &list = showScrolled(notes);
    column().toggleSelection(notes.at(301).id);
    window().state().setSelectedNoteID(notes.at(303).id);
    save(note(QStringLiteral("A new thought"), afternoon.addSecs(60)));
    runTask(store().deleteNote(notes.at(100).id, true));
    settle();

    for (int row = topRow(list).row(); row < topRow(list).row() + 6; ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        const QUuid id = noteOf(index);
        EXPECT_EQ(index.data(NotesListModel::MultiSelectedRole).toBool(), id == notes.at(301).id) << row;
        EXPECT_EQ(index.data(NotesListModel::ActiveRole).toBool(), id == notes.at(303).id) << row;
    }
    for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
        setAppearance(look);
        shot(window(), QStringLiteral("notes-list-after-new-and-removed-notes-") + look);
    }
    setAppearance(QStringLiteral("light"));

    const QRect ticked = rectOf(notes.at(305).id);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(22, ticked.center().y()));
    EXPECT_EQ(column().multiSelectedIDs(), (QSet<QUuid>{notes.at(301).id, notes.at(305).id}));
    const QRect opened = rectOf(notes.at(302).id);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(opened.center().x() + 40, opened.center().y()));
    EXPECT_EQ(window().state().selectedNoteID(), notes.at(302).id);
}

// The wheel moves the list by whole steps and back to the same place; End shows the last row
// whole at the bottom, Home the first row at the top.
TEST_F(ScrolledList, WheelAndKeysScrollThroughTheList)
{
    NotesListView &list = showScrolled(manyNotes(1000));
    QScrollBar &bar = *list.verticalScrollBar();
    const int start = bar.value();
    const QUuid topNote = noteOf(topRow(list));
    const auto wheel = [&list](int notches) {
        const QPointF at(list.viewport()->width() / 2.0, list.viewport()->height() / 2.0);
        QWheelEvent event(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &event);
        settle();
    };
    wheel(1);
    EXPECT_EQ(bar.value(), start + QApplication::wheelScrollLines() * bar.singleStep());
    expectShownRowsMeasured(list);
    wheel(-1);
    EXPECT_EQ(bar.value(), start);
    EXPECT_EQ(noteOf(topRow(list)), topNote);

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    settle();
    const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
    EXPECT_EQ(list.visualRect(last).bottom(), list.viewport()->height() - 1);
    expectShownRowsMeasured(list);
    QTest::keyClick(&list, Qt::Key_Home);
    settle();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).top(), 0);
}

// A long list shows at once: within a few turns of the event loop its first screenful is
// painted and answers clicks, and every row down to the last can be scrolled to.
TEST_F(NotesList, ALongListIsShownAndAnswersAtOnce)
{
    NotesListView &list = showList(manyNotes(1));
    int paints = 0;
    EventCounter counter(QEvent::Paint, paints);
    list.viewport()->installEventFilter(&counter);

    const QList<Note> notes = manyNotes(100000);
    column().setNotes(notes);
    for (int pass = 0; pass < 8; ++pass)
        QApplication::processEvents();

    const QRect third = list.visualRect(list.model()->index(2, 0));
    EXPECT_EQ(list.indexAt(third.center()).row(), 2) << "the rows shown cannot be clicked";
    EXPECT_GT(paints, 0);
    const QImage painted = list.viewport()->grab().toImage();
    shot(*list.viewport(), QStringLiteral("notes-list-long"));
    int inked = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x)
            inked += painted.pixel(x, y) != painted.pixel(0, 0);
    }
    EXPECT_GT(inked, 500) << "the viewport is blank";

    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    const QModelIndex last = list.model()->index(int(notes.size()) - 1, 0);
    EXPECT_EQ(list.visualRect(last).bottom(), list.viewport()->height() - 1)
        << "the scroll bar's end does not show the last row whole";
    EXPECT_EQ(list.indexAt(QPoint(list.viewport()->width() / 2, list.viewport()->height() - 2)), last);
    expectShownRowsMeasured(list);
}

// Rows are measured at the width they are painted at, and again when it changes: a preview
// that needs a third line once the scroll bar narrows the list gets it.
TEST_F(NotesList, RowsAreMeasuredAtThePaintedWidth)
{
    // Text widths: the row less the checkbox area and the trailing padding.
    const int narrow = 320 - 1 - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 44 - 18;
    const int wide = 320 - 1 - 44 - 18;
    QString text = QStringLiteral("Lorem");
    const QStringList words =
        QStringLiteral("ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod "
                       "tempor incididunt ut labore et dolore magna aliqua ut enim ad "
                       "minim veniam quis nostrud exercitation")
            .split(QLatin1Char(' '));
    for (const QString &word : words) {
        if (previewLineCount(text + QLatin1Char(' ') + word, narrow) > 2)
            break;
        text += QLatin1Char(' ') + word;
    }
    const QString suffixes[] = {QStringLiteral(" ab"), QStringLiteral(" abc"), QStringLiteral(" abcd"),
                                QStringLiteral(" abcdef"), QStringLiteral(" abcdefgh")};
    QString needsThird;
    for (const QString &suffix : suffixes) {
        if (previewLineCount(text + suffix, narrow) == 3 && previewLineCount(text + suffix, wide) == 2) {
            needsThird = text + suffix;
            break;
        }
    }
    ASSERT_FALSE(needsThird.isEmpty()) << "no text wraps differently at the two widths";

    // Stored first, so the window lays the list out when it is first shown, as in use.
    save(note(needsThird, afternoon));
    save(note(QStringLiteral("Short words that fit on two lines at either width of the list."),
              afternoon.addSecs(-60)));
    ASSERT_EQ(previewLineCount(store().notes().at(1).transcriptRaw, narrow), 2);
    window().resize(1100, 720);
    window().show();
    settle();
    NotesListView &list = *column().listView();
    const auto height = [&list](int row) { return list.visualRect(list.model()->index(row, 0)).height(); };
    ASSERT_FALSE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
    EXPECT_EQ(height(0), height(1)) << "without the scroll bar both previews take two lines";

    // More notes: the scroll bar appears and narrows the rows.
    for (int i = 0; i < 12; ++i)
        saveText(QStringLiteral("An older thought %1").arg(i), 10 + i);
    settle();
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
    const int lineStep = QFontMetrics(ViewFont::font(12, ViewFont::Weight::medium)).height() + 3;
    EXPECT_EQ(height(0), height(1) + lineStep) << "the narrower list gives the preview its third line";
}

// Assistive technology sees the rows as the items of a list, each named by its note's title.
TEST_F(NotesList, RowsAreNamedToAssistiveTechnology)
{
    NotesListView &list = showList(manyNotes(3));
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->role(), QAccessible::List);
    ASSERT_EQ(view->childCount(), 3);
    EXPECT_EQ(view->child(0)->text(QAccessible::Name), QStringLiteral("Title 0"));
    EXPECT_EQ(view->child(1)->role(), QAccessible::ListItem);
    EXPECT_EQ(view->child(2)->rect().top(),
              list.viewport()->mapToGlobal(list.visualRect(list.model()->index(2, 0)).topLeft()).y());
}

// The line between rows lies inside each row's bottom edge, so every row shows it.
TEST_F(NotesList, EveryRowShowsItsSeparator)
{
    NotesListView &list = showList(manyNotes(3));
    const QImage image = list.viewport()->grab().toImage();
    shot(*list.viewport(), QStringLiteral("main-notes-rows-light"));
    for (int row = 0; row < 3; ++row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const QColor fill = image.pixelColor(rect.width() / 2, rect.bottom() - 1);
        for (const int x : {1, rect.width() / 2, rect.width() - 2}) {
            const QColor line = image.pixelColor(x, rect.bottom());
            EXPECT_NE(line, fill) << "row " << row << " at x " << x;
        }
    }
}

TEST_F(NotesColumn, TodayStartsAtLocalMidnightAndThisWeekSevenCalendarDaysBack)
{
    const QDateTime midnight = afternoon.date().startOfDay();
    save(note(QStringLiteral("at midnight"), midnight));
    save(note(QStringLiteral("just before midnight"), midnight.addSecs(-1)));
    save(note(QStringLiteral("a week ago exactly"), afternoon.addDays(-7)));
    save(note(QStringLiteral("a week and a second ago"), afternoon.addDays(-7).addSecs(-1)));

    const auto texts = [this](NoteFilter filter) {
        QStringList result;
        for (const Note &n : NoteDateFilter::apply(store().notes(), filter, clock.now()))
            result.append(n.transcriptRaw);
        return result;
    };
    EXPECT_EQ(texts(NoteFilter::today), QStringList{QStringLiteral("at midnight")});
    EXPECT_EQ(texts(NoteFilter::thisWeek),
              (QStringList{QStringLiteral("at midnight"), QStringLiteral("just before midnight"),
                           QStringLiteral("a week ago exactly")}));
    EXPECT_EQ(texts(NoteFilter::all).size(), 4);
    EXPECT_EQ(fromRawValue<NoteFilter>(u"This Week"), NoteFilter::thisWeek);
    EXPECT_FALSE(fromRawValue<NoteFilter>(u"this week"));
}

TEST_F(NotesColumn, EmptyStoreHintKeepsToTwoLines)
{
    window().resize(1100, 720);
    window().show();
    auto *hint = column().findChild<KitLabel *>(QStringLiteral("emptyStoreHint"));
    ASSERT_TRUE(hint);
    ASSERT_TRUE(waitUntil([&] { return hint->isVisible(); }));
    EXPECT_LT(hint->heightForWidth(hint->width()), 3 * hint->fontMetrics().height());
}

TEST_F(NotesColumn, EmptyStatesSayWhyNothingIsListed)
{
    MainWindowView &view = window();
    auto *body = column().findChild<QStackedWidget *>();
    ASSERT_TRUE(body);
    EXPECT_EQ(text("emptyStoreTitle"), QStringLiteral("No notes yet"));
    view.state().selectCategory(AnyCategory::system(NoteCategory::meeting));
    EXPECT_EQ(text("emptyStoreTitle"), QStringLiteral("No meeting note yet"));

    view.state().selectCategory(std::nullopt);
    saveText(QStringLiteral("an old thought"), 60 * 24 * 3);
    view.searchField()->setText(QStringLiteral(" zebra "));
    EXPECT_EQ(text("noMatchText"), QStringLiteral("No notes match \" zebra \""));
    view.searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(body->currentIndex(), 2) << "blanks filter nothing: the list shows";

    column().setActiveFilter(NoteFilter::today);
    EXPECT_EQ(text("emptyFilterText"), QStringLiteral("No notes for \"Today\""));
    EXPECT_TRUE(button("selectAllButton")->isHidden());
    button("showAllButton")->click();
    EXPECT_EQ(column().activeFilter(), NoteFilter::all);
    EXPECT_EQ(text("notesCount"), QStringLiteral("1"));
}

// A ticked note stays ticked while a filter or the search hides it, and counts everywhere:
// the selection bar, the "All" / "Clear" rule, the alert and the combine sheet name every
// ticked note, since every one of them is acted on.
TEST_F(NotesColumn, HiddenNotesStayTickedAndAreNamed)
{
    const Note oldA = saveText(QStringLiteral("old a"), 60 * 24 * 2);
    const Note oldB = saveText(QStringLiteral("old b"), 60 * 24 * 2 + 1);
    saveText(QStringLiteral("new a"), 5);
    saveText(QStringLiteral("new b"), 6);
    column().toggleSelection(oldA.id);
    column().toggleSelection(oldB.id);

    column().setActiveFilter(NoteFilter::today);
    EXPECT_EQ(column().multiSelectedIDs(), (QSet<QUuid>{oldA.id, oldB.id}));
    EXPECT_EQ(text("selectedCount"), QStringLiteral("2 selected"));
    EXPECT_TRUE(button("combineButton")->isEnabled()) << "both ticked notes are combined, shown or not";
    EXPECT_EQ(button("selectAllButton")->text(), QStringLiteral("Clear")) << "two ticked, two shown";
    column().confirmDeleteSelection();
    ASSERT_TRUE(column().deleteAlert());
    EXPECT_EQ(column().deleteAlert()->text(), QStringLiteral("Delete 2 notes?"));
    column().deleteAlert()->reject();
    column().beginCombine();
    ASSERT_TRUE(column().combineSheet());
    bool namesBoth = false;
    for (const KitLabel *label : column().combineSheet()->findChildren<KitLabel *>())
        namesBoth = namesBoth || label->text() == QStringLiteral("Combine 2 notes");
    EXPECT_TRUE(namesBoth) << "the sheet lists the hidden notes too";
    EXPECT_EQ(column().selectedNotes().size(), 2);
    column().toggleSelectAll();
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty()) << "\"Clear\" empties the selection";

    // A search that hides a ticked note keeps it; a note deleted elsewhere leaves.
    column().setActiveFilter(NoteFilter::all);
    column().toggleSelection(oldA.id);
    column().toggleSelection(oldB.id);
    window().searchField()->setText(QStringLiteral("new"));
    EXPECT_EQ(column().multiSelectedIDs().size(), 2);
    runTask(store().deleteNote(oldB.id, true));
    EXPECT_EQ(column().multiSelectedIDs(), QSet<QUuid>{oldA.id});
    EXPECT_EQ(text("selectedCount"), QStringLiteral("1 selected"));
}

TEST_F(NotesColumn, DeleteRemovesRowsAndFilesAndMovesTheOpenNote)
{
    Note withFiles = note(QStringLiteral("with files"), afternoon.addSecs(-60));
    withFiles.audioURL =
        QUrl::fromLocalFile(touchFile(AppPaths::audioDirectory() + QStringLiteral("/a.caf")));
    withFiles.screenshots.append(
        {QUuid::createUuid(), withFiles.id,
         QUrl::fromLocalFile(touchFile(AppPaths::screenshotsDirectory() + QStringLiteral("/a.png"))), 1.5});
    save(withFiles);
    const Note plain = saveText(QStringLiteral("plain"), 2);
    const Note kept = saveText(QStringLiteral("kept"), 30);
    const Note newest = saveText(QStringLiteral("newest"), 0);

    window().state().setSelectedNoteID(withFiles.id);
    column().toggleSelection(withFiles.id);
    column().confirmDeleteSelection();
    ASSERT_TRUE(column().deleteAlert());
    EXPECT_EQ(column().deleteAlert()->text(), QStringLiteral("Delete 1 note?"));
    column().deleteAlert()->reject();
    column().toggleSelection(plain.id);
    column().confirmDeleteSelection();
    ASSERT_TRUE(column().deleteAlert());
    EXPECT_EQ(column().deleteAlert()->text(), QStringLiteral("Delete 2 notes?"));
    auto *confirm = column().deleteAlert()->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"));
    ASSERT_TRUE(confirm);
    bool finished = false;
    QObject::connect(&column(), &VellicotNotesColumn::operationFinished, [&finished] { finished = true; });
    confirm->click();

    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_EQ(store().notes().first().id, newest.id);
    EXPECT_EQ(store().notes().last().id, kept.id);
    EXPECT_FALSE(QFile::exists(withFiles.audioURL->toLocalFile()));
    EXPECT_FALSE(QFile::exists(withFiles.screenshots.first().imageURL.toLocalFile()));
    EXPECT_EQ(window().state().selectedNoteID(), newest.id);
    EXPECT_EQ(column().dateFilteredNotes().size(), 2);
}

TEST_F(NotesColumn, CombineThroughTheCoordinatorOpensTheNewNote)
{
    Note first = note(QStringLiteral("first part"), afternoon.addSecs(-600));
    first.title = QStringLiteral("  Trip plan  ");
    first.audioURL = QUrl::fromLocalFile(touchFile(QStringLiteral("Audio/first.caf")));
    first.durationSeconds = 65;
    save(first);
    Note second = note(QStringLiteral("second part"), afternoon.addSecs(-300));
    second.audioURL = QUrl::fromLocalFile(touchFile(QStringLiteral("Audio/second.caf")));
    second.durationSeconds = 30;
    save(second);

    column().toggleSelection(second.id);
    column().toggleSelection(first.id);
    button("combineButton")->click();
    CombineNotesConfirmationSheet *sheet = column().combineSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Trip plan"));
    auto *confirm = sheet->findChild<PaintedButton *>(QStringLiteral("combineConfirmButton"));
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !column().isCombining() && store().notes().size() == 1; }));

    const Note combined = store().notes().first();
    EXPECT_EQ(combined.title, QStringLiteral("Trip plan"));
    EXPECT_EQ(combined.sourceRecordings.size(), 2);
    EXPECT_TRUE(QFile::exists(first.audioURL->toLocalFile()))
        << "the sources' audio lives on in the new note";
    EXPECT_EQ(window().state().selectedNoteID(), combined.id);
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !column().combineSheet(); }));
}

// A combination that is refused (the store will not take the combined note, or will not let a
// source go; a screenshot cannot be copied) stores nothing and deletes nothing: the sources stay
// listed and ticked, the sheet stays open to try again and says why in words that fit it, and no
// copy of a screenshot made for it is left behind. Once the cause is gone, a new try clears the
// words and combines.
struct CombineRefusal
{
    enum class Cause { noteRefused, sourceKept, screenshotGone };
    const char *name;
    Cause cause;
    // What the sheet names as the reason.
    const char *reason;
};

void PrintTo(const CombineRefusal &row, std::ostream *out)
{
    *out << row.name;
}

class CombineRefused : public NotesColumn, public ::testing::WithParamInterface<CombineRefusal>
{
protected:
    // The files named as copies for a combined note in the screenshots folder.
    static std::string combinedCopies()
    {
        return QDir(AppPaths::screenshotsDirectory())
            .entryList({QStringLiteral("*-combined-*")}, QDir::Files)
            .join(QStringLiteral(", "))
            .toStdString();
    }

    // A note with one screenshot file of its own, taken `at` seconds into the recording.
    Note noteWithScreenshot(const QString &text, int minutesAgo, double at)
    {
        Note result = note(text, afternoon.addSecs(-60 * minutesAgo));
        const QString file = AppPaths::screenshotsDirectory() + QLatin1Char('/') +
            result.id.toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        result.screenshots.append({QUuid::createUuid(), result.id, QUrl::fromLocalFile(touchFile(file)), at});
        return save(result);
    }
};

TEST_P(CombineRefused, KeepsTheSourcesAndTheSheetAndSaysWhy)
{
    using Cause = CombineRefusal::Cause;
    const CombineRefusal &row = GetParam();
    // The first picture is copied before the second one.
    const Note first = noteWithScreenshot(QStringLiteral("first part"), 10, 1.0);
    const Note second = noteWithScreenshot(QStringLiteral("second part"), 5, 2.0);
    const QString secondShot = second.screenshots.first().imageURL.toLocalFile();
    const std::string copiesBefore = combinedCopies();
    {
        // Real refusals of the database file, or a source's picture gone from the disk.
        SQLite::Database db = openDatabaseFile();
        switch (row.cause) {
        case Cause::noteRefused:
            db.exec("CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'the disk is "
                    "full'); END;");
            break;
        case Cause::sourceKept:
            db.exec("CREATE TRIGGER refuse BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'notes are "
                    "kept'); END;");
            break;
        case Cause::screenshotGone:
            ASSERT_TRUE(QFile::rename(secondShot, secondShot + QStringLiteral(".away")));
            break;
        }
    }
    column().toggleSelection(first.id);
    column().toggleSelection(second.id);
    button("combineButton")->click();
    CombineNotesConfirmationSheet *sheet = column().combineSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    auto *confirm = sheet->findChild<PaintedButton *>(QStringLiteral("combineConfirmButton"));
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(sheet->failure().isEmpty());
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !column().isCombining(); }));

    QSet<QUuid> stored;
    for (const Note &note : store().notes())
        stored.insert(note.id);
    EXPECT_EQ(stored, (QSet<QUuid>{first.id, second.id})) << "the sources stay, nothing else is stored";
    EXPECT_EQ(column().multiSelectedIDs(), (QSet<QUuid>{first.id, second.id}));
    EXPECT_TRUE(
        app->lastErrorMessage().value_or(QString()).startsWith(QStringLiteral("Could not combine notes: ")));
    ASSERT_EQ(column().combineSheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(confirm->isEnabled()) << "the combination can be tried again";
    EXPECT_EQ(combinedCopies(), copiesBefore) << "copies of the screenshots for a note never stored";
    EXPECT_TRUE(QFile::exists(first.screenshots.first().imageURL.toLocalFile()));

    // Said in the sheet, whole, above the buttons.
    const QString said = sheet->failure();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Could not combine notes: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLatin1(row.reason))) << said.toStdString();
    auto *failure = sheet->findChild<KitLabel *>(QStringLiteral("combineFailure"));
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->isVisible());
    const QRect shown(failure->mapTo(sheet, QPoint(0, 0)), failure->size());
    EXPECT_TRUE(sheet->rect().contains(shown));
    EXPECT_GE(failure->height(), failure->heightForWidth(failure->width())) << "the words are cut";
    EXPECT_LE(shown.bottom(), confirm->mapTo(sheet, QPoint(0, 0)).y()) << "the words cover the buttons";
    EXPECT_LE(confirm->mapTo(sheet, QPoint(0, confirm->height())).y(), sheet->height());

    // The cause gone, the next try says nothing more and combines.
    {
        SQLite::Database db = openDatabaseFile();
        if (row.cause == Cause::screenshotGone)
            ASSERT_TRUE(QFile::rename(secondShot + QStringLiteral(".away"), secondShot));
        else
            db.exec("DROP TRIGGER refuse");
    }
    confirm->click();
    EXPECT_TRUE(sheet->failure().isEmpty()) << "the words of the last try stay while it is tried again";
    ASSERT_TRUE(waitUntil([&] { return !column().isCombining(); }));
    ASSERT_EQ(store().notes().size(), 1);
    const Note combined = store().notes().first();
    ASSERT_EQ(combined.screenshots.size(), 2);
    for (const NoteScreenshot &copy : combined.screenshots)
        EXPECT_TRUE(QFile::exists(copy.imageURL.toLocalFile()));
    EXPECT_TRUE(waitUntil([&] { return !column().combineSheet(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CombineRefused,
    ::testing::Values(CombineRefusal{"noteRefused", CombineRefusal::Cause::noteRefused, "the disk is full"},
                      CombineRefusal{"sourceKept", CombineRefusal::Cause::sourceKept, "notes are kept"},
                      CombineRefusal{"screenshotGone", CombineRefusal::Cause::screenshotGone, ".png"}),
    testsupport::RowTestName());

TEST(CombineSheet, TotalsAndRowsFollowTheNotes)
{
    Note withSources;
    withSources.id = QUuid::createUuid();
    withSources.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    withSources.durationSeconds = 65;
    withSources.title = QString();
    withSources.transcriptClean = QStringLiteral("[BLANK_AUDIO]");
    withSources.transcriptRaw = QStringLiteral("raw words");
    for (int i = 0; i < 2; ++i) {
        withSources.sourceRecordings.append({QUuid::createUuid(), QUuid::createUuid(), std::nullopt,
                                             withSources.createdAt, 30,
                                             QUrl::fromLocalFile(QStringLiteral("/a.caf")), QString()});
        withSources.screenshots.append(
            {QUuid::createUuid(), withSources.id, QUrl::fromLocalFile(QStringLiteral("/s.png")), 0});
    }
    Note withAudio = withSources;
    withAudio.id = QUuid::createUuid();
    withAudio.sourceRecordings.clear();
    withAudio.screenshots.clear();
    withAudio.durationSeconds = 30;
    withAudio.audioURL = QUrl::fromLocalFile(QStringLiteral("/b.caf"));
    Note silent = withAudio;
    silent.id = QUuid::createUuid();
    silent.audioURL.reset();
    silent.durationSeconds = 3600;

    const auto totals = CombineNotesConfirmationSheet::totalsOf({withSources, withAudio});
    EXPECT_EQ(totals.notes, 2);
    EXPECT_EQ(totals.recordings, 3);
    EXPECT_EQ(totals.screenshots, 2);
    EXPECT_EQ(totals.seconds, 95);
    EXPECT_EQ(CombineNotesConfirmationSheet::totalsOf({silent}).recordings, 0);
    EXPECT_EQ(CombineNotesConfirmationSheet::rowTitle(withSources), QStringLiteral("raw words"));
    EXPECT_TRUE(CombineNotesConfirmationSheet::rowDetails(silent).endsWith(QStringLiteral(" \u00b7 60:00")));

    CombineNotesConfirmationSheet sheet({withSources, withAudio, silent}, QString());
    EXPECT_EQ(sheet.findChildren<DividerLine *>().size(), 2);
    sheet.setCombining(true);
    auto *confirm = sheet.findChild<PaintedButton *>(QStringLiteral("combineConfirmButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Combining..."));
    EXPECT_FALSE(confirm->isEnabled());
}

} // namespace
