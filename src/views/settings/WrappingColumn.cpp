#include "views/settings/WrappingColumn.h"

#include <QLabel>
#include <QLayout>

WrappingColumn::WrappingColumn(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingColumn::sizeHint() const
{
    int widest = 0;
    for (const QLabel *label : findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden())
            continue;
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(label->text()) + 1);
    }
    if (const QLayout *column = layout()) {
        const QMargins margins = column->contentsMargins();
        widest += margins.left() + margins.right();
    }
    return QSize(widest, heightForWidth(widest));
}
