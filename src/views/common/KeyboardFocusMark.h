#pragma once

#include <QColor>
#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

// The dotted frame a painted control wears while it has the focus, but only where the
// keyboard brought it there, as the platform's own buttons do: a click, a window that opens
// with the focus on the control or the application handing it on draws none. The control
// tells it each focus-in and has it paint last, over its content.
class KeyboardFocusMark
{
public:
    static constexpr qreal defaultCornerRadius = 4;

    // The brand orange, faded; a control filled with that orange passes one that shows on it.
    static QColor defaultColor();

    void focusIn(const QFocusEvent &event);
    // Draws the frame just inside `bounds` while it is shown.
    void paint(QPainter &painter, const QWidget &control, const QRectF &bounds,
               qreal cornerRadius = defaultCornerRadius, const QColor &color = defaultColor()) const;

private:
    bool isShown(const QWidget &control) const;

    bool m_fromKeyboard = false;
};
