#pragma once

#include <QLayout>
#include <QStackedLayout>
#include <QWidget>

#include <algorithm>

// Whether every layout under `root` has placed its widgets at the size its widget has now: a
// layout told of a change places them once its request comes round, a level a turn.
inline bool layoutsAtRest(const QWidget *root)
{
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets.append(child);
    return std::ranges::all_of(widgets, [](const QWidget *widget) {
        const QLayout *layout = widget->layout();
        // A stacked layout places its pages and keeps no place of its own.
        if (!widget->isVisible() || !layout || qobject_cast<const QStackedLayout *>(layout))
            return true;
        const bool entire = widget->testAttribute(Qt::WA_LayoutOnEntireRect);
        return layout->geometry() == (entire ? widget->rect() : widget->contentsRect());
    });
}
