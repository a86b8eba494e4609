/*
 * Measures and paints a symbol followed by one line of text: the symbol square, then `spacing`,
 * then the text. size() and paint() both take the symbol's side from symbolSide() and add the gap
 * only when both parts are present, so the painted content matches the measured size.
 */
#include "views/common/SymbolText.h"

#include "views/common/SymbolIcon.h"
#include "views/common/WholeTextWidth.h"

#include <QFontMetrics>
#include <QPainter>

int SymbolText::symbolSide() const
{
    // An empty symbol takes no room, so text-only content starts at `left`.
    return symbol.isEmpty() ? 0 : SymbolIcon::pixelSizeForFont(symbolFontSize);
}

QSize SymbolText::size() const
{
    const int textWidth = text.isEmpty() ? 0 : wholeTextWidth(font, text);
    // With the symbol of side s, spacing 6 and a text 30 pixels wide, the width is s + 6 + 30;
    // without text it is just s.
    const int gap = !text.isEmpty() && !symbol.isEmpty() ? spacing : 0;
    return QSize(symbolSide() + gap + textWidth, qMax(symbolSide(), QFontMetrics(font).height()));
}

void SymbolText::paint(QPainter &painter, const QRectF &box, qreal left, const QColor &color,
                       bool elides) const
{
    qreal x = left;
    if (!symbol.isEmpty()) {
        const int side = symbolSide();
        // Centred vertically on the box; dividing by 2.0 keeps a half pixel for odd sides.
        SymbolIcon::paint(painter, QRectF(x, box.center().y() - side / 2.0, side, side), symbol, side, color);
        x += side + (text.isEmpty() ? 0 : spacing);
    }
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(color);
    // The text's room runs from after the symbol to the box's right edge, which is the width
    // eliding cuts to.
    const QRectF room(x, box.top(), box.right() - x, box.height());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     elides ? elidedToWidth(font, text, room.width()) : text);
}
