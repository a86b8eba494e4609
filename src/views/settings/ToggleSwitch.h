#pragma once

#include "views/common/ColorPair.h"
#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// An on/off switch: a capsule track, tinted when on, with a round knob at the on or off end.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    explicit ToggleSwitch(QWidget *parent = nullptr);

    void setTint(const ColorPair &tint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_tint;
    KeyboardFocusMark m_focusMark{this};
};
