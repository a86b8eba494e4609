#pragma once

#include "views/common/ColorPair.h"

#include <QWidget>

// One symbol as a widget: the symbol at a font size, in a colour pair, centred in a frame at
// least as wide as `frameWidth` (the layouts' "in a frame 20 points wide").
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString &symbolName, qreal fontPixelSize, const ColorPair &color, int frameWidth = 0,
               QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName);
    void setColor(const ColorPair &color, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_side;
    ColorPair m_color;
    qreal m_opacity = 1.0;
};
