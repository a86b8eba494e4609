/*
 * Places its child widgets in a grid whose column count follows the widget's width, and reports a
 * height for any width so that layouts can size it. setItems takes the new widgets over and
 * deletes the previous ones. place sets every child's geometry; it runs after setItems and on each
 * resize.
 */
#include "views/settings/ChipGrid.h"

ChipGrid::ChipGrid(int minimum, int maximum, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipGrid::setItems(const QList<QWidget *> &items)
{
    qDeleteAll(m_items);
    m_items = items;
    for (QWidget *item : std::as_const(m_items)) {
        item->setParent(this);
        item->show();
    }
    updateGeometry();
    place();
}

int ChipGrid::columnCount(int width) const
{
    // Adding one spacing counts the last column, which has no gap after it. With minimum 100,
    // spacing 8 and width 320, (320+8)/108 gives 3 columns. At least one column is kept at any
    // width.
    return qMax(1, (width + m_spacing) / (m_minimum + m_spacing));
}

int ChipGrid::columnWidth(int width) const
{
    const int columns = columnCount(width);
    return qBound(m_minimum, (width - m_spacing * (columns - 1)) / columns, m_maximum);
}

int ChipGrid::rowHeight() const
{
    int height = 0;
    for (const QWidget *item : m_items)
        height = qMax(height, item->sizeHint().height());
    return height;
}

int ChipGrid::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    const int columns = columnCount(width);
    // Rounds up: 7 items in 3 columns make 3 rows, so the height is 3 row heights plus 2 spacings.
    const int rows = (int(m_items.size()) + columns - 1) / columns;
    return rows * rowHeight() + (rows - 1) * m_spacing;
}

QSize ChipGrid::sizeHint() const
{
    const int width = qMax(this->width(), m_minimum);
    return QSize(m_minimum, heightForWidth(width));
}

QSize ChipGrid::minimumSizeHint() const
{
    return QSize(m_minimum, m_items.isEmpty() ? 0 : rowHeight());
}

void ChipGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ChipGrid::place()
{
    const int columns = columnCount(width());
    const int cellWidth = columnWidth(width());
    const int cellHeight = rowHeight();
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        m_items.at(i)->setGeometry(column * (cellWidth + m_spacing), row * (cellHeight + m_spacing),
                                   cellWidth, cellHeight);
    }
}
