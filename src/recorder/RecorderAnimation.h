#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QVariant>

#include <functional>
#include <utility>

class QObject;

// The recorder's short animations. Tests (and VELLICOT_INSTANT_ANIMATIONS=1) make them
// instant: the end value is applied at once, so states can be checked without waiting.
namespace recorderanimation {

bool instant();
void setInstant(bool instant);

// Runs apply with values from `from` to `to` over durationMs, owned by owner; then done.
// A new animation with the same owner and key replaces the running one.
void animate(QObject *owner, const char *key, const QVariant &from, const QVariant &to, int durationMs,
             QEasingCurve::Type easing, const std::function<void(const QVariant &)> &apply,
             const std::function<void()> &done = {});

// Fades a pair of colours (a symbol or text colour and a fill) to new values over durationMs,
// ease-in-out, calling apply with each intermediate pair.
void fadeColors(QObject *owner, const char *key, const std::pair<QColor, QColor> &from,
                const std::pair<QColor, QColor> &to, int durationMs,
                const std::function<void(const QColor &, const QColor &)> &apply);

} // namespace recorderanimation
