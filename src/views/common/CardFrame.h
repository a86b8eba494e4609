#pragma once

#include "views/common/ColorPair.h"

#include <QWidget>

// A rounded rectangle filled with one colour pair and outlined with another, behind whatever
// layout its owner gives it: the card look of the panels, sheets and banners.
class CardFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CardFrame(QWidget *parent = nullptr);

    void setFill(const ColorPair &color, qreal opacity = 1.0);
    // An invalid pair draws no outline.
    void setOutline(const ColorPair &color, qreal opacity = 1.0, qreal width = 1.0);
    void setCornerRadius(qreal radius);
    // A capsule: the corner radius is half the height.
    void setCapsule(bool capsule);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_fill;
    qreal m_fillOpacity = 1.0;
    ColorPair m_outline;
    qreal m_outlineOpacity = 1.0;
    qreal m_outlineWidth = 1.0;
    qreal m_cornerRadius = 0;
    bool m_capsule = false;
};
