/*
 * Turns each scheduled action into a QTimer parented to the caller's context, held by a handle
 * whose cancel or destruction stops the timer and deletes it later. One-shot and repeating
 * schedules differ only in the single-shot flag and in whether the timer deletes itself after
 * firing.
 */
#include "app/QtScheduler.h"

#include <QPointer>
#include <QTimer>

namespace {

class TimerAction final : public ScheduledAction
{
public:
    TimerAction(std::chrono::milliseconds interval, bool repeating, QObject *context,
                std::function<void()> action)
        : m_timer(new QTimer(context))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(interval);
        // The timer itself is the connection's context, so once it is deleted the action can never
        // run again. A one-shot timer queues its own deletion before running the action, which
        // leaves the QPointer null afterwards.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [timer = m_timer.data(), repeating, action]() {
            if (!repeating)
                timer->deleteLater();
            action();
        });
        m_timer->start();
    }

    ~TimerAction() override { cancel(); }

    void cancel() override
    {
        m_cancelled = true;
        // m_timer is null once the timer is gone, whether its context died or a one-shot run
        // deleted it, so cancel then only records the flag.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

    bool isCancelled() const override { return m_cancelled; }

private:
    QPointer<QTimer> m_timer;
    bool m_cancelled = false;
};

} // namespace

ScheduledActionHandle QtScheduler::schedule(std::chrono::milliseconds delay, QObject *context,
                                            std::function<void()> action)
{
    return std::make_shared<TimerAction>(delay, false, context, std::move(action));
}

ScheduledActionHandle QtScheduler::scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                                     std::function<void()> action)
{
    return std::make_shared<TimerAction>(interval, true, context, std::move(action));
}
