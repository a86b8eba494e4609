/*
 * A widget that shows one symbol, sized once from the font size at construction; the setters store
 * the new value and schedule a repaint.
 */
#include "views/common/SymbolView.h"

#include "views/common/SymbolIcon.h"

#include <QPainter>

SymbolView::SymbolView(const QString &symbolName, qreal fontPixelSize, const ColorPair &color, int frameWidth,
                       QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbolName)
    , m_side(SymbolIcon::pixelSizeForFont(fontPixelSize))
    , m_color(color)
{
    // Height is the symbol's side; width grows to `frameWidth` when that is larger, with the
    // symbol centred in it.
    setFixedSize(qMax(frameWidth, m_side), m_side);
}

void SymbolView::setSymbol(const QString &symbolName)
{
    m_symbol = symbolName;
    update();
}

void SymbolView::setColor(const ColorPair &color, qreal opacity)
{
    m_color = color;
    m_opacity = opacity;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is taken from the pair with the stored opacity on every paint.
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, m_side, m_color.color(m_opacity));
}
