#pragma once

#include <QList>
#include <QWidget>

// The backdrop behind every onboarding page: a flat colour, a soft radial glow in the middle
// and a fixed field of faint stars that is the same in every launch.
class OnboardingBackground : public QWidget
{
    Q_OBJECT
public:
    struct Star
    {
        double x;        // fraction of the width, 0 <= x < 1
        double y;        // fraction of the height
        double diameter; // points
        double alpha;    // opacity in the dark look
    };

    static constexpr int starCount = 90;

    explicit OnboardingBackground(QWidget *parent = nullptr);

    // Made once per process from a fixed seed.
    static const QList<Star> &stars();
    // The opacity a star is drawn at in the given look.
    static double starOpacity(const Star &star, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
};
