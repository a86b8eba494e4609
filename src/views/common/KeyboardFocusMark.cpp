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

void KeyboardFocusMark::focusIn(const QFocusEvent &event)
{
    switch (event.reason()) {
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
}

bool KeyboardFocusMark::isShown(const QWidget &control) const
{
    return control.hasFocus() && m_fromKeyboard;
}

void KeyboardFocusMark::paint(QPainter &painter, const QWidget &control, const QRectF &bounds,
                              qreal cornerRadius, const QColor &color) const
{
    if (!isShown(control))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.restore();
}
