/*
 * Stores the fill, outline, radius and capsule settings, repainting after each setter, and paints
 * a rounded rectangle from them: the fill covers the whole widget and the outline is stroked just
 * inside it.
 */
#include "views/common/CardFrame.h"

#include <QPainter>
#include <QPainterPath>

CardFrame::CardFrame(QWidget *parent)
    : QWidget(parent)
{
}

void CardFrame::setFill(const ColorPair &color, qreal opacity)
{
    m_fill = color;
    m_fillOpacity = opacity;
    update();
}

void CardFrame::setOutline(const ColorPair &color, qreal opacity, qreal width)
{
    m_outline = color;
    m_outlineOpacity = opacity;
    m_outlineWidth = width;
    update();
}

void CardFrame::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void CardFrame::setCapsule(bool capsule)
{
    m_capsule = capsule;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = m_capsule ? bounds.height() / 2 : m_cornerRadius;
    if (m_fill.isValid()) {
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, m_fill.color(m_fillOpacity));
    }
    if (m_outline.isValid() && m_outlineWidth > 0) {
        // The pen straddles the path, so the path is inset by half the width to keep the stroke
        // inside the widget: width 2 and radius 8 give an inner radius of 7.
        const qreal inset = m_outlineWidth / 2;
        const QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
        const qreal innerRadius = m_capsule ? inner.height() / 2 : qMax(0.0, radius - inset);
        QPainterPath path;
        path.addRoundedRect(inner, innerRadius, innerRadius);
        painter.strokePath(path, QPen(m_outline.color(m_outlineOpacity), m_outlineWidth));
    }
}
