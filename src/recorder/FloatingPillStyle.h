#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

// The pill of the free layout: a row inset 20 on both sides in a capsule of exactly 260 by 46,
// filled and outlined in the state's colours, with an orange glow under it.
class FloatingPillStyle : public QWidget
{
    Q_OBJECT

public:
    FloatingPillStyle(const QColor &background, const QColor &border, int spacing, QWidget *parent = nullptr);

    // The row the content goes into.
    QHBoxLayout *row() const { return m_row; }
    QColor background() const { return m_background; }
    QColor border() const { return m_border; }

    static constexpr QSize pillSize{260, 46};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_border;
    QHBoxLayout *m_row;
};
