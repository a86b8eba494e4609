#pragma once

#include <QEasingCurve>
#include <QVariant>

#include <functional>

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

} // namespace recorderanimation
