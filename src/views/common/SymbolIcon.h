#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Draws the symbols the layouts name ("mic.fill", "trash") with the desktop's icon theme: each
// symbol name maps to a freedesktop icon (Adwaita's symbolic set), tinted in the given colour.
// A symbol without an entry, or whose icon the theme lacks, is drawn by our own painter
// (a few shapes are drawn outright, the rest as a neutral dot) so a view never shows a hole.
namespace SymbolIcon {

// The freedesktop icon name for a symbol name, or empty when the table has none.
QString themeIconName(const QString &symbolName);
// Whether the symbol is drawn by our own painter (no theme icon for it).
bool isDrawn(const QString &symbolName);

// The edge of the square a symbol takes beside text of the given pixel size.
int pixelSizeForFont(qreal fontPixelSize);

// The symbol as a tinted square pixmap of `pixelSize` device-independent pixels, at the
// colour's opacity.
QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio = 1.0);
// Paints the symbol centred in `rect`.
void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, int pixelSize,
           const QColor &color);

} // namespace SymbolIcon
