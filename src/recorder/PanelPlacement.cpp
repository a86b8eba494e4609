/*
 * Placement arithmetic for the recorder panel in a y-up system whose origin is the bottom-left of
 * the main screen. FlippedCoordinates converts rectangles and window corners between that system
 * and Qt's y-down global coordinates. The placement functions work only in the flipped system.
 * They give the panel's size per mode, a free or notch origin clamped into a screen frame, a
 * stored coordinate when it is usable, and the screen to use.
 */
#include "recorder/PanelPlacement.h"

#include <cmath>

FlippedCoordinates::FlippedCoordinates(const QRect &mainScreen)
    : m_mainBottom(mainScreen.y() + mainScreen.height())
{
}

FlippedRect FlippedCoordinates::fromQt(const QRectF &rect) const
{
    // With the main bottom at 1080, a Qt rectangle at y 100 and height 50 gets a flipped y of 1080
    // - 100 - 50 = 930.
    return {rect.x(), m_mainBottom - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF FlippedCoordinates::toQt(const FlippedRect &rect) const
{
    return {rect.x, m_mainBottom - rect.y - rect.height, rect.width, rect.height};
}

QPointF FlippedCoordinates::topLeftFor(const QPointF &origin, const QSizeF &size) const
{
    // The same formula serves both directions, because the flip undoes itself.
    return {origin.x(), m_mainBottom - origin.y() - size.height()};
}

QPointF FlippedCoordinates::originFor(const QPointF &topLeft, const QSizeF &size) const
{
    return {topLeft.x(), m_mainBottom - topLeft.y() - size.height()};
}

namespace placement {

QSizeF panelSize(PillPositionMode mode)
{
    return {panelWidth, mode == PillPositionMode::notch ? notchPanelHeight : freePanelHeight};
}

QPointF clampOrigin(const QPointF &origin, const QSizeF &size, const FlippedRect &frame)
{
    // When the panel is larger than the frame, the lower bound wins and the panel sits on the
    // frame's left or bottom edge.
    return {qMax(frame.minX(), qMin(frame.maxX() - size.width(), origin.x())),
            qMax(frame.minY(), qMin(frame.maxY() - size.height(), origin.y()))};
}

QPointF freeOrigin(const std::optional<QPointF> &saved, const QSizeF &size, const FlippedRect &frame,
                   const FlippedRect &visibleFrame)
{
    if (saved)
        return clampOrigin(*saved, size, frame);
    // Without a saved origin, a visible frame at x 0 with width 1440 puts the 620-wide panel at x
    // 410, 34 above the visible bottom.
    return {visibleFrame.midX() - size.width() * 0.5, visibleFrame.minY() + freeBottomMargin};
}

QPointF notchOrigin(const QSizeF &size, const FlippedRect &frame, const FlippedRect &visibleFrame,
                    qreal topInset)
{
    // A positive inset hangs the panel from the top of the full frame; otherwise it sits 8 below
    // the top of the visible frame.
    const qreal top = topInset > 0 ? frame.maxY() : visibleFrame.maxY() - notchTopMargin;
    return clampOrigin({frame.midX() - size.width() * 0.5, top - size.height()}, size, frame);
}

std::optional<qreal> storedCoordinate(const QVariant &value)
{
    // Only numeric variant types count; a string gives no coordinate, even one that would convert
    // to a number.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // A NaN or an infinity would put the panel nowhere; it counts as no position.
        const qreal number = value.toDouble();
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<ScreenDescription> targetScreen(const QList<ScreenDescription> &screens, const QPoint &cursor,
                                              const std::optional<ScreenDescription> &panelScreen,
                                              const std::optional<ScreenDescription> &mainScreen)
{
    // The first screen whose frame holds the cursor wins, so overlapping frames are settled by
    // list order.
    for (const ScreenDescription &screen : screens) {
        if (screen.frame.contains(cursor))
            return screen;
    }
    if (panelScreen)
        return panelScreen;
    if (mainScreen)
        return mainScreen;
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

} // namespace placement
