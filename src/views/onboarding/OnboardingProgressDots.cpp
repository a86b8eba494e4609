/*
 * Draws the row of onboarding capsules and animates each step change. setStep records the previous
 * step and drives m_progress from 0 to 1 along a spring over its settle time. dotRect and dotColor
 * both blend the previous and current step by m_progress, and paintEvent draws pages 1 to dotCount
 * with them. Appearance changes repaint the row, so its colours follow the theme.
 */
#include "views/onboarding/OnboardingProgressDots.h"

#include "app/Appearance.h"
#include "recorder/RecorderAnimation.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingSpring.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal dotHeight = 7;
constexpr qreal narrowWidth = 7;
constexpr qreal wideWidth = 20;
constexpr qreal spacing = 9;
constexpr double springResponse = 0.3;
constexpr double springDamping = 0.825;

QColor blend(const QColor &from, const QColor &to, qreal share)
{
    // The spring overshoots past 1, so the share is clamped to keep every colour channel in range.
    const qreal t = std::clamp(share, 0.0, 1.0);
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QColor inactiveColor()
{
    return OnboardingLook::ink(0.18, 0.2);
}
} // namespace

OnboardingProgressDots::OnboardingProgressDots(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize OnboardingProgressDots::sizeHint() const
{
    // Room for one wide dot and five narrow ones with their gaps: 20 + 5×7 + 5×9 = 100 by 7.
    return QSize(int(wideWidth + (dotCount - 1) * narrowWidth + (dotCount - 1) * spacing), int(dotHeight));
}

void OnboardingProgressDots::setStep(int step)
{
    // Setting the current step again starts no animation.
    if (step == m_step)
        return;
    m_previousStep = m_step;
    m_step = step;
    // Width and colour follow a damped spring: run the time linearly, the spring maps it.
    const int settleMs = OnboardingSpring::settleMs(springResponse, springDamping);
    recorderanimation::animate(
        this, "dots", 0.0, 1.0, settleMs, QEasingCurve::Linear, [this, settleMs](const QVariant &v) {
            // Linear time is turned back into elapsed seconds and mapped through the spring, so
            // m_progress, and the widths with it, can briefly pass 1.
            m_progress =
                OnboardingSpring::progress(v.toReal() * settleMs / 1000.0, springResponse, springDamping);
            update();
        });
}

QRectF OnboardingProgressDots::dotRect(int page) const
{
    auto widthOf = [this](int i) {
        const qreal now = i == m_step ? wideWidth : narrowWidth;
        const qreal before = i == m_previousStep ? wideWidth : narrowWidth;
        return before + (now - before) * m_progress;
    };
    // The row is centred in the widget, which has room for one wide dot: with none (the
    // finish page) it must not sit off centre.
    qreal row = (dotCount - 1) * spacing;
    for (int i = 1; i <= dotCount; ++i)
        row += widthOf(i);
    qreal x = (width() - row) / 2;
    for (int i = 1; i < page; ++i)
        x += widthOf(i) + spacing;
    return QRectF(x, 0, widthOf(page), dotHeight);
}

QColor OnboardingProgressDots::dotColor(int page) const
{
    const auto accentShare = [this](int i) {
        // A dot that is both the previous and the current one stays fully accent. Step 0 matches
        // no page from 1 to 6, so every dot fades to inactive.
        if (i == m_step && i == m_previousStep)
            return 1.0;
        if (i == m_step)
            return m_progress;
        if (i == m_previousStep)
            return 1.0 - m_progress;
        return 0.0;
    };
    return blend(inactiveColor(), OnboardingLook::accent(), accentShare(page));
}

void OnboardingProgressDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int page = 1; page <= dotCount; ++page) {
        painter.setBrush(dotColor(page));
        painter.drawRoundedRect(dotRect(page), dotHeight / 2, dotHeight / 2);
    }
}
