/*
 * Animation helpers keyed per owner object. Each running animation is stored as a dynamic property
 * on its owner, under a name built from the key. Starting a new animation with the same key stops
 * the old one first. An environment variable or setInstant makes every animation jump straight to
 * its end value, and animate does the same for durations of zero or less. fadeColors builds on
 * animate to blend two colour pairs together.
 */
#include "recorder/RecorderAnimation.h"

#include <QPointer>
#include <QVariantAnimation>

namespace recorderanimation {
namespace {

bool &instantFlag()
{
    // Read once on first use; setInstant overrides it from then on.
    static bool flag = qEnvironmentVariableIntValue("VELLICOT_INSTANT_ANIMATIONS") == 1;
    return flag;
}

QByteArray propertyName(const char *key)
{
    return QByteArrayLiteral("_vellicot_animation_") + key;
}

} // namespace

bool instant()
{
    return instantFlag();
}

void setInstant(bool instant)
{
    instantFlag() = instant;
}

void animate(QObject *owner, const char *key, const QVariant &from, const QVariant &to, int durationMs,
             QEasingCurve::Type easing, const std::function<void(const QVariant &)> &apply,
             const std::function<void()> &done)
{
    const QByteArray name = propertyName(key);
    // Stops the earlier animation under this key and schedules it for deletion, so two animations
    // never drive the same key at once.
    if (auto *running = owner->property(name.constData()).value<QVariantAnimation *>()) {
        running->stop();
        running->deleteLater();
        owner->setProperty(name.constData(), QVariant());
    }
    // Here the end value is applied and done runs before animate returns.
    if (instant() || durationMs <= 0) {
        apply(to);
        if (done)
            done();
        return;
    }
    // The animation is a child of owner, and owner is the context of both connections, so neither
    // callback runs after owner is destroyed.
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(easing);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant &value) { apply(value); });
    QObject::connect(animation, &QVariantAnimation::finished, owner, [owner, name, animation, done] {
        // Clears the property only if it still points at this animation, so an animation started
        // later under the same key keeps its entry.
        if (owner->property(name.constData()).value<QVariantAnimation *>() == animation)
            owner->setProperty(name.constData(), QVariant());
        animation->deleteLater();
        if (done)
            done();
    });
    owner->setProperty(name.constData(), QVariant::fromValue(animation));
    animation->start();
}

namespace {

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    // Blends each channel linearly in floating-point RGB: halfway from black to white gives 0.5 on
    // every channel.
    const auto channel = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

void fadeColors(QObject *owner, const char *key, const std::pair<QColor, QColor> &from,
                const std::pair<QColor, QColor> &to, int durationMs,
                const std::function<void(const QColor &, const QColor &)> &apply)
{
    // Animates a factor from 0 to 1 with an ease-in-out curve and mixes both pairs at that factor,
    // so the two colours move in step.
    animate(owner, key, 0.0, 1.0, durationMs, QEasingCurve::InOutQuad,
            [from, to, apply](const QVariant &value) {
                const qreal t = value.toReal();
                apply(mix(from.first, to.first, t), mix(from.second, to.second, t));
            });
}

} // namespace recorderanimation
