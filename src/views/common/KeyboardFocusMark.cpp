#include "views/common/KeyboardFocusMark.h"

#include "views/common/ViewColors.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace {
constexpr qreal markOpacity = 0.6;
constexpr qreal lineWidth = 1;
} // namespace

QColor KeyboardFocusMark::defaultColor()
{
    return ViewColors::brandOrange.color(markOpacity);
}

KeyboardFocusMark::KeyboardFocusMark(QWidget *control)
    : m_control(control)
{
    control->installEventFilter(this);
}

bool KeyboardFocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control || event->type() != QEvent::FocusIn)
        return false;
    switch (static_cast<QFocusEvent *>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_fromKeyboard = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The window or a popup gives back the focus it had: its mark comes back with it.
        break;
    default:
        // A window that opens with the focus here, or the application handing it on, is no
        // move of the user's keyboard, which the platform's own buttons mark alone.
        m_fromKeyboard = false;
        break;
    }
    return false;
}

void KeyboardFocusMark::paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius,
                              const QColor &color) const
{
    if (!m_control->hasFocus() || !m_fromKeyboard)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.restore();
}
