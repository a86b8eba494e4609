/*
 * Draws the live mark: a rounded square with a diagonal gradient picked by state, two eyes, and
 * one glyph per state below them (level bars, three dots, a checkmark or a bar). Pupil height
 * depends on state, audio level and blink scale. Sizes and colours come from livemark functions,
 * and this file places them. The widget keeps the animated values (eased bar level, dot phases and
 * progress, blink scale) and passes them to paintMarkFull. paintMark and icon draw one still
 * frame. Dot and blink animations start only on the first show, and only if the state is then
 * transcribing.
 */
#include "recorder/VellicotLiveMark.h"

#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QEasingCurve>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Durations in milliseconds: bar easing, dot cross-fade, time between dot steps and half a blink
// cycle. The opacities are applied to white.
constexpr int barAnimationMs = 60;
constexpr int dotAnimationMs = 150;
constexpr int dotTickMs = 450;
constexpr int blinkHalfPeriodMs = 900;
constexpr qreal barOpacity = 0.85;
constexpr qreal checkmarkOpacity = 0.9;
constexpr qreal errorBarOpacity = 0.88;
constexpr int dotCount = 3;

// Each glyph is centred on centre moved down by the state's glyphDrop.
void paintGlyph(QPainter &painter, const QPointF &centre, qreal size, MarkState state, float barLevel,
                int dotPhase, int previousDotPhase, qreal dotProgress)
{
    const QPointF glyphCentre = centre + QPointF(0, livemark::glyphDrop(state, size));
    painter.setPen(Qt::NoPen);
    switch (state) {
    case MarkState::recording:
    case MarkState::quickDictation: {
        const QList<qreal> multipliers = livemark::defaultWaveMultipliers();
        // With n multipliers the row is n bar widths plus n - 1 spacings wide; starting half that
        // left of the centre keeps the row centred.
        const qreal rowWidth =
            multipliers.size() * livemark::barWidth + (multipliers.size() - 1) * livemark::barSpacing;
        qreal x = glyphCentre.x() - rowWidth / 2;
        painter.setBrush(QColor(255, 255, 255, qRound(255 * barOpacity)));
        for (qreal multiplier : multipliers) {
            // Each bar's height comes from the shown level and its multiplier; it is centred on
            // the glyph line, and its ends are rounded by half the bar width.
            const qreal h = livemark::barHeight(barLevel, multiplier);
            const QRectF bar(x, glyphCentre.y() - h / 2, livemark::barWidth, h);
            painter.drawRoundedRect(bar, livemark::barWidth / 2, livemark::barWidth / 2);
            x += livemark::barWidth + livemark::barSpacing;
        }
        break;
    }
    case MarkState::transcribing: {
        const qreal rowWidth = dotCount * livemark::dotDiameter + (dotCount - 1) * livemark::dotSpacing;
        qreal x = glyphCentre.x() - rowWidth / 2;
        for (int i = 0; i < dotCount; ++i) {
            // Each dot's opacity moves linearly from its value for the previous phase to its value
            // for the current one as dotProgress goes from 0 to 1.
            const qreal from = livemark::dotOpacity(i, previousDotPhase);
            const qreal to = livemark::dotOpacity(i, dotPhase);
            const qreal opacity = from + (to - from) * dotProgress;
            painter.setBrush(QColor(255, 255, 255, qRound(255 * opacity)));
            painter.drawEllipse(QRectF(x, glyphCentre.y() - livemark::dotDiameter / 2, livemark::dotDiameter,
                                       livemark::dotDiameter));
            x += livemark::dotDiameter + livemark::dotSpacing;
        }
        break;
    }
    case MarkState::saved: {
        // The box is twice glyphSize on each side, and glyphSize is also the point size, so
        // symbolpainter's square of 1.1 × glyphSize sits well inside it.
        const qreal glyphSize = livemark::checkmarkSizeFactor * size;
        const QRectF box(glyphCentre - QPointF(glyphSize, glyphSize), QSizeF(2 * glyphSize, 2 * glyphSize));
        symbolpainter::paint(painter, QStringLiteral("checkmark"), box, glyphSize, recorderstyle::heavy,
                             QColor(255, 255, 255, qRound(255 * checkmarkOpacity)));
        break;
    }
    case MarkState::error: {
        const qreal w = livemark::errorBarWidthFactor * size;
        const qreal h = livemark::errorBarHeightFactor * size;
        painter.setBrush(QColor(255, 255, 255, qRound(255 * errorBarOpacity)));
        // A corner radius of half the height makes the bar a capsule.
        painter.drawRoundedRect(QRectF(glyphCentre.x() - w / 2, glyphCentre.y() - h / 2, w, h), h / 2, h / 2);
        break;
    }
    }
}

