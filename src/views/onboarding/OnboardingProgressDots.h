#pragma once

#include <QWidget>

// Six capsules for the pages between the welcome and the finish page; the current page's is
// wide and orange.
class OnboardingProgressDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dotCount = 6;

    explicit OnboardingProgressDots(QWidget *parent = nullptr);

    void setStep(int step);
    int step() const { return m_step; }
    // The capsule of page i (1 to 6) as drawn now.
    QRectF dotRect(int page) const;
    bool isActive(int page) const { return page == m_step; }
    // Its colour as drawn now: accent for the current page, blended while the step changes.
    QColor dotColor(int page) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = 0;
    qreal m_progress = 1; // 0..1 from the previous step to this one
    int m_previousStep = 0;
};
