#include "views/common/TabOrder.h"

#include <QWidget>

#include <algorithm>

namespace {

bool isStop(const QWidget *widget)
{
    return widget->focusPolicy() & Qt::TabFocus;
}

bool isIn(const QList<QWidget *> &built, const QWidget *widget)
{
    return std::any_of(built.cbegin(), built.cend(), [widget](const QWidget *root) {
        return root == widget || root->isAncestorOf(widget);
    });
}

// The stops in `built`, in the order Tab reaches them now.
QList<QWidget *> stopsIn(const QList<QWidget *> &built)
{
    QList<QWidget *> stops;
    if (built.isEmpty())
        return stops;
    QWidget *window = built.first()->window();
    for (QWidget *widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (isStop(widget) && isIn(built, widget))
            stops.append(widget);
    }
    return stops;
}

QWidget *chain(QWidget *previous, const QList<QWidget *> &stops)
{
    for (QWidget *stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    return previous;
}

} // namespace

QWidget *TabOrder::placeAfter(QWidget *previous, const QList<QWidget *> &built)
{
    return chain(previous, stopsIn(built));
}

void TabOrder::placeBefore(const QList<QWidget *> &built, QWidget *next)
{
    // Qt places a control only after another one that Tab stops at. Tab goes round the window,
    // so with none before `next` the last one of the window is the one before it.
    QWidget *previous = next->previousInFocusChain();
    while (previous != next && (!isStop(previous) || isIn(built, previous)))
        previous = previous->previousInFocusChain();
    if (previous != next)
        chain(previous, stopsIn(built));
}
