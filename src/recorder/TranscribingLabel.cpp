/*
 * Cycles a label through a list of texts. The first show starts a 500 ms timer, and each tick
 * calls advance, which moves to the next text with a 200 ms dip in opacity. An empty list is
 * replaced by one empty string, so the modulo in advance never divides by zero.
 */
#include "recorder/TranscribingLabel.h"

#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"

#include <QGraphicsOpacityEffect>
#include <QTimer>

namespace {

constexpr int tickMs = 500;
constexpr int labelWidth = 130;
constexpr qreal fontSize = 13;
constexpr int fadeMs = 200;

} // namespace

TranscribingLabel::TranscribingLabel(const QStringList &labels, QWidget *parent)
    : QLabel(parent)
    , m_labels(labels.isEmpty() ? QStringList{QString()} : labels)
{
    setFixedWidth(labelWidth);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(recorderstyle::font(fontSize, recorderstyle::semibold));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, recorderstyle::color(u"ffc940", 0.8));
    setPalette(palette);
    setText(m_labels.first());
}

void TranscribingLabel::advance()
{
    // m_phase only grows, and the text shown is at m_phase modulo the count: with three labels,
    // phases 1, 2 and 3 show the second, third and first.
    ++m_phase;
    const QString next = m_labels.at(m_phase % m_labels.size());
    // A short cross-fade: the text changes at the dimmest point.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // When animations are instant, no effect is created and fade stays null; both callbacks check
    // it.
    if (!fade && !recorderanimation::instant()) {
        fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade);
    }
    bool swapped = false;
    recorderanimation::animate(
        this, "phase", 0.0, 1.0, fadeMs, QEasingCurve::InOutQuad,
        [this, fade, next, swapped](const QVariant &value) mutable {
            const qreal t = value.toReal();
            if (t >= 0.5 && !swapped) {
                setText(next);
                swapped = true;
            }
            if (fade)
                fade->setOpacity(qAbs(1.0 - 2 * t) * 0.6 + 0.4);
        },
        [this, next, fade] {
            setText(next);
            if (fade)
                fade->setOpacity(1.0);
        });
}

void TranscribingLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Only the first show creates the timer; later shows keep the same one, and hiding does not
    // stop it.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &TranscribingLabel::advance);
    m_timer->start();
}
