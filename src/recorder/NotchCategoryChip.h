#pragma once

#include "model/AnyCategory.h"

#include <QAbstractButton>
#include <QColor>

// The capsule that shows a category's symbol with a small chevron and opens the category
// picker. It shows no text: the layout gives the category's name as its tooltip.
class NotchCategoryChip : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QSize size;
        qreal symbolSize;
        qreal chevronSize;
        QFont::Weight chevronWeight;
        qreal spacing;
        QColor color;
        qreal fillOpacity;
    };
    // The notch layout's chip: orange, 48 by 28.
    static Look notchLook();
    // The saved toast's chip: teal, 42 by 28.
    static Look toastLook();

    explicit NotchCategoryChip(const Look &look, QWidget *parent = nullptr);

    void setCategory(const AnyCategory &category);
    AnyCategory category() const { return m_category; }

    QSize sizeHint() const override { return m_look.size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    AnyCategory m_category;
};
