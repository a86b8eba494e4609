#pragma once

#include "ViewsFixture.h"

#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteDateFilter.h"
#include "views/main/NotesListModel.h"
#include "views/main/NotesListView.h"
#include "views/main/VellicotNotesColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

// The main window on the notes list of a library written straight into the database file.
class NotesListWindow : public ViewsFixture
{
protected:
    // 15:00 local time on a Tuesday; the library spreads over the 30 hours before it, so its
    // newer half is from today.
    static inline const QDateTime afternoon{QDate(2026, 3, 10), QTime(15, 0)};
    static constexpr int librarySpanSeconds = 30 * 3600;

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

    int count() const { return m_count; }

    // Notes 0 (the newest) to count - 1 written straight into the database file, as an earlier
    // run left them: previews of one to three lines, a title on every fifth note, "heron" in
    // every third, ideas and tasks in turn.
    void writeLibrary(int count)
    {
        m_count = count;
        SQLite::Database db = openDatabaseFile();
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
                .arg(count - 1)
                .arg(afternoon.toSecsSinceEpoch())
                .arg(double(librarySpanSeconds) / count, 0, 'g', 17)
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

    // The window, 1100 by 720, on all notes of a library of `count` notes.
    void showWindow(int count)
    {
        writeLibrary(count);
        runTask(store().reloadNotes());
        m_window = std::make_unique<MainWindowView>(*app, *profile, clock);
        window().state().selectCategory(std::nullopt);
        window().resize(1100, 720);
        window().show();
        ASSERT_EQ(store().notes().size(), count);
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

    QRect rowRect(int row) { return list().visualRect(list().model()->index(row, 0)); }

    bool fullyShown(int row) { return list().viewport()->rect().contains(rowRect(row)); }

    std::unique_ptr<MainWindowView> m_window;

private:
    int m_count = 0;
};
