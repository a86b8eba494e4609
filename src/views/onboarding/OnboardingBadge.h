#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// A 100 × 100 circle with a symbol on it, at the top of most onboarding pages. The colours are
// functions so they follow a change of appearance.
class OnboardingBadge : public QWidget
{
    Q_OBJECT
public:
    using ColorFunction = std::function<QColor()>;
    static constexpr int diameter = 100;
    // The spring under which the badge changes its look: the time of one swing, in seconds,
    // and its damping fraction (below 1, so it overshoots a little).
    static constexpr double springResponse = 0.4;
    static constexpr double springDamping = 0.825;

    OnboardingBadge(const QString &symbol, int symbolPixelSize, ColorFunction fill, ColorFunction symbolColor,
                    QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    // The colours as drawn now: on the way from the previous look while the spring runs.
    QColor fillColor() const;
    QColor symbolColor() const;
    // Where the spring is from the previous look to this one: 1 once settled, a little above 1
    // while it overshoots.
    qreal springProgress() const { return m_progress; }

    // A page rebuilt for a new state (a permission granted, the model ready) makes a new badge:
    // when its look differs from the one it replaces, the fill, the colour and the symbol
    // change from the old look under the spring. A badge replacing one whose spring still runs
    // towards the same look carries that spring on.
    void springFrom(const OnboardingBadge &previous);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QString symbol;
        ColorFunction fill;
        ColorFunction symbolColor;
    };

    void runSpring(int startMs);

    QString m_symbol;
    int m_symbolPixelSize;
    ColorFunction m_fill;
    ColorFunction m_symbolColor;
    std::optional<Look> m_from; // while the spring runs
    qreal m_progress = 1;
    QPointer<QVariantAnimation> m_spring;
};
