#pragma once

#include <QList>
#include <QWidget>

// Lays its child widgets out in adaptive columns: as many columns of at least `minimum`
// points as fit, each at most `maximum` wide, `spacing` apart, rows filled left to right.
class ChipGrid : public QWidget
{
    Q_OBJECT

public:
    ChipGrid(int minimum, int maximum, int spacing, QWidget *parent = nullptr);

    void setItems(const QList<QWidget *> &items);
    QList<QWidget *> items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnCount(int width) const;
    int columnWidth(int width) const;
    int rowHeight() const;
    void place();

    int m_minimum;
    int m_maximum;
    int m_spacing;
    QList<QWidget *> m_items;
};
