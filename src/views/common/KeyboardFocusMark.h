#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

// The dotted frame a painted control wears while it has the focus, but only where the
// keyboard brought it there, as the platform's own buttons do: a click, a window that opens
// with the focus on the control or the application handing it on draws none. It follows the
// control's focus itself; the control has it paint last, over its content.
class KeyboardFocusMark : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal defaultCornerRadius = 4;

    // The brand orange, faded; a control filled with that orange passes one that shows on it.
    static QColor defaultColor();

    explicit KeyboardFocusMark(QWidget *control);

    // Whether the frame shows now: the control has the focus, and the keyboard brought it.
    bool shows() const;

    // Draws the frame just inside `bounds` while it is shown; a round control passes half its
    // side as the corner radius.
    void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius = defaultCornerRadius,
               const QColor &color = defaultColor()) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    bool m_fromKeyboard = false;
};
