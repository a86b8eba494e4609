#pragma once

#include <QLayout>
#include <QList>

// Items side by side in columns of equal width, as many as fit: where an item would get less
// than its minimum width, the row breaks into half as many columns (four cards become two
// rows of two), down to one. Heights follow the width, so a scroll area above sizes its
// content for the columns that are shown.
class ColumnsLayout : public QLayout
{
public:
    explicit ColumnsLayout(int maximumColumns, QWidget *parent = nullptr);
    ~ColumnsLayout() override;

    // Whether the items of a row are stretched to the tallest one (else each keeps its own
    // height, at the row's top).
    void setEqualRowHeights(bool equal);
    int columnsFor(int width) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `area` (placing them when `place`), returns the height used.
    int arrange(const QRect &area, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_maximumColumns;
    bool m_equalRowHeights = true;
};
