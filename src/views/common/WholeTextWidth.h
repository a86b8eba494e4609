#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
#include <QWidget>

// The width a one-line text needs to be drawn whole. QFontMetrics rounds an advance to the
// nearest pixel, which may be a fraction short of the text: an elided line given that width
// loses its last glyph, and a clipped one a sliver of it.
inline int wholeTextWidth(const QFont &font, const QString &text)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}

// The text as a line `width` pixels wide shows it: whole where its exact advance fits, which is
// where wholeTextWidth says it fits, else cut to fit and ended in an ellipsis. Views that choose
// a text's form, or their own width, by wholeTextWidth draw it through this, so no text is
// measured by one rule and cut by another.
inline QString elidedToWidth(const QFont &font, const QString &text, qreal width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Qt measures the start it keeps and the ellipsis apart; kerned together they can come
    // out a fraction wider than the width, and the line's last glyph would be clipped.
    QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    for (qreal room = width - 1; room > 0 && metrics.horizontalAdvance(elided) > width; room -= 1)
        elided = metrics.elidedText(text, Qt::ElideRight, room);
    return elided;
}

// The width at which a wrapping layout keeps a line's text on one line. Besides the advance,
// such a layout makes room for a last glyph that reaches past its advance ("r", a tracked
// capital "L"), and at a pixel less it moves the last word to a second line.
inline int unwrappedTextWidth(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(QWIDGETSIZE_MAX);
    layout.endLayout();
    const qreal natural = line.isValid() ? line.naturalTextWidth() : 0;
    return qMax(wholeTextWidth(font, text), qCeil(natural));
}
