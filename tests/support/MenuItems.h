#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// The items of a menu as a reader meets them: a divider as "-", a ticked item with "[x] "
// before its text.
inline QStringList menuItems(const QMenu &menu)
{
    QStringList items;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            items.append(QStringLiteral("-"));
        else
            items.append((action->isChecked() ? QStringLiteral("[x] ") : QString()) + action->text());
    }
    return items;
}
