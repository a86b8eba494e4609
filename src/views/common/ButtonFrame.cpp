/*
 * A clickable button with a pointing-hand cursor whose size follows the layout placed in it and
 * whose only painting is the keyboard focus mark drawn round its whole rectangle.
 */
#include "views/common/ButtonFrame.h"

#include <QLayout>
#include <QPainter>

ButtonFrame::ButtonFrame(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ButtonFrame::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize ButtonFrame::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

// The widgets inside draw the label; the focus mark runs round them.
void ButtonFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_focusMark.paint(painter, QRectF(rect()));
}
