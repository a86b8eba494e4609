#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class PaintedButton;
class QMenu;

// A toolbar row that keeps the items that fit, from its start, and offers the rest in the menu
// of a "»" button at its end, as a desktop toolbar does: a narrow window never squeezes a tile
// under its neighbour or cuts a label. A note at the row's end (a count) shows whole where
// there is room for it beside every item, else not at all.
class OverflowRow : public QWidget
{
    Q_OBJECT

public:
    explicit OverflowRow(QWidget *parent = nullptr);

    // The "»" button, in the look of the row's tiles; a click opens the menu of what is left out.
    void setOverflowButton(PaintedButton *button);

    void setSpacing(int spacing);
    // An item; while it is left out, `offer` adds its entries to the "»" menu. A divider has
    // none: between left-out items it becomes the menu's divider.
    void addItem(QWidget *item, std::function<void(QMenu &)> offer = {});
    // The note at the row's end, after a flexible space.
    void setEndNote(QWidget *note);

    PaintedButton *overflowButton() const { return m_overflow; }
    // The items left out, in order, and the menu that offers them.
    QList<QWidget *> leftOutItems() const;
    void fillOverflowMenu(QMenu &menu) const;

    // Places the items again; for a change the row is not told of (the note's new text while
    // it is left out).
    void arrange();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Item
    {
        QWidget *widget = nullptr;
        std::function<void(QMenu &)> offer;
        bool shown = true;
    };

    int itemsWidth(qsizetype count) const;

    QList<Item> m_items;
    QWidget *m_endNote = nullptr;
    PaintedButton *m_overflow = nullptr;
    int m_spacing = 4;
    bool m_arranging = false;
};
