/*
 * Paints the free layout's pill. The constructor fixes the widget at pillSize, insets its row by
 * 20 on both sides and attaches an orange drop shadow. paintEvent draws a filled capsule with a
 * 1-pixel outline whose corner radius is half its height.
 */
#include "recorder/FloatingPillStyle.h"

#include "recorder/RecorderStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int inset = 20;
constexpr qreal borderWidth = 1;
constexpr qreal glowOpacity = 0.14;
constexpr qreal glowRadius = 20;
constexpr qreal glowDrop = 8;

} // namespace

FloatingPillStyle::FloatingPillStyle(const QColor &background, const QColor &border, int spacing,
                                     QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_border(border)
    , m_row(new QHBoxLayout(this))
{
    setFixedSize(pillSize);
    m_row->setContentsMargins(inset, 0, inset, 0);
    m_row->setSpacing(spacing);
    // The shadow has no sideways offset and is pushed 8 down, so the glow gathers under the pill.
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(recorderstyle::brandOrange(glowOpacity));
    glow->setBlurRadius(glowRadius);
    glow->setOffset(0, glowDrop);
    setGraphicsEffect(glow);
}

void FloatingPillStyle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half the pen width because the stroke is centred on the path and
    // would otherwise be clipped. For the 260 by 46 pill, the capsule spans 0.5 to 259.5 across
    // and 0.5 to 45.5 down.
    const QRectF capsule =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(QPen(m_border, borderWidth));
    painter.setBrush(m_background);
    // A radius of half the height makes both ends semicircles: 45 / 2 = 22.5.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}
