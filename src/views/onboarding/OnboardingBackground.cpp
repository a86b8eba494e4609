/*
 * Paints the onboarding backdrop in three layers: a flat fill, a radial glow at the centre, and
 * stars. The stars come once from a linear congruential generator with a fixed seed, so every
 * launch draws the same field. They are stored as fractions of the size, so the field stretches
 * with the widget. Any appearance change triggers a repaint in the matching colours.
 */
#include "views/onboarding/OnboardingBackground.h"

#include "app/Appearance.h"
#include "app/Colors.h"

#include <QPainter>
#include <QRadialGradient>

#include <cstdint>

namespace {

constexpr std::uint64_t lcgMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t lcgIncrement = 1442695040888963407ULL;
constexpr std::uint64_t lcgSeed = 16045690981402826360ULL;
constexpr int drawShift = 33;
constexpr double drawScale = 1.0 / 2147483648.0; // 2^-31
constexpr double minDiameter = 0.8;
constexpr double diameterRange = 1.8;
constexpr double minAlpha = 0.08;
constexpr double alphaRange = 0.45;
constexpr double lightStarDimming = 0.6;
constexpr qreal glowInnerRadius = 40;
constexpr qreal glowOuterRadius = 320;

// A 64-bit linear congruential generator; unsigned arithmetic wraps modulo 2^64 as it must.
class StarRandom
{
public:
    double next()
    {
        m_state = m_state * lcgMultiplier + lcgIncrement;
        // The top 31 bits of the state, times 2^-31, give a value in [0, 1).
        return double(m_state >> drawShift) * drawScale;
    }

private:
    std::uint64_t m_state = lcgSeed;
};

QList<OnboardingBackground::Star> makeStars()
{
    StarRandom random;
    QList<OnboardingBackground::Star> stars;
    stars.reserve(OnboardingBackground::starCount);
    for (int i = 0; i < OnboardingBackground::starCount; ++i) {
        // Four draws per star in a fixed order; changing the order or the count moves every later
        // star.
        const double x = random.next();
        const double y = random.next();
        // Diameters fall in [0.8, 2.6) points and alphas in [0.08, 0.53).
        const double diameter = minDiameter + diameterRange * random.next();
        const double alpha = minAlpha + alphaRange * random.next();
        stars.append({x, y, diameter, alpha});
    }
    return stars;
}

} // namespace

OnboardingBackground::OnboardingBackground(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

const QList<OnboardingBackground::Star> &OnboardingBackground::stars()
{
    static const QList<Star> field = makeStars(); // thread-safe one-time initialisation
    return field;
}

double OnboardingBackground::starOpacity(const Star &star, bool dark)
{
    // The light look dims each star: an alpha of 0.5 is drawn at 0.3.
    return dark ? star.alpha : star.alpha * lightStarDimming;
}

void OnboardingBackground::paintEvent(QPaintEvent *)
{
    const bool dark = isDarkAppearance();
    QPainter painter(this);
    painter.fillRect(rect(), dark ? colorFromHex(u"06080f") : colorFromHex(u"f4f2ee"));

    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QRadialGradient glow(centre, glowOuterRadius);
    QColor glowColor = dark ? colorFromHex(u"0a1628") : colorFromHex(u"fff1df");
    QColor clear = glowColor;
    clear.setAlpha(0);
    glow.setColorAt(0, glowColor);
    // The glow is solid out to 40 / 320 = 0.125 of its radius, then fades to transparent at 320.
    glow.setColorAt(glowInnerRadius / glowOuterRadius, glowColor);
    glow.setColorAt(1, clear);
    painter.fillRect(rect(), glow);

    const QColor starColor = dark ? QColor(Qt::white) : colorFromHex(u"1f252c");
    painter.setPen(Qt::NoPen);
    painter.setBrush(starColor);
    for (const Star &star : stars()) {
        painter.setOpacity(starOpacity(star, dark));
        // Each star is centred on its fraction of the current width and height.
        painter.drawEllipse(QRectF(star.x * width() - star.diameter / 2,
                                   star.y * height() - star.diameter / 2, star.diameter, star.diameter));
    }
}