// audioLevel drives the pupils and barLevel the bars; only the widget passes different values,
// since its bars ease toward the level.
void paintMarkFull(QPainter &painter, const QRectF &rect, MarkState state, float audioLevel, float barLevel,
                   qreal blinkScale, int dotPhase, int previousDotPhase, qreal dotProgress)
{
    const qreal size = rect.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const auto [from, to] = livemark::gradient(state);
    // The gradient runs from the rect's top-left to its bottom-right corner.
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, recorderstyle::color(from));
    fill.setColorAt(1, recorderstyle::color(to));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = livemark::cornerRadiusFactor * size;
    painter.drawRoundedRect(rect, radius, radius);

    const QPointF centre = rect.center();
    const qreal eye = livemark::eyeDiameter(size);
    const qreal gap = livemark::eyeGap(size);
    const qreal eyesY = centre.y() - livemark::eyesRaise(size);
    const qreal pupilW = livemark::pupilWidth(size);
    const qreal pupilH = livemark::pupilHeight(state, size, audioLevel, blinkScale);
    // Sides -1 and 1 place the eye centres (gap + eye) / 2 left and right of centre, so the space
    // between the eyes' edges is exactly gap.
    for (int side : {-1, 1}) {
        const QPointF eyeCentre(centre.x() + side * (gap + eye) / 2, eyesY);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eyeCentre, eye / 2, eye / 2);
        painter.setBrush(recorderstyle::color(livemark::pupilColor(state)));
        // Both pupils move by the same pupilShift, so the eyes look the same way.
        painter.drawEllipse(eyeCentre + QPointF(livemark::pupilShift(state, size), 0), pupilW / 2,
                            pupilH / 2);
    }
    paintGlyph(painter, centre, size, state, barLevel, dotPhase, previousDotPhase, dotProgress);
    painter.restore();
}

} // namespace

// The shown bar level starts at the given level, so nothing animates before the first change.
VellicotLiveMark::VellicotLiveMark(qreal size, MarkState state, float audioLevel, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_state(state)
    , m_audioLevel(audioLevel)
    , m_shownBarLevel(audioLevel)
{
    // Fixed to the size rounded up; paintEvent centres the mark in that square.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void VellicotLiveMark::paintMark(QPainter &painter, const QRectF &rect, MarkState state, float audioLevel,
                                 qreal blinkScale, int dotPhase)
{
    // Bars and pupils share one level, and the previous and current dot phases are equal at
    // progress 1, so a still frame shows no transition.
    paintMarkFull(painter, rect, state, audioLevel, audioLevel, blinkScale, dotPhase, dotPhase, 1.0);
}

QIcon VellicotLiveMark::icon(MarkState state, qreal size, float audioLevel)
{
    QIcon result;
    // Two pixmaps, at scale 1 and 2: for size 20.5 they are 21 and 41 pixels square, and the
    // painter's scale makes the mark drawn in logical units fill each.
    for (const qreal scale : {1.0, 2.0}) {
        const int side = qCeil(size * scale);
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.scale(scale, scale);
        paintMark(painter, QRectF(0, 0, size, size), state, audioLevel);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QSize VellicotLiveMark::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void VellicotLiveMark::setState(MarkState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void VellicotLiveMark::setAudioLevel(float level)
{
    // Adding 1 keeps qFuzzyCompare meaningful near zero; an unchanged level returns without
    // animating.
    if (qFuzzyCompare(m_audioLevel + 1.0f, level + 1.0f))
        return;
    // Eases from the bar level on screen, not the last target, so a level arriving mid-animation
    // continues smoothly; m_audioLevel changes at once and moves the pupils.
    const float from = m_shownBarLevel;
    m_audioLevel = level;
    recorderanimation::animate(this, "bars", from, level, barAnimationMs, QEasingCurve::OutQuad,
                               [this](const QVariant &value) {
                                   m_shownBarLevel = value.toFloat();
                                   update();
                               });
    update();
}

void VellicotLiveMark::advanceDots()
{
    // The phase wraps 0, 1, 2, 0; progress restarts at 0 so the dots fade in from the old phase.
    m_previousDotPhase = m_dotPhase;
    m_dotPhase = (m_dotPhase + 1) % dotCount;
    m_dotProgress = 0;
    recorderanimation::animate(this, "dots", 0.0, 1.0, dotAnimationMs, QEasingCurve::InOutQuad,
                               [this](const QVariant &value) {
                                   m_dotProgress = value.toReal();
                                   update();
                               });
}

void VellicotLiveMark::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show can start animations; a mark switched to transcribing later through
    // setState does not start them.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_state == MarkState::transcribing)
        startAnimations();
}

void VellicotLiveMark::startAnimations()
{
    // Set before the instant check, so it is true even when only the dot timer runs.
    m_animationsStarted = true;
    m_dotTimer = new QTimer(this);
    m_dotTimer->setInterval(dotTickMs);
    connect(m_dotTimer, &QTimer::timeout, this, &VellicotLiveMark::advanceDots);
    m_dotTimer->start();
    // With instant animations the dots still step, but no blink is created and m_blinkScale keeps
    // its value.
    if (recorderanimation::instant())
        return;
    // Squash and open the pupils for ever: down to the low scale and back, easing both ways.
    m_blink = new QVariantAnimation(this);
    m_blink->setStartValue(0.0);
    m_blink->setEndValue(1.0);
    m_blink->setDuration(2 * blinkHalfPeriodMs);
    // Loop count -1 repeats until the widget, its parent, destroys it.
    m_blink->setLoopCount(-1);
    connect(m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        // Over one 1800 ms loop, t from 0 to 0.5 eases toward the low scale and t from 0.5 to 1
        // eases back. At t = 0.25 the eased value is 0.5, halfway between 1 and blinkLowScale.
        const qreal towardsLow =
            QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t < 0.5 ? 2 * t : 2 * (1 - t));
        m_blinkScale = 1.0 + (livemark::blinkLowScale - 1.0) * towardsLow;
        update();
    });
    m_blink->start();
}

void VellicotLiveMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The m_size square is centred in the widget, whose side is m_size rounded up.
    const QRectF square(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    paintMarkFull(painter, square, m_state, m_audioLevel, m_shownBarLevel, m_blinkScale, m_dotPhase,
                  m_previousDotPhase, m_dotProgress);
}
