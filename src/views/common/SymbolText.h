#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// A symbol followed by a one-line text, as painted buttons and badges show their content. Its
// size is made by the text's exact advance, so the text shows whole at that size.
struct SymbolText
{
    QString symbol;
    qreal symbolFontSize = 13; // the symbol is drawn a little larger than the capitals
    QFont font;
    int spacing = 6; // between the symbol and the text
    QString text;

    int symbolSide() const;
    QSize size() const;
    // Paints it from `left`, centred in the height of `box`, whose right edge ends the text:
    // a text wider than that is cut to fit and ended in an ellipsis where `elides`.
    void paint(QPainter &painter, const QRectF &box, qreal left, const QColor &color, bool elides) const;
};
