#pragma once

#include "views/common/ColorPair.h"

#include <QWidget>

// A one-pixel line in a colour pair across the width (or, vertical, the height) of its place.
class DividerLine : public QWidget
{
    Q_OBJECT

public:
    explicit DividerLine(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    DividerLine(const ColorPair &color, qreal opacity, QWidget *parent = nullptr);

    void setColor(const ColorPair &color, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_color;
    qreal m_opacity = 1.0;
};
