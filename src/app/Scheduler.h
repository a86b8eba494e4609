#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// One pending delayed or repeating action. Cancelling it stops every later run; dropping the
// last handle cancels it too, so an owner that forgets a handle never leaves work behind.
class ScheduledAction
{
public:
    virtual ~ScheduledAction() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

using ScheduledActionHandle = std::shared_ptr<ScheduledAction>;

// Runs actions later on the main thread. The coordinator's delays (the model warm-up, the
// saved-state dismissal, the processing-message rotation) go through it so tests can move
// time by hand instead of waiting.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Runs action once after delay, unless the handle is cancelled or context is destroyed.
    [[nodiscard]] virtual ScheduledActionHandle schedule(std::chrono::milliseconds delay, QObject *context,
                                                         std::function<void()> action) = 0;
    // Runs action every interval until cancelled or context is destroyed.
    [[nodiscard]] virtual ScheduledActionHandle
    scheduleRepeating(std::chrono::milliseconds interval, QObject *context, std::function<void()> action) = 0;
};
