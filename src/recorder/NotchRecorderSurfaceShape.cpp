/*
 * Builds the notch bar's outline from a rectangle, tracing the top edge, then down the right side
 * and around to the left with rounded bottom corners.
 */
#include "recorder/NotchRecorderSurfaceShape.h"

namespace notchsurface {

QPainterPath path(const QRectF &rect)
{
    const qreal minX = rect.left();
    const qreal maxX = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    QPainterPath result;
    result.moveTo(minX, top);
    result.lineTo(maxX, top);
    // Each curve starts 22 before the corner and ends 22 after it, so the rectangle needs a width
    // of at least 44 and a height of at least 22 for the straight edges to keep a non-negative
    // length.
    result.lineTo(maxX, bottom - cornerLength);
    result.quadTo(QPointF(maxX, bottom), QPointF(maxX - cornerLength, bottom));
    result.lineTo(minX + cornerLength, bottom);
    result.quadTo(QPointF(minX, bottom), QPointF(minX, bottom - cornerLength));
    result.lineTo(minX, top);
    result.closeSubpath();
    return result;
}

} // namespace notchsurface
