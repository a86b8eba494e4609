/*
 * Lays its items out in rows of equal-width columns, using as many columns as fit the widest
 * item's minimum, up to a maximum, so its height depends on its width.
 */
#include "views/common/ColumnsLayout.h"

#include <QWidget>

namespace {

int itemHeight(const QLayoutItem *item, int width)
{
    // Items with height-for-width are asked at the column width; the minimum height is a floor
    // either way.
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return qMax(height, item->minimumSize().height());
}

} // namespace

ColumnsLayout::ColumnsLayout(int maximumColumns, QWidget *parent)
    : QLayout(parent)
    , m_maximumColumns(qMax(1, maximumColumns))
{
    setContentsMargins(0, 0, 0, 0);
}

ColumnsLayout::~ColumnsLayout()
{
    // The layout owns its items and deletes them; the widgets they hold are not deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ColumnsLayout::setEqualRowHeights(bool equal)
{
    m_equalRowHeights = equal;
    invalidate();
}

void ColumnsLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ColumnsLayout::itemAt(int index) const
{
    // QList::value gives nullptr past the end, which Qt uses to end iteration over a layout.
    return m_items.value(index);
}

QLayoutItem *ColumnsLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ColumnsLayout::count() const
{
    return int(m_items.size());
}

int ColumnsLayout::columnsFor(int width) const
{
    int widest = 0;
    for (const QLayoutItem *item : m_items)
        widest = qMax(widest, item->minimumSize().width());
    int columns = m_maximumColumns;
    // Halves the count, rounding up, until each column is as wide as the widest minimum: maximum
    // 4, spacing 10, width 500 and widest 200 try 4 columns of 117, then 2 of 245.
    while (columns > 1 && (width - (columns - 1) * spacing()) / columns < widest)
        columns = (columns + 1) / 2;
    return columns;
}

int ColumnsLayout::arrange(const QRect &area, bool place) const
{
    const int columns = columnsFor(area.width());
    const int gap = spacing();
    const int columnWidth = qMax(0, (area.width() - (columns - 1) * gap) / columns);
    int y = area.top();
    // Each row is as tall as its tallest item; with equal row heights every item gets that height,
    // else its own.
    for (qsizetype first = 0; first < m_items.size(); first += columns) {
        const QList<QLayoutItem *> row = m_items.mid(first, columns);
        int rowHeight = 0;
        for (const QLayoutItem *item : row)
            rowHeight = qMax(rowHeight, itemHeight(item, columnWidth));
        if (place) {
            int x = area.left();
            for (QLayoutItem *item : row) {
                const int height = m_equalRowHeights ? rowHeight : itemHeight(item, columnWidth);
                item->setGeometry(QRect(x, y, columnWidth, height));
                x += columnWidth + gap;
            }
        }
        y += rowHeight + gap;
    }
    // The last row's gap is taken back off; no items give height 0.
    return m_items.isEmpty() ? 0 : y - gap - area.top();
}

QSize ColumnsLayout::sizeHint() const
{
    int width = 0;
    for (const QLayoutItem *item : m_items)
        width = qMax(width, item->sizeHint().width());
    // Asks for at most as many columns as there are items, each as wide as the widest size hint.
    const int columns = qMin(m_maximumColumns, int(m_items.size()));
    const QMargins margins = contentsMargins();
    const int total = columns * width + qMax(0, columns - 1) * spacing() + margins.left() + margins.right();
    return QSize(total, heightForWidth(total));
}

QSize ColumnsLayout::minimumSize() const
{
    int widest = 0;
    for (const QLayoutItem *item : m_items)
        widest = qMax(widest, item->minimumSize().width());
    const QMargins margins = contentsMargins();
    // Only the width is a floor: the height is what the width asks for.
    return QSize(widest + margins.left() + margins.right(), 0);
}

Qt::Orientations ColumnsLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ColumnsLayout::hasHeightForWidth() const
{
    return true;
}

int ColumnsLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() +
        margins.bottom();
}

void ColumnsLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}
