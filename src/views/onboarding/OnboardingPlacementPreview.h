#pragma once

#include "model/PillPositionMode.h"

#include <QWidget>

// A drawn screen with the recorder at the chosen place; the recorder glides when the place
// changes.
class OnboardingPlacementPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 360;
    static constexpr int height = 210;

    OnboardingPlacementPreview(PillPositionMode mode, bool hasCameraHousing, QWidget *parent = nullptr);

    void setMode(PillPositionMode mode);
    // Where the recorder rests for a mode, in this widget's coordinates.
    QRect recorderFrame(PillPositionMode mode) const;
    QWidget *recorder() const { return m_recorder; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillPositionMode m_mode;
    bool m_hasCameraHousing;
    QWidget *m_recorder = nullptr;
};
