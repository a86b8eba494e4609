#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QtMath>

// The width a one-line text needs to be drawn without an ellipsis. QFontMetrics rounds an
// advance to the nearest pixel, which may be a fraction short of the text, and an elided
// line given that width loses its last glyph.
inline int wholeTextWidth(const QFont &font, const QString &text)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}
