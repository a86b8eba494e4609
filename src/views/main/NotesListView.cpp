#include "views/main/NotesListView.h"

#include "views/main/NotesListModel.h"
#include "views/main/TitleTypeAhead.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

NotesListView::NotesListView(QWidget *parent)
    : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The current row follows the open note, which a click, a search or a new note moves
    // while the user looks elsewhere in the list: only a key scrolls to the row it chose.
    setAutoScroll(false);
}

void NotesListView::setMinimumRowHeight(int height)
{
    if (!m_estimateSettled)
        m_estimate = qMax(1, height);
}

void NotesListView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model)
        return;
    // A new list replaces the rows; the note at the top is taken while the old one stands.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const std::optional<Anchor> anchor = topAnchor();
        if (m_resetAnchorId || !anchor)
            return;
        m_resetAnchorId = rowIndex(anchor->row).data(NotesListModel::NoteIdRole).toUuid();
        m_resetAnchorOffset = anchor->offset;
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    removeRows(first, last);
            });
    delete m_typeAhead;
    m_typeAhead = nullptr;
    if (const auto *notes = qobject_cast<const NotesListModel *>(model)) {
        connect(notes, &NotesListModel::activeRowChanged, this, &NotesListView::followActiveRow);
        m_typeAhead = new TitleTypeAhead(
            *notes, [this] { return currentIndex().isValid() ? currentIndex().row() : -1; }, this);
        connect(m_typeAhead, &TitleTypeAhead::rowFound, this, [this](int row) {
            const QModelIndex found = rowIndex(row);
            Q_EMIT rowChosen(found);
            scrollTo(found);
        });
    }
    followActiveRow();
}

void NotesListView::showOpenNoteOfNextList()
{
    m_showOpenRow = true;
}

int NotesListView::scrollValue() const
{
    return verticalScrollBar()->value();
}

QModelIndex NotesListView::rowIndex(int row) const
{
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

std::optional<NotesListView::Anchor> NotesListView::topAnchor() const
{
    const int value = scrollValue();
    if (value <= 0 || m_rows.count() == 0)
        return std::nullopt;
    const int row = m_rows.rowAt(value);
    return Anchor{row, value - m_rows.top(row)};
}

void NotesListView::reset()
{
    QListView::reset();
    m_rows.reset(model() ? model()->rowCount(rootIndex()) : 0, m_estimate);
    m_estimateSettled = false;
    std::optional<Anchor> anchor = topAnchor();
    if (m_resetAnchorId) {
        const auto *notes = qobject_cast<const NotesListModel *>(model());
        const int row = notes ? notes->rowOf(*m_resetAnchorId) : -1;
        if (row >= 0)
            anchor = Anchor{row, m_resetAnchorOffset};
        m_resetAnchorId.reset();
    }
    measureNearRows(anchor);
}

void NotesListView::doItemsLayout()
{
    measureNearRows(topAnchor());
    QAbstractItemView::doItemsLayout();
}

bool NotesListView::measure(int row)
{
    if (m_rows.isMeasured(row))
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = rowIndex(row);
    m_rows.setMeasured(row, qMax(1, itemDelegateForIndex(index)->sizeHint(option, index).height()));
    return true;
}

void NotesListView::measureNearRows(const std::optional<Anchor> &anchor, bool keepEnd)
{
    if (m_placingRows || !model())
        return;
    if (viewport()->width() != m_measuredWidth) {
        m_rows.forgetMeasures();
        m_measuredWidth = viewport()->width();
    }
    // Without an anchor the list keeps to its top.
    const Anchor held = anchor && anchor->row < m_rows.count() ? *anchor : Anchor{};
    const int screen = qMax(1, viewport()->height());
    int sampledHeights = 0;
    int sampledRows = 0;
    const auto measureRow = [&](int row) {
        if (!measure(row))
            return;
        sampledHeights += m_rows.height(row);
        ++sampledRows;
    };
    // From the anchor's row down to a screenful below the viewport, then up to a screenful
    // above it: the rows a scroll of less than a screenful brings in are measured already,
    // so what the viewport shows never moves under the user.
    for (int row = held.row, below = 0; row < m_rows.count() && below < held.offset + 2 * screen; ++row) {
        measureRow(row);
        below += m_rows.height(row);
    }
    for (int row = held.row - 1, above = 0; row >= 0 && held.offset + above < screen; --row) {
        measureRow(row);
        above += m_rows.height(row);
    }
    if (!m_estimateSettled && sampledRows > 0 && isVisible())
        settleEstimate(sampledHeights, sampledRows);
    placeRows(held, keepEnd);
}

void NotesListView::settleEstimate(int measuredHeights, int measuredRows)
{
    // The rows not measured yet stand at the mean of the first ones measured, so the scroll
    // range is about as long as the list will be.
    m_estimate = qMax(1, (measuredHeights + measuredRows / 2) / measuredRows);
    m_rows.estimateUnmeasured(m_estimate);
    m_estimateSettled = true;
}

void NotesListView::placeRows(const Anchor &anchor, bool keepEnd)
{
    m_placingRows = true;
    updateGeometries();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(keepEnd ? bar->maximum() : m_rows.top(anchor.row) + anchor.offset);
    m_placingRows = false;
    viewport()->update();
}

void NotesListView::scrollContentsBy(int dx, int dy)
{
    // While the rows are placed, the viewport's content stays where it is on screen.
    if (m_placingRows) {
        viewport()->update();
        return;
    }
    QListView::scrollContentsBy(dx, dy);
}

void NotesListView::verticalScrollbarValueChanged(int value)
{
    QAbstractItemView::verticalScrollbarValueChanged(value);
    // Scrolled to the end, the list stays at its end, where the last row shows whole.
    const bool atEnd = value > 0 && value == verticalScrollBar()->maximum();
    measureNearRows(topAnchor(), atEnd);
}

void NotesListView::updateGeometries()
{
    const int screen = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(screen);
    // A wheel step moves by the first row's height, as in Qt's own list.
    bar->setSingleStep(m_rows.count() > 0 ? m_rows.height(0) : m_estimate);
    bar->setRange(0, qMax(0, m_rows.total() - screen));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void NotesListView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    QAbstractItemView::rowsInserted(parent, first, last);
    if (parent.isValid())
        return;
    std::optional<Anchor> anchor = topAnchor();
    const int count = last - first + 1;
    m_rows.insert(first, count, m_estimate);
    if (anchor && first <= anchor->row)
        anchor->row += count;
    measureNearRows(anchor);
}

void NotesListView::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // QListView would lay every row out again; here the rows go once the model has removed
    // them (removeRows).
    QAbstractItemView::rowsAboutToBeRemoved(parent, first, last);
}

void NotesListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView names the focused item by its place in its own layout, which is not made here.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void NotesListView::removeRows(int first, int last)
{
    std::optional<Anchor> anchor = topAnchor();
    const int count = last - first + 1;
    if (anchor && last < anchor->row)
        anchor->row -= count;
    else if (anchor && first <= anchor->row) // the notes below the removed ones move up into view
        anchor = Anchor{first, scrollValue() - m_rows.top(first)};
    m_rows.remove(first, count);
    if (anchor && anchor->row >= m_rows.count())
        anchor = m_rows.count() > 0 ? std::optional<Anchor>(Anchor{m_rows.count() - 1, 0}) : std::nullopt;
    measureNearRows(anchor);
}

void NotesListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    // The open row and the ticks change how a row looks, never its height; a changed note is
    // measured again when it is near the viewport, else when it comes near.
    const bool lookOnly = !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(), [](int role) {
        return role == NotesListModel::ActiveRole || role == NotesListModel::MultiSelectedRole;
    });
    if (!lookOnly && topLeft.isValid() && !topLeft.parent().isValid()) {
        const int last = qMin(bottomRight.row(), m_rows.count() - 1);
        for (int row = topLeft.row(); row <= last; ++row)
            m_rows.forgetMeasure(row);
        measureNearRows(topAnchor());
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

QRect NotesListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= m_rows.count())
        return QRect();
    const int row = index.row();
    return QRect(0, m_rows.top(row) - scrollValue(), viewport()->width(), m_rows.height(row));
}

QModelIndex NotesListView::indexAt(const QPoint &point) const
{
    const int y = scrollValue() + point.y();
    if (m_rows.count() == 0 || point.x() < 0 || point.x() >= viewport()->width() || y < 0 ||
        y >= m_rows.total())
        return QModelIndex();
    return rowIndex(m_rows.rowAt(y));
}

void NotesListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= m_rows.count())
        return;
    const int row = index.row();
    measure(row);
    const int top = m_rows.top(row);
    const int height = m_rows.height(row);
    const int screen = viewport()->height();
    int value = scrollValue();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + height - screen;
        break;
    case PositionAtCenter:
        value = top - (screen - height) / 2;
        break;
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (top + height > value + screen)
            value = qMin(top, top + height - screen);
        break;
    }
    // The row is the anchor: the rows measured around it leave it where it was put.
    measureNearRows(value > 0 ? std::optional<Anchor>(Anchor{row, value - top}) : std::nullopt);
}

