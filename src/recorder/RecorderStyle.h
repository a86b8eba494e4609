#pragma once

#include <QColor>
#include <QFont>
#include <QStringView>

// The recorder draws fixed colours (it does not follow the light or dark appearance) and
// system fonts at point sizes; these helpers keep both written once.
namespace recorderstyle {

// A colour from six hex digits, at the given opacity.
QColor color(QStringView hex, qreal opacity = 1.0);
// The brand orange, "ff8c00".
QColor brandOrange(qreal opacity = 1.0);

enum class Design { standard, monospaced };
QFont font(qreal pixelSize, QFont::Weight weight, Design design = Design::standard);

// The font weights of the recorder's texts.
constexpr QFont::Weight medium = QFont::Medium;
constexpr QFont::Weight semibold = QFont::DemiBold;
constexpr QFont::Weight bold = QFont::Bold;
constexpr QFont::Weight heavy = QFont::ExtraBold;

} // namespace recorderstyle

class QLabel;
class QPainterPath;
class QRegion;
class QRectF;
class QWidget;

namespace recorderstyle {

// The widget's drawn shadow (its graphics effect) on or off.
void setShadowShown(QWidget *widget, bool shown);
// The pixels inside a shape, for cutting a window to it.
QRegion regionOf(const QPainterPath &shape);
// A capsule filling the rectangle: ends as round as its height.
QPainterPath capsule(const QRectF &rect);

// A one-line text label in a recorder font and colour.
QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, const QColor &color,
              QWidget *parent = nullptr, Design design = Design::standard);
void setTextColor(QLabel *label, const QColor &color);

} // namespace recorderstyle
