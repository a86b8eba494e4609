#pragma once

#include <QList>

class QWidget;

// Qt gives a control built into a window that is already there the last place in the window's
// Tab order, wherever it shows; a view that builds rows anew puts their controls back where
// they show with these. Each takes the controls Tab stops at in `built` and under it, in the
// order they have among themselves.
namespace TabOrder {

// Right after `previous`; returns the last control placed (`previous` when there was none),
// for what comes next.
QWidget *placeAfter(QWidget *previous, const QList<QWidget *> &built);
// Right before `next`.
void placeBefore(const QList<QWidget *> &built, QWidget *next);

} // namespace TabOrder
