#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

// A popover of the recorder: a rounded popup next to the control that opened it. It closes
// on a click outside it or on Escape, and reports every closing, whoever closed it.
class RecorderPopover : public QWidget
{
    Q_OBJECT

public:
    // Where the popover sits relative to its control: above it (the arrow on its bottom edge)
    // or below it (the arrow on its top edge).
    enum class ArrowEdge { bottom, top };

    RecorderPopover(QWidget *content, const QColor &background, QWidget *parent = nullptr);

    // Opens on the preferred side of the anchor; where that side has no room for it, on the
    // other side. It never covers its anchor, nor `keepClear` (in screen coordinates) when
    // given: what sits around the control and stays readable (the toast and the pill above it).
    void openFor(QWidget *anchor, ArrowEdge edge, const QRect &keepClear = QRect());
    // The top edge for a popover of that height beside the anchor, within the area.
    static int topFor(const QRect &anchor, int height, ArrowEdge preferred, const QRect &area);
    QWidget *content() const { return m_content; }

    static QPainterPath roundedOutline(const QRectF &rect);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_content;
    QColor m_background;
};
