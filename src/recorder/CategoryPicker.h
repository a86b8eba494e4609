#pragma once

#include "model/AnyCategory.h"
#include "model/CustomCategory.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

// The list of categories to move a saved note to: the six system categories, then, after a
// divider, the custom ones; the chosen one is ticked.
class CategoryPicker : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QColor accent;            // the ticked row's symbol, tick and tint
        QColor selectedNameColor; // the ticked row's name
    };
    static Look notchLook();
    static Look toastLook();

    CategoryPicker(const QList<CustomCategory> &customCategories, const AnyCategory &selected,
                   const Look &look, std::function<void(const AnyCategory &)> choose,
                   QWidget *parent = nullptr);

    // The categories of the rows, in order.
    static QList<AnyCategory> rows(const QList<CustomCategory> &customCategories);
    bool hasDivider() const { return m_hasDivider; }

private:
    bool m_hasDivider = false;
};
