#include "views/main/NotesListView.h"

#include "views/main/NotesListModel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int listBatchSize = 60;

} // namespace

NotesListView::NotesListView(QWidget *parent)
    : QListView(parent)
{
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setLayoutMode(QListView::Batched);
    setBatchSize(listBatchSize);
    // A taller or shorter viewport changes no row: only a new width is laid out again.
    setResizeMode(QListView::Fixed);
}

void NotesListView::setMinimumRowHeight(int height)
{
    m_minimumRowHeight = qMax(1, height);
}

void NotesListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // A new list replaces the layout; the note at the top is taken while the old one stands.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!m_pending)
            m_pending = topAnchor();
    });
}

void NotesListView::startAtTop()
{
    m_pending.reset();
    verticalScrollBar()->setValue(0);
}

std::optional<NotesListView::Anchor> NotesListView::topAnchor() const
{
    // At the very top the list stays at the top, so a new note shows above the others.
    if (!model() || verticalScrollBar()->value() <= 0)
        return std::nullopt;
    const QModelIndex index = indexAt(QPoint(0, 0));
    if (!index.isValid())
        return std::nullopt;
    return Anchor{index.data(NotesListModel::NoteIdRole).toUuid(), -visualRect(index).top()};
}

int NotesListView::rowOf(const QUuid &id) const
{
    const auto *notes = qobject_cast<const NotesListModel *>(model());
    return notes ? notes->rowOf(id) : -1;
}

void NotesListView::doItemsLayout()
{
    const std::optional<Anchor> anchor = m_pending ? m_pending : topAnchor();
    m_pending.reset();
    const int row = anchor ? rowOf(anchor->id) : -1;
    if (row < 0) {
        QListView::doItemsLayout();
        return;
    }
    // The rows down to the anchor and a screenful below it are laid out at once, so the
    // scroll range reaches the position; the rest follows batch by batch as before.
    const int batch = batchSize();
    setBatchSize(qMax(batch, row + 2 + viewport()->height() / m_minimumRowHeight));
    QListView::doItemsLayout();
    setBatchSize(batch);
    if (!restore(*anchor))
        m_pending = anchor;
}

bool NotesListView::restore(const Anchor &anchor)
{
    const int row = rowOf(anchor.id);
    if (row < 0)
        return true;
    const QRect rect = rectForIndex(model()->index(row, 0));
    if (!rect.isValid())
        return false;
    const int target = rect.top() + anchor.offset;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(target);
    m_restoredValue = bar->value();
    return m_restoredValue == target;
}

void NotesListView::timerEvent(QTimerEvent *event)
{
    QListView::timerEvent(event);
    // The rows shown while the later batches arrive can be scrolled through and clicked.
    if (isLayingOut())
        updateGeometries();
    // A layout that could not reach the anchor at once (one was already under way) puts it
    // back as the later batches arrive, unless the user has scrolled meanwhile.
    if (!m_pending)
        return;
    if (verticalScrollBar()->value() != m_restoredValue || restore(*m_pending))
        m_pending.reset();
}

bool NotesListView::isLayingOut() const
{
    // A row not laid out yet has no rectangle; the last one gets it with the last batch.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    return rows > 0 && !rectForIndex(model()->index(rows - 1, 0, rootIndex())).isValid();
}

QList<QModelIndex> NotesListView::laidOutRowsIn(const QRect &area) const
{
    // Laid-out rows are a prefix of the list, stacked top to bottom: the first row reaching
    // the area is found by halving.
    const auto rectOf = [this](int row) { return visualRect(model()->index(row, 0, rootIndex())); };
    int low = 0;
    int high = model()->rowCount(rootIndex());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QRect rect = rectOf(middle);
        if (rect.isValid() && rect.bottom() < area.top())
            low = middle + 1;
        else
            high = middle;
    }
    QList<QModelIndex> rows;
    for (int row = low;; ++row) {
        const QRect rect = rectOf(row);
        if (!rect.isValid() || rect.top() > area.bottom())
            break;
        rows.append(model()->index(row, 0, rootIndex()));
    }
    return rows;
}

void NotesListView::paintLaidOutRows(const QRect &area)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = qMax(viewport()->width(), contentsSize().width()) - 2 * spacing();
    QPainter painter(viewport());
    for (const QModelIndex &index : laidOutRowsIn(area)) {
        option.rect = visualRect(index);
        option.rect.setWidth(qMin(width, option.rect.width()));
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

QModelIndex NotesListView::indexAt(const QPoint &point) const
{
    if (!isLayingOut())
        return QListView::indexAt(point);
    const QList<QModelIndex> rows = laidOutRowsIn(QRect(point, point));
    return rows.isEmpty() || !visualRect(rows.first()).contains(point) ? QModelIndex() : rows.first();
}

void NotesListView::paintEvent(QPaintEvent *event)
{
    if (isLayingOut())
        paintLaidOutRows(event->rect());
    QListView::paintEvent(event);
}

void NotesListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    // The open row and the ticks change how a row looks, never its height; a changed note is
    // measured again, and the rows are laid out anew only when its height changed.
    const bool lookOnly = !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(), [](int role) {
        return role == NotesListModel::ActiveRole || role == NotesListModel::MultiSelectedRole;
    });
    if (!lookOnly && !rowsKeepTheirHeights(topLeft.row(), bottomRight.row()))
        scheduleDelayedItemsLayout();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool NotesListView::rowsKeepTheirHeights(int first, int last) const
{
    // A row not laid out yet is measured when its batch comes.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect laidOut = rectForIndex(index);
        if (laidOut.isValid() && sizeHintForIndex(index).height() != laidOut.height())
            return false;
    }
    return true;
}

void NotesListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The viewport narrows when the scroll bar appears: the rows are measured again.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}
