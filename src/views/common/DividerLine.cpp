/*
 * Paints its whole rectangle in the colour pair at its opacity. One side is fixed at a pixel and
 * the other expands, so a layout stretches it across its place.
 */
#include "views/common/DividerLine.h"

#include "views/common/ViewColors.h"

#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_color(ViewColors::divider)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

// This constructor is always horizontal, then sets the colour.
DividerLine::DividerLine(const ColorPair &color, qreal opacity, QWidget *parent)
    : DividerLine(Qt::Horizontal, parent)
{
    setColor(color, opacity);
}

void DividerLine::setColor(const ColorPair &color, qreal opacity)
{
    m_color = color;
    m_opacity = opacity;
    // The repaint is needed to show the new colour.
    update();
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color.color(m_opacity));
}
