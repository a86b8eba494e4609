/*
 * Spins a 270-degree arc inside a fixed 12-pixel square. The arc moves 30 degrees on each 80 ms
 * tick, so a full turn takes twelve ticks. The timer exists only while the widget is shown.
 */
#include "views/main/BusyIndicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int side = 12;
constexpr int stepDegrees = 30;
constexpr int stepMilliseconds = 80;
constexpr int arcSpanDegrees = 270;

} // namespace

BusyIndicator::BusyIndicator(const ColorPair &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
}

void BusyIndicator::showEvent(QShowEvent *)
{
    // The guard keeps a repeated show from starting a second timer.
    if (!m_timer)
        m_timer = startTimer(stepMilliseconds);
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void BusyIndicator::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + stepDegrees) % 360;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color.color(), 1.8, Qt::SolidLine, Qt::RoundCap));
    constexpr int sixteenths = 16;
    // Angles are in sixteenths of a degree and count counter-clockwise, so negating m_angle spins
    // the arc clockwise.
    painter.drawArc(QRectF(1.5, 1.5, side - 3, side - 3), -m_angle * sixteenths, arcSpanDegrees * sixteenths);
}
