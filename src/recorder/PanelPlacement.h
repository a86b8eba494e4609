#pragma once

#include "model/PillPositionMode.h"
#include "platform/ScreenInfo.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <optional>

// A rectangle with the origin at its bottom-left corner and y growing upwards, as the
// recorder's placement rules are written.
struct FlippedRect
{
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;

    qreal minX() const { return x; }
    qreal maxX() const { return x + width; }
    qreal midX() const { return x + width / 2; }
    qreal minY() const { return y; }
    qreal maxY() const { return y + height; }
    bool operator==(const FlippedRect &) const = default;
};

// Converts between Qt's global coordinates (top-left origin, y down) and the flipped ones
// (origin at the bottom-left corner of the main screen, y up).
class FlippedCoordinates
{
public:
    // mainScreen: the main screen's frame in Qt coordinates.
    explicit FlippedCoordinates(const QRect &mainScreen);

    FlippedRect fromQt(const QRectF &rect) const;
    QRectF toQt(const FlippedRect &rect) const;
    // A window's top-left corner in Qt coordinates for its bottom-left origin, and back.
    QPointF topLeftFor(const QPointF &origin, const QSizeF &size) const;
    QPointF originFor(const QPointF &topLeft, const QSizeF &size) const;

private:
    qreal m_mainBottom;
};

namespace placement {

inline constexpr qreal panelWidth = 620;
inline constexpr qreal freePanelHeight = 136;
inline constexpr qreal notchPanelHeight = 76;
inline constexpr qreal freeBottomMargin = 34;
inline constexpr qreal notchTopMargin = 8;

QSizeF panelSize(PillPositionMode mode);

// Keeps a panel of `size` with its origin at `origin` wholly inside `frame`.
QPointF clampOrigin(const QPointF &origin, const QSizeF &size, const FlippedRect &frame);
// The free position: the saved origin clamped into the screen's frame, else centred on the
// visible frame, 34 above its bottom.
QPointF freeOrigin(const std::optional<QPointF> &saved, const QSizeF &size, const FlippedRect &frame,
                   const FlippedRect &visibleFrame);
// The notch position: centred, hanging from the top of the screen when it has a camera
// housing (a top inset), else 8 below the top of the visible frame; clamped into the frame.
QPointF notchOrigin(const QSizeF &size, const FlippedRect &frame, const FlippedRect &visibleFrame,
                    qreal topInset);
// A stored coordinate, when it is a finite number.
std::optional<qreal> storedCoordinate(const QVariant &value);
// The screen the panel goes to: the one under the pointer, else the panel's own, else the
// main one, else the first.
std::optional<ScreenDescription> targetScreen(const QList<ScreenDescription> &screens, const QPoint &cursor,
                                              const std::optional<ScreenDescription> &panelScreen,
                                              const std::optional<ScreenDescription> &mainScreen);

} // namespace placement