int NotesListView::activeRow() const
{
    if (const auto *notes = qobject_cast<const NotesListModel *>(model()))
        return notes->activeRow();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void NotesListView::followActiveRow()
{
    const int row = activeRow();
    // Set even when it is the current index already: a list that gained focus would otherwise
    // make its first row current while the open note is elsewhere or not listed.
    setCurrentIndex(row >= 0 ? rowIndex(row) : QModelIndex());
    // The model tells of the open row after every new list, its rows in place by then.
    if (m_showOpenRow && isVisible())
        showOpenRow();
}

void NotesListView::showOpenRow()
{
    m_showOpenRow = false;
    m_resetAnchorId.reset();
    measureNearRows(std::nullopt);
    const int row = activeRow();
    if (row <= 0 || m_rows.top(row) + m_rows.height(row) <= viewport()->height())
        return;
    scrollTo(rowIndex(row), PositionAtCenter);
}

void NotesListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (m_showOpenRow && model())
        showOpenRow();
}

QModelIndex NotesListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = m_rows.count();
    if (count == 0)
        return QModelIndex();
    const int row = activeRow();
    switch (action) {
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(count - 1);
    case MoveLeft:
    case MoveRight:
        return QModelIndex();
    default:
        break;
    }
    const bool down = action == MoveDown || action == MoveNext || action == MovePageDown;
    // The open note is not listed (the search or a filter hides it): Down and Page Down come
    // into the list at its first row, Up and Page Up at its last.
    if (row < 0)
        return rowIndex(down ? 0 : count - 1);
    if (action == MovePageUp || action == MovePageDown)
        return rowIndex(rowAPageFrom(row, down ? 1 : -1));
    return rowIndex(std::clamp(down ? row + 1 : row - 1, 0, count - 1));
}

int NotesListView::rowAPageFrom(int row, int step)
{
    // The farthest row whose top lies at most a viewport's height from the row's top, and at
    // least the next row. The rows passed are measured, so the page is the one the user sees
    // (a few rows, however long the list); what the viewport shows stays where it was.
    const std::optional<Anchor> anchor = topAnchor();
    const int screen = qMax(1, viewport()->height());
    bool measured = false;
    int target = row;
    int distance = 0;
    for (int next = row + step; next >= 0 && next < m_rows.count(); next += step) {
        const int passed = step > 0 ? next - 1 : next;
        measured |= measure(passed);
        distance += m_rows.height(passed);
        if (distance > screen && target != row)
            break;
        target = next;
    }
    if (measured)
        measureNearRows(anchor);
    return target;
}

void NotesListView::keyPressEvent(QKeyEvent *event)
{
    std::optional<CursorAction> action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        break;
    }
    if (!action) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    const QModelIndex target = moveCursor(*action, event->modifiers());
    if (!target.isValid())
        return;
    Q_EMIT rowChosen(target);
    scrollTo(target);
}

void NotesListView::keyboardSearch(const QString &search)
{
    // Qt's own walks every row's title for each key.
    if (m_typeAhead)
        m_typeAhead->type(search);
}

bool NotesListView::isSearchingTitles() const
{
    return m_typeAhead && m_typeAhead->isSearching();
}

int NotesListView::horizontalOffset() const
{
    return 0;
}

int NotesListView::verticalOffset() const
{
    return scrollValue();
}

void NotesListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || m_rows.count() == 0)
        return;
    const QRect area = rect.normalized();
    const int first = m_rows.rowAt(scrollValue() + area.top());
    const int last = m_rows.rowAt(scrollValue() + area.bottom());
    selectionModel()->select(QItemSelection(rowIndex(first), rowIndex(last)), command);
}

QRegion NotesListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    if (m_rows.count() == 0)
        return region;
    // Only the selected rows in view matter.
    const int firstShown = m_rows.rowAt(scrollValue());
    const int lastShown = m_rows.rowAt(scrollValue() + viewport()->height());
    for (const QItemSelectionRange &range : selection) {
        for (int row = qMax(range.top(), firstShown); row <= qMin(range.bottom(), lastShown); ++row)
            region += visualRect(rowIndex(row));
    }
    return region;
}

void NotesListView::paintEvent(QPaintEvent *event)
{
    if (m_rows.count() == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect area = event->rect();
    for (int row = m_rows.rowAt(scrollValue() + area.top()); row < m_rows.count(); ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        if (option.rect.top() > area.bottom())
            break;
        if (option.rect.bottom() >= area.top())
            itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    const int open = activeRow();
    m_focusMark.paint(painter, open >= 0 ? QRectF(visualRect(rowIndex(open))) : QRectF(viewport()->rect()));
}

void NotesListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The keyboard's mark is on the open note's row: it shows, wherever the list was scrolled.
    const int open = activeRow();
    if (m_focusMark.shows() && open >= 0)
        scrollTo(rowIndex(open));
}

void NotesListView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    // A new width measures the rows again (the scroll bar's arrival narrows them); a taller
    // viewport brings rows to measure into reach.
    measureNearRows(topAnchor());
}
