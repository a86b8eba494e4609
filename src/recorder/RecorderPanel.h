#pragma once

#include "model/PillPositionMode.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class FloatingRecorderSurfaceView;
class FloatingWindowDesktop;
class RecorderModel;

// The recorder's window: frameless, transparent, on every workspace and above every other
// window (full-screen ones too, which window managers keep above anything they manage, so the
// panel stays outside the window manager and is placed and raised by our own code), and never
// taking the keyboard focus from the application the user dictates into. In free mode the user
// drags it by its background; the controller does the moving. Without a compositing manager
// the window is cut to the outline of what it draws, since clear pixels would show black.
class RecorderPanel : public QWidget
{
    Q_OBJECT

public:
    // desktop may be null: no workspace hints, drawn as if composited.
    RecorderPanel(RecorderModel &model, FloatingWindowDesktop *desktop);

    FloatingRecorderSurfaceView *surface() const { return m_surface; }

    // Dragging for a mode: free can be dragged, notch is fixed.
    void configure(PillPositionMode mode);
    bool movable() const { return m_movable; }
    bool bypassesWindowManager() const;
    // Brings the surface up to the model and cuts the window to what it draws, so clicks
    // beside it reach the windows below, as they would through a transparent window.
    void refresh();
    // Shows the panel on every workspace, above the other windows, without activating it.
    void present();
    bool composited() const;

Q_SIGNALS:
    // A drag wants the window's top-left corner at this global point.
    void dragged(const QPoint &topLeft);
    // The window now stands elsewhere, whoever moved it.
    void moved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    FloatingRecorderSurfaceView *m_surface;
    FloatingWindowDesktop *m_desktop;
    bool m_movable = false;
    std::optional<QPoint> m_dragOffset;
};
