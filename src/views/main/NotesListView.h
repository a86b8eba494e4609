#pragma once

#include <QListView>
#include <QUuid>

#include <optional>

// The notes column's list. Its rows are laid out a batch at a time, so a long list shows at
// once; but each new layout (after a resize, a changed row or a new list) starts again from
// the first batch, and the scroll position would be clamped to it: the list would jump back
// under the user's pointer. This view keeps the note at the top of the viewport where it was
// through every layout, and changes that alter no row's height (the open row, the ticks) only
// repaint. Rows are measured at the viewport's width and measured again when it changes.
// QListView finds the rows to paint only once the last batch is laid out, which at a hundred
// thousand notes leaves the list blank for seconds: the rows laid out so far are painted here
// meanwhile.
class NotesListView : public QListView
{
    Q_OBJECT

public:
    explicit NotesListView(QWidget *parent = nullptr);

    // A lower bound of a row's height: how many rows a screenful can hold at most.
    void setMinimumRowHeight(int height);
    void setModel(QAbstractItemModel *model) override;
    // The next list is another one (another category or date filter): it opens at its top
    // instead of at the note that was at the top before.
    void startAtTop();
    void doItemsLayout() override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // A note and how far the viewport's top lies below the top of its row.
    struct Anchor
    {
        QUuid id;
        int offset = 0;
    };

    std::optional<Anchor> topAnchor() const;
    int rowOf(const QUuid &id) const;
    // Scrolls the anchor back to the top; false while its row is not laid out yet.
    bool restore(const Anchor &anchor);
    bool isLayingOut() const;
    // Whether these rows, as laid out, are as high as they now measure.
    bool rowsKeepTheirHeights(int first, int last) const;
    // The rows laid out so far that meet the area (viewport coordinates), top to bottom.
    QList<QModelIndex> laidOutRowsIn(const QRect &area) const;
    void paintLaidOutRows(const QRect &area);

    int m_minimumRowHeight = 1;
    std::optional<Anchor> m_pending;
    int m_restoredValue = 0;
};
