/*
 * Draws the onboarding badge and animates a change of look. springFrom stores the previous look in
 * m_from, and runSpring drives m_progress through OnboardingSpring over time. fillColor and
 * symbolColor blend from m_from towards the current colours by that progress, and paintEvent
 * crossfades the symbols when they differ. When the spring finishes, or animations are instant,
 * m_from is cleared and the badge draws only its own look.
 */
#include "views/onboarding/OnboardingBadge.h"

#include "app/Appearance.h"
#include "recorder/RecorderAnimation.h"
#include "views/common/SymbolIcon.h"
#include "views/onboarding/OnboardingSpring.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Beyond the end while the spring overshoots; each channel stays a colour.
QColor along(const QColor &from, const QColor &to, qreal share)
{
    // Linear blend per channel, with overshoot clamped: a = 0.5, b = 1.0 at share 1.1 gives 1.05,
    // drawn as 1.0.
    const auto channel = [share](float a, float b) {
        return std::clamp(a + (b - a) * float(share), 0.0F, 1.0F);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

OnboardingBadge::OnboardingBadge(const QString &symbol, int symbolPixelSize, ColorFunction fill,
                                 ColorFunction symbolColor, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolPixelSize(symbolPixelSize)
    , m_fill(std::move(fill))
    , m_symbolColor(std::move(symbolColor))
{
    setFixedSize(diameter, diameter);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QColor OnboardingBadge::fillColor() const
{
    return m_from ? along(m_from->fill(), m_fill(), m_progress) : m_fill();
}

QColor OnboardingBadge::symbolColor() const
{
    return m_from ? along(m_from->symbolColor(), m_symbolColor(), m_progress) : m_symbolColor();
}

void OnboardingBadge::springFrom(const OnboardingBadge &previous)
{
    // The colour functions are called now, so both looks are compared in the current appearance.
    const bool sameLook = previous.m_symbol == m_symbol && previous.m_fill() == m_fill() &&
        previous.m_symbolColor() == m_symbolColor();
    if (sameLook) {
        // Same look: the new badge takes over a spring still running at its current time instead
        // of restarting; if the old one had settled, there is nothing to do.
        if (previous.m_from && previous.m_spring) {
            m_from = previous.m_from;
            runSpring(previous.m_spring->currentTime());
        }
        return;
    }
    if (previous.m_from) {
        // Turned back half-way: from where it is now.
        const QColor fill = previous.fillColor();
        const QColor symbolColor = previous.symbolColor();
        m_from = Look{previous.m_symbol, [fill] { return fill; }, [symbolColor] { return symbolColor; }};
    } else {
        // The old functions are kept, so the starting colours also follow an appearance change
        // while the spring runs.
        m_from = Look{previous.m_symbol, previous.m_fill, previous.m_symbolColor};
    }
    runSpring(0);
}

void OnboardingBadge::runSpring(int startMs)
{
    const int settleMs = OnboardingSpring::settleMs(springResponse, springDamping);
    // Instant animation, or a carried-on spring already past its settling time, jumps straight to
    // the end.
    if (recorderanimation::instant() || startMs >= settleMs) {
        m_from.reset();
        m_progress = 1;
        update();
        return;
    }
    // The time runs linearly; the spring maps it to the share of the way.
    m_spring = new QVariantAnimation(this);
    m_spring->setStartValue(0);
    m_spring->setEndValue(settleMs);
    m_spring->setDuration(settleMs);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &ms) {
        // Milliseconds become seconds; the spring function turns the time into the share of the
        // way, which may pass 1.
        m_progress = OnboardingSpring::progress(ms.toInt() / 1000.0, springResponse, springDamping);
        update();
    });
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        m_from.reset();
        m_progress = 1;
        m_spring->deleteLater();
        update();
    });
    m_progress = 0;
    m_spring->start();
    // Set after start so a carried-on spring resumes part-way through.
    m_spring->setCurrentTime(startMs);
}

void OnboardingBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(QRectF(rect()));
    const int symbolSize = SymbolIcon::pixelSizeForFont(m_symbolPixelSize);
    if (m_from && m_from->symbol != m_symbol) {
        // The old symbol fades out as the new one fades in, both in the colour on its way.
        const qreal share = std::clamp(m_progress, 0.0, 1.0);
        // Clamped so overshoot keeps both opacities within [0, 1]; the current symbol is then
        // drawn at `share`.
        painter.setOpacity(1 - share);
        SymbolIcon::paint(painter, QRectF(rect()), m_from->symbol, symbolSize, symbolColor());
        painter.setOpacity(share);
    }
    // Full opacity, except during the crossfade above.
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, symbolSize, symbolColor());
}
