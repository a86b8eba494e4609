#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Draws a symbol named as the system images of the recorder are ("camera", "xmark", a
// category's symbol) at a font size and weight, centred in a box, in one colour: a few simple
// glyphs are drawn as strokes, the rest come from the freedesktop icon theme (Adwaita), and an
// unknown name gets a dot.
namespace symbolpainter {

void paint(QPainter &painter, const QString &symbol, const QRectF &box, qreal pointSize, QFont::Weight weight,
           const QColor &color);

// The freedesktop icon the symbol is drawn from; empty for drawn glyphs and unknown names.
QString themeIconName(const QString &symbol);

} // namespace symbolpainter
