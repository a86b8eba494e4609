#pragma once

#include "model/PillPositionMode.h"

#include <QWidget>

class FloatingNotchRecorderView;
class FloatingRecorderPillView;
class RecorderModel;

// The panel's one view: the pill layout, or the notch layout when the recorder position is
// notch. A change of the setting builds the chosen layout afresh.
class FloatingRecorderSurfaceView : public QWidget
{
    Q_OBJECT

public:
    explicit FloatingRecorderSurfaceView(RecorderModel &model, QWidget *parent = nullptr);

    void apply();
    // Where the pill layout draws, with room for its shadows, in the surface's coordinates;
    // empty when it draws nothing.
    QRegion contentRegion();
    // The exact outline of what the layout draws (the pill's and the toast's capsules, the
    // notch bar's shape), without shadows.
    QRegion outlineRegion();
    // Shadows need a compositing manager; without one they would draw as black.
    void setShadowsShown(bool shown);

    PillPositionMode mode() const { return m_mode; }
    FloatingRecorderPillView *pillView() const { return m_pill; }
    FloatingNotchRecorderView *notchView() const { return m_notch; }

private:
    void rebuild();

    RecorderModel &m_model;
    PillPositionMode m_mode;
    FloatingRecorderPillView *m_pill = nullptr;
    FloatingNotchRecorderView *m_notch = nullptr;
    bool m_shadowsShown = true;
};
