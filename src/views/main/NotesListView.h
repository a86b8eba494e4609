#pragma once

#include "views/common/KeyboardFocusMark.h"
#include "views/main/RowHeights.h"

#include <QListView>
#include <QUuid>

#include <optional>

class TitleTypeAhead;

// The notes column's list. It lays its rows out itself, in place of QListView's own layout,
// which lays out every row again on each insert or removal: here a new, changed or removed
// note costs the work of its own row, whatever the length of the list. It stays a QListView
// for the rest, so assistive technology still sees a list of notes; every step in which
// QListView would lay rows out hands on to QAbstractItemView's instead.
// Each row's height is kept with the sum above it. A row is measured at the viewport's width
// when it comes within a screenful of the viewport; the rows further away stand at an
// estimate until then, so even a list of a hundred thousand notes shows at once. Whatever
// moves rows above the viewport (a measure, a new or removed note, a new list of the same
// notes) leaves the note at the top of the viewport where it was; at the very top the list
// stays at the top, so a new note shows above the others. Changes that alter no row's height
// (the open row, the ticks) only repaint.
// A list of other rows (a search, a category or a date filter, the list a new view shows
// first) shows the open note instead, or its top where the open note is not in it.
// The keyboard moves from the open note, wherever it was opened from (a click, the dashboard,
// a deletion): its row is the list's current index. A key asks for the row it moves to to be
// opened and scrolls that row into view; nothing else scrolls the list to its current row.
// Typing the start of a title opens that note too (TitleTypeAhead).
// Where Tab brings the keyboard to the list, its mark frames the open note's row, scrolled
// into view (the whole list where the open note is not listed).
class NotesListView : public QListView
{
    Q_OBJECT

public:
    explicit NotesListView(QWidget *parent = nullptr);

    // A lower bound of a row's height: the estimate before any row is measured.
    void setMinimumRowHeight(int height);
    void setModel(QAbstractItemModel *model) override;
    // The next list the model is given holds other rows (a search, a category or a date
    // filter): it shows the open note, or its top where the open note is not in it, instead
    // of the note that was at the top before. A view's first list is shown so too.
    void showOpenNoteOfNextList();

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    // Typing the start of a title: searched soon after, with the keys typed meanwhile (see
    // TitleTypeAhead); the note found opens.
    void keyboardSearch(const QString &search) override;
    // Whether typed keys wait to be searched.
    bool isSearchingTitles() const;
    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    // A key moved to the row: its note is to open.
    void rowChosen(const QModelIndex &index);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void verticalScrollbarValueChanged(int value) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // A row and how far the viewport's top lies below the row's top.
    struct Anchor
    {
        int row = 0;
        int offset = 0;
    };

    int scrollValue() const;
    QModelIndex rowIndex(int row) const;
    // None at the very top, which the list keeps.
    std::optional<Anchor> topAnchor() const;
    // Measures the rows within a screenful of the viewport that are not measured at its
    // width, then scrolls so that the anchor's row is where it was (or, with keepEnd, so that
    // the list shows its end), without moving what the viewport shows.
    void measureNearRows(const std::optional<Anchor> &anchor, bool keepEnd = false);
    // Measures the row at the viewport's width unless it is measured; true when it measured.
    bool measure(int row);
    void settleEstimate(int measuredHeights, int measuredRows);
    // Sets the scroll range, and the position that puts the anchor back, as a change of the
    // rows' positions rather than a scroll of what is shown.
    void placeRows(const Anchor &anchor, bool keepEnd);
    // Rows the model has removed.
    void removeRows(int first, int last);
    // The open note's row, -1 when it is not in the list.
    int activeRow() const;
    // Makes the open note's row the current index, without scrolling to it (unless a new
    // list is to show it).
    void followActiveRow();
    // Scrolls to the top, then far enough down that the open note's row shows.
    void showOpenRow();
    // The row a page below (step 1) or above (step -1) the row.
    int rowAPageFrom(int row, int step);

    TitleTypeAhead *m_typeAhead = nullptr;
    RowHeights m_rows;
    int m_measuredWidth = -1;
    int m_estimate = 1;
    // The estimate of a new list is made from the first rows measured of it.
    bool m_estimateSettled = false;
    // Taken when a new list replaces the rows; the note is found in it again.
    std::optional<QUuid> m_resetAnchorId;
    int m_resetAnchorOffset = 0;
    bool m_placingRows = false;
    // A new list has come, or is coming, that is to show the open note; it is shown once the
    // view is on screen, where it knows its height.
    bool m_showOpenRow = true;
    KeyboardFocusMark m_focusMark{this};
};
