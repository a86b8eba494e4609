#include "views/onboarding/OnboardingProgressDots.h"

#include "app/Appearance.h"
#include "recorder/RecorderAnimation.h"
#include "views/onboarding/OnboardingLook.h"

#include <QPainter>

namespace {
constexpr qreal dotHeight = 7;
constexpr qreal narrowWidth = 7;
constexpr qreal wideWidth = 20;
constexpr qreal spacing = 9;
constexpr int springMs = 300;
} // namespace

OnboardingProgressDots::OnboardingProgressDots(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize OnboardingProgressDots::sizeHint() const
{
    return QSize(int(wideWidth + (dotCount - 1) * narrowWidth + (dotCount - 1) * spacing), int(dotHeight));
}

void OnboardingProgressDots::setStep(int step)
{
    if (step == m_step)
        return;
    m_previousStep = m_step;
    m_step = step;
    recorderanimation::animate(this, "dots", 0.0, 1.0, springMs, QEasingCurve::OutCubic,
                               [this](const QVariant &v) {
                                   m_progress = v.toReal();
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
    qreal x = 0;
    for (int i = 1; i < page; ++i)
        x += widthOf(i) + spacing;
    return QRectF(x, 0, widthOf(page), dotHeight);
}

void OnboardingProgressDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int page = 1; page <= dotCount; ++page) {
        painter.setBrush(isActive(page) ? OnboardingLook::accent() : OnboardingLook::ink(0.18, 0.2));
        painter.drawRoundedRect(dotRect(page), dotHeight / 2, dotHeight / 2);
    }
}
