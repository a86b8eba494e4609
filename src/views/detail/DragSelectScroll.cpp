/*
 * Filters mouse events on a text's viewport, and while a left-button drag is held with the pointer
 * above or below the viewport of the nearest enclosing scroll area, runs a 16 ms timer. Each tick
 * scrolls that area by a step sized from how far past the edge the pointer is, then sends the text
 * a made-up move at the same screen point so the selection reaches the lines now shown. Releasing
 * the button clears the selecting flag and stops the timer.
 */
#include "views/detail/DragSelectScroll.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>

namespace {

constexpr int tickMs = 16;
// Pixels a tick: a quarter of the distance past the edge, within these bounds.
constexpr int slowestStep = 1;
constexpr int fastestStep = 50;

} // namespace

DragSelectScroll::DragSelectScroll(QAbstractScrollArea *text)
    : QObject(text)
    , m_text(text)
{
    text->viewport()->installEventFilter(this);
}

bool DragSelectScroll::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a left press starts a selection; a press of any other button clears the flag, so
        // moves after it never scroll.
        m_selecting = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (m_selecting && (move->buttons() & Qt::LeftButton)) {
            // Kept in screen coordinates, because the tick maps it into two different viewports:
            // the area's and the text's.
            m_pointer = move->globalPosition().toPoint();
            m_modifiers = move->modifiers();
            follow();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_selecting = false;
        m_timer.stop();
        break;
    default:
        break;
    }
    // Events always pass on, so the text still makes its own selection from them.
    return QObject::eventFilter(watched, event);
}

// The scroll area whose viewport holds the text.
QAbstractScrollArea *DragSelectScroll::surroundingArea() const
{
    for (QWidget *widget = m_text->parentWidget(); widget; widget = widget->parentWidget()) {
        // Looks for a widget that is the viewport of its parent scroll area, walking up from the
        // text's parent; the text's own area is skipped as it does not scroll itself.
        auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
        if (area && area->viewport() == widget)
            return area;
    }
    return nullptr;
}

int DragSelectScroll::distancePast(const QAbstractScrollArea &area) const
{
    const int y = area.viewport()->mapFromGlobal(m_pointer).y();
    if (y < 0)
        return y;
    // A pointer at y equal to the viewport height gives 1, so the last visible row and anything
    // inside give 0.
    return qMax(0, y - area.viewport()->height() + 1);
}

void DragSelectScroll::follow()
{
    const QAbstractScrollArea *area = surroundingArea();
    if (area && distancePast(*area) != 0) {
        if (!m_timer.isActive())
            m_timer.start(tickMs, this);
    } else {
        m_timer.stop();
    }
}

void DragSelectScroll::timerEvent(QTimerEvent *event)
{
    // Timers not started here go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    QAbstractScrollArea *area = surroundingArea();
    const int distance = area ? distancePast(*area) : 0;
    if (distance == 0) {
        m_timer.stop();
        return;
    }
    // Example: 40 pixels past gives a step of 10; 2 pixels gives 0, raised to 1; 400 pixels gives
    // 100, capped at 50.
    const int step = qBound(slowestStep, qAbs(distance) / 4, fastestStep);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->value() + (distance < 0 ? -step : step));
    // The pointer has not moved, but the text under it has: the selection follows to there.
    QMouseEvent move(QEvent::MouseMove, m_text->viewport()->mapFromGlobal(m_pointer), m_pointer, Qt::NoButton,
                     Qt::LeftButton, m_modifiers);
    QCoreApplication::sendEvent(m_text->viewport(), &move);
}
