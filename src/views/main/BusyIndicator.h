#pragma once

#include "views/common/ColorPair.h"

#include <QWidget>

// A small spinning arc: the indeterminate progress indicator of the sidebar's model status.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(const ColorPair &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ColorPair m_color;
    int m_angle = 0;
    int m_timer = 0;
};
