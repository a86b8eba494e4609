#pragma once

#include <QPainterPath>
#include <QRectF>

// The notch bar's outline: a straight top edge flush with the frame and two bottom corners,
// each a quadratic curve of 22 points whose control point is the corner itself.
namespace notchsurface {

inline constexpr qreal cornerLength = 22;

QPainterPath path(const QRectF &rect);

} // namespace notchsurface
