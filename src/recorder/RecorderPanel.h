#pragma once

#include "model/PillPositionMode.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class FloatingRecorderSurfaceView;
class RecorderModel;

// The recorder's window: frameless, transparent, above other windows, and never taking the
// keyboard focus from the application the user dictates into. In free mode the user drags it
// by its background; the controller does the moving.
class RecorderPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RecorderPanel(RecorderModel &model);

    FloatingRecorderSurfaceView *surface() const { return m_surface; }

    // Window level and dragging for a mode: free floats above windows and can be dragged;
    // notch stays above panels and docks too (outside the window manager) and is fixed.
    void configure(PillPositionMode mode);
    bool movable() const { return m_movable; }
    bool bypassesWindowManager() const;
    // Brings the surface up to the model and lets clicks outside its drawing reach the
    // windows below, as they would through a transparent window.
    void refresh();

Q_SIGNALS:
    // A drag wants the window's top-left corner at this global point.
    void dragged(const QPoint &topLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FloatingRecorderSurfaceView *m_surface;
    bool m_movable = false;
    std::optional<QPoint> m_dragOffset;
};
