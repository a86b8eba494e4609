/*
 * Shared helpers for the recorder's look: colours from hex digits at an opacity, fonts by pixel
 * size and weight, capsule outlines and the window regions cut from them, and plain-text labels.
 * label builds on font and setTextColor, and color underlies brandOrange.
 */
#include "recorder/RecorderStyle.h"

#include "app/Colors.h"

#include <QFontDatabase>

namespace recorderstyle {

QColor color(QStringView hex, qreal opacity)
{
    QColor result = colorFromHex(hex);
    // The given opacity replaces whatever alpha colorFromHex produced.
    result.setAlphaF(float(opacity));
    return result;
}

QColor brandOrange(qreal opacity)
{
    return color(u"ff8c00", opacity);
}

QFont font(qreal pixelSize, QFont::Weight weight, Design design)
{
    // Monospaced starts from the system fixed font; standard starts from a default QFont, the
    // application font.
    QFont result =
        design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Rounded to whole pixels and kept at least 1, since QFont takes only positive pixel sizes:
    // 12.4 gives 12, 0.3 gives 1.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weight);
    return result;
}

} // namespace recorderstyle

#include <QGraphicsEffect>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>

namespace recorderstyle {

void setShadowShown(QWidget *widget, bool shown)
{
    // A null widget, or one without a graphics effect, is left alone.
    if (QGraphicsEffect *effect = widget ? widget->graphicsEffect() : nullptr)
        effect->setEnabled(shown);
}

QRegion regionOf(const QPainterPath &shape)
{
    // The curve is flattened and rounded to whole pixels, so the region's edge can differ by a
    // pixel from the antialiased drawing.
    return QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    // Radius is half the shorter side: for 80 by 28 it is 14, so the short ends are half circles.
    const qreal radius = qMin(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, const QColor &color,
              QWidget *parent, Design design)
{
    auto *result = new QLabel(text, parent);
    result->setFont(font(pixelSize, weight, design));
    // Plain text shows markup-like text literally instead of as rich text.
    result->setTextFormat(Qt::PlainText);
    setTextColor(result, color);
    return result;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    // Only WindowText changes, the role QLabel draws its text with; other roles stay as inherited.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace recorderstyle
