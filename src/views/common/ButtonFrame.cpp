#include "views/common/ButtonFrame.h"

#include <QLayout>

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

void ButtonFrame::paintEvent(QPaintEvent *) { }
