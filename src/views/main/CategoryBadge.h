#pragma once

#include "model/AnyCategory.h"

#include <QWidget>

class QPainter;

// The small tinted label of a category: its symbol and name in the category's colour on that
// colour at 13 % opacity. The colour is the category's own, the same in both appearances.
class CategoryBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryBadge(const AnyCategory &category, QWidget *parent = nullptr);

    void setCategory(const AnyCategory &category);
    AnyCategory category() const { return m_category; }

    // The badge's size, and the badge painted with its top-left corner at `topLeft`, for
    // rows that paint themselves. A row with less room than the badge's size gives it the
    // room it has, down to its symbol and an ellipsis: the name then ends in an ellipsis
    // rather than run over what stands beside the badge.
    static QSize sizeFor(const AnyCategory &category);
    // The width the badge takes where a row gives it `room`.
    static qreal widthWithin(const AnyCategory &category, qreal room);
    static void paint(QPainter &painter, const QPointF &topLeft, const AnyCategory &category,
                      qreal maximumWidth = QWIDGETSIZE_MAX);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AnyCategory m_category;
};
