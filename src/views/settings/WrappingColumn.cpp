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
        // Measured as the label lays a wrapping text out, which can take a pixel or two more
        // than the text's advance; one pixel short and its last word wraps.
        const QRect line = label->fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                             Qt::TextWordWrap, label->text());
        const QMargins margins = label->contentsMargins();
        widest = qMax(widest, line.width() + margins.left() + margins.right() + 2 * label->margin() + 1);
    }
    if (const QLayout *column = layout()) {
        const QMargins margins = column->contentsMargins();
        widest += margins.left() + margins.right();
    }
    return QSize(widest, heightForWidth(widest));
}
