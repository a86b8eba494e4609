#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// The wide orange capsule that ends every onboarding page. Its width is fixed: a long title is
// not given more room. It has no disabled look of its own; callers dim it when they disable it.
class OnboardingCTAButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int width = 280;
    static constexpr int height = 52;

    explicit OnboardingCTAButton(const QString &title, QWidget *parent = nullptr);

    // Draws the button at this opacity (1 = opaque).
    void setDrawOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_drawOpacity = 1.0;
    KeyboardFocusMark m_focusMark{this};
};
