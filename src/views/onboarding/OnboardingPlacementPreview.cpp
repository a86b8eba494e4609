/*
 * Draws a miniature screen and a mock recorder capsule at the place the chosen mode puts it. The
 * constructor fixes the widget's size and puts the recorder straight at its mode's frame. setMode
 * glides the recorder from where it is now to the new frame on an overshooting curve.
 * recorderFrame reads the recorder's fixed size, so the recorder must exist before any frame is
 * asked for. paintEvent paints only the backdrop, the optional camera housing and the placeholder
 * content. The recorder is a child widget that paints itself.
 */
#include "views/onboarding/OnboardingPlacementPreview.h"

#include "app/Appearance.h"
#include "app/Colors.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/VellicotLiveMark.h"
#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingLook.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal screenRadius = 24;
constexpr int housingWidth = 86;
constexpr int housingHeight = 24;
constexpr int housingTop = 8;
constexpr qreal housingRadius = 16;
constexpr int sketchInset = 18;
constexpr int recorderHeight = 42;
constexpr int recorderPadding = 14;
constexpr int recorderSpacing = 8;
// Notch mode puts the recorder 34 pixels from the top, just below the housing, which ends at 8 +
// 24 = 32.
constexpr int notchTop = 34;
constexpr int freeMargin = 28;
constexpr int glideMs = 340;
constexpr qreal markSize = 24;
constexpr float markLevel = 0.6f;

QColor mutedInk(qreal further = 1.0)
{
    // Scales both ink arguments by the same factor, so mutedInk(0.3) passes 0.12 and 0.084.
    return OnboardingLook::ink(0.4 * further, 0.28 * further);
}

// The recorder's capsule: dark fill, accent outline, the live mark and a fixed time.
class PreviewRecorder : public QWidget
{
public:
    explicit PreviewRecorder(QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(recorderPadding, 0, recorderPadding, 0);
        row->setSpacing(recorderSpacing);
        row->addWidget(new VellicotLiveMark(markSize, MarkState::recording, markLevel, this));
        auto *time = new QLabel(QStringLiteral("0:03"), this);
        time->setFont(ViewFont::monospaced(12, ViewFont::Weight::semibold));
        QPalette palette = time->palette();
        palette.setColor(QPalette::WindowText, colorFromHex(u"ffc940"));
        time->setPalette(palette);
        row->addWidget(time);
        setFixedHeight(recorderHeight);
        // The width is frozen at the layout's hint so that recorderFrame places a capsule whose
        // size never changes.
        setFixedWidth(sizeHint().width());
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, qRound(0.18 * 255)));
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 12);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(colorFromHex(u"1a1000"));
        painter.setPen(QPen(OnboardingLook::accent(0.45), 1));
        // A radius of half the height makes both ends fully round.
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    }
};

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}
} // namespace

OnboardingPlacementPreview::OnboardingPlacementPreview(PillPositionMode mode, bool hasCameraHousing,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_hasCameraHousing(hasCameraHousing)
{
    setFixedSize(width, height);
    m_recorder = new PreviewRecorder(this);
    // Placed at once with no animation; only later mode changes glide.
    m_recorder->move(recorderFrame(mode).topLeft());
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QRect OnboardingPlacementPreview::recorderFrame(PillPositionMode mode) const
{
    const QSize size = m_recorder->size();
    if (mode == PillPositionMode::notch)
        return QRect(QPoint((width - size.width()) / 2, notchTop), size);
    // Free mode uses the bottom-right corner. With the 360×210 widget and a recorder of width w,
    // the left edge is 332 − w and the top is 210 − 28 − 42 = 140.
    return QRect(QPoint(width - freeMargin - size.width(), height - freeMargin - size.height()), size);
}

void OnboardingPlacementPreview::setMode(PillPositionMode mode)
{
    // An unchanged mode starts no glide.
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The glide starts from the recorder's current position, so a change made mid-glide carries on
    // from there instead of jumping.
    recorderanimation::animate(this, "glide", m_recorder->pos(), recorderFrame(mode).topLeft(), glideMs,
                               QEasingCurve::OutBack,
                               [this](const QVariant &value) { m_recorder->move(value.toPoint()); });
}

void OnboardingPlacementPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, QRectF(rect()), screenRadius, OnboardingLook::ink(0.06));
    if (m_hasCameraHousing)
        fillRounded(painter, QRectF((width - housingWidth) / 2.0, housingTop, housingWidth, housingHeight),
                    housingRadius, OnboardingLook::ink(0.13, 0.14));

    // Placeholder page content sits inside an 18-pixel inset: a dot and two bars along the top,
    // and two blocks along the bottom.
    const QRectF sketch = QRectF(rect()).adjusted(sketchInset, sketchInset, -sketchInset, -sketchInset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnboardingLook::accent());
    painter.drawEllipse(QRectF(sketch.left(), sketch.top(), 10, 10));
    fillRounded(painter, QRectF(sketch.left() + 20, sketch.top() + 1, 110, 8), 4, mutedInk());
    fillRounded(painter, QRectF(sketch.right() - 58, sketch.top() + 1, 58, 8), 4, mutedInk(0.65));
    // The 46-high blocks end on the inset's bottom edge, at 192.
    const qreal blockTop = sketch.bottom() - 46;
    fillRounded(painter, QRectF(sketch.left(), blockTop, 74, 46), 8, mutedInk(0.3));
    fillRounded(painter, QRectF(sketch.left() + 82, blockTop, 120, 46), 8, mutedInk(0.18));
}
