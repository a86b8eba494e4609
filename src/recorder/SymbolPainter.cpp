/*
 * Draws a named symbol in the first of three ways that applies. A name in the glyph table is
 * stroked by its painter function. A name with a theme icon is drawn as a SymbolIcon pixmap.
 * Anything else, or a null pixmap, gets a filled dot. Each way draws into a square 1.1 times the
 * point size, centred in the box, between save and restore, so the caller's pen, brush and
 * transform are unchanged afterwards.
 */
#include "recorder/SymbolPainter.h"

#include "views/common/SymbolIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace symbolpainter {
namespace {

// A glyph drawn in a unit square (0..1 both ways) with the given pen.
using Glyph = std::function<void(QPainter &)>;

// Glyph coordinates are in the unit square; paint scales the painter so they land in the glyph's
// pixel square.
void drawXmark(QPainter &p)
{
    p.drawLine(QPointF(0.2, 0.2), QPointF(0.8, 0.8));
    p.drawLine(QPointF(0.8, 0.2), QPointF(0.2, 0.8));
}

void drawCheckmark(QPainter &p)
{
    QPainterPath path;
    path.moveTo(0.12, 0.55);
    path.lineTo(0.4, 0.82);
    path.lineTo(0.9, 0.2);
    p.drawPath(path);
}

void drawChevronDown(QPainter &p)
{
    QPainterPath path;
    path.moveTo(0.1, 0.32);
    path.lineTo(0.5, 0.7);
    path.lineTo(0.9, 0.32);
    p.drawPath(path);
}

void drawArrowUpRight(QPainter &p)
{
    p.drawLine(QPointF(0.2, 0.8), QPointF(0.8, 0.2));
    QPainterPath head;
    head.moveTo(0.35, 0.2);
    head.lineTo(0.8, 0.2);
    head.lineTo(0.8, 0.65);
    p.drawPath(head);
}

void drawCrop(QPainter &p)
{
    QPainterPath path;
    path.moveTo(0.28, 0.05);
    path.lineTo(0.28, 0.72);
    path.lineTo(0.95, 0.72);
    path.moveTo(0.05, 0.28);
    path.lineTo(0.72, 0.28);
    path.lineTo(0.72, 0.95);
    p.drawPath(path);
}

// Built once on first use; names not listed fall through to the theme icon lookup.
const QHash<QString, Glyph> &drawnGlyphs()
{
    static const QHash<QString, Glyph> glyphs{
        {QStringLiteral("xmark"), drawXmark},
        {QStringLiteral("checkmark"), drawCheckmark},
        {QStringLiteral("chevron.down"), drawChevronDown},
        {QStringLiteral("arrow.up.right"), drawArrowUpRight},
        {QStringLiteral("crop"), drawCrop},
    };
    return glyphs;
}

// The stroke width of a drawn glyph for a font size and weight, in glyph units.
qreal strokeWidth(qreal pointSize, QFont::Weight weight)
{
    // Weight maps linearly onto a factor from 0.06 at Normal to 0.14 at Black. For Bold, 0.06 +
    // 0.08 × 300 / 500 = 0.108, so a 12-point symbol gets a stroke of about 1.3. Lighter weights
    // are held at 0.05, and the result is never below 1.
    const qreal weightFactor =
        0.06 + 0.08 * qreal(int(weight) - int(QFont::Normal)) / qreal(int(QFont::Black) - int(QFont::Normal));
    return qMax(1.0, pointSize * qMax(0.05, weightFactor));
}

// A dot 45% of the square's side, centred in it.
void paintFallback(QPainter &painter, const QRectF &square, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal d = square.width() * 0.45;
    painter.drawEllipse(QRectF(square.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
}

} // namespace

QString themeIconName(const QString &symbol)
{
    // One table of symbols for the whole application, so a category looks the same everywhere.
    return SymbolIcon::themeIconName(symbol);
}

void paint(QPainter &painter, const QString &symbol, const QRectF &box, qreal pointSize, QFont::Weight weight,
           const QColor &color)
{
    // A system image at font size s is about s points tall.
    const qreal side = pointSize * 1.1;
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For 12 points the square's side is 13.2 and the glyph side is 11.22. The painter moves to
    // the glyph square's corner and scales by 11.22, so the unit path fills that square. The pen
    // width is divided by the same scale so it stays strokeWidth wide on screen.
    if (const auto glyph = drawnGlyphs().constFind(symbol); glyph != drawnGlyphs().cend()) {
        const qreal glyphSide = side * 0.85;
        painter.translate(square.center() - QPointF(glyphSide / 2, glyphSide / 2));
        painter.scale(glyphSide, glyphSide);
        QPen pen(color, strokeWidth(pointSize, weight) / glyphSide, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        (*glyph)(painter);
    } else if (const QString iconName = themeIconName(symbol); !iconName.isEmpty()) {
        // The icon is requested at the square's side rounded, at least 1 pixel, and at the
        // device's pixel ratio, or 1 without a device, so it stays sharp on dense screens.
        const int pixels = qMax(1, qRound(side));
        const QPixmap pixmap = SymbolIcon::pixmap(
            symbol, pixels, color, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        if (pixmap.isNull())
            paintFallback(painter, square, color);
        else
            painter.drawPixmap(
                QRectF(square.center() - QPointF(pixels / 2.0, pixels / 2.0), QSizeF(pixels, pixels)), pixmap,
                QRectF(pixmap.rect()));
    } else {
        paintFallback(painter, square, color);
    }
    painter.restore();
}

} // namespace symbolpainter
