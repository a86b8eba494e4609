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
