/*
 * Runs scheduled actions only when a test calls advance, and steps the shared FakeClock to each
 * action's due time so that clock readings taken inside an action match the schedule. schedule and
 * scheduleRepeating both go through add, which stores an Entry and returns a Handle that shares
 * the Entry's cancellation State. advance keeps picking the earliest live entry within range, runs
 * it, and prunes spent entries only once it is done.
 */
#pragma once

#include "app/Scheduler.h"
#include "platform/fake/FakeClock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

// A scheduler whose time moves only when the test says so; it moves the fake clock with it,
// so "now" and the delays always agree.
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(FakeClock &clock)
        : m_clock(clock)
    {
    }

    ScheduledActionHandle schedule(std::chrono::milliseconds delay, QObject *context,
                                   std::function<void()> action) override
    {
        // A zero interval marks a one-shot entry, which advance cancels as it runs it.
        return add(delay, std::chrono::milliseconds(0), context, std::move(action));
    }

    ScheduledActionHandle scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                            std::function<void()> action) override
    {
        // The first run falls one interval from now: every 1000ms from elapsed 0, then
        // advance(2500ms), runs at 1000 and 2000 and leaves the entry due at 3000.
        return add(interval, interval, context, std::move(action));
    }

    // Moves time forward, running every action that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by)
    {
        const qint64 end = m_elapsed + by.count();
        while (true) {
            // The strict < below means entries due at the same time run in the order they were
            // added; entries whose context object is gone are skipped.
            Entry *next = nullptr;
            for (const auto &entry : m_entries) {
                if (!entry->state->cancelled && entry->context && entry->due <= end &&
                    (!next || entry->due < next->due))
                    next = entry.get();
            }
            if (!next)
                break;
            m_clock.advance(next->due - m_elapsed);
            m_elapsed = next->due;
            std::function<void()> action = next->action; // the action may drop its own handle
            // Rescheduling or cancelling before the call lets the action cancel itself, and keeps
            // a one-shot from being picked again in this loop.
            if (next->interval > 0)
                next->due += next->interval;
            else
                next->state->cancelled = true;
            action();
        }
        m_clock.advance(end - m_elapsed);
        m_elapsed = end;
        // Pruning waits until the loop ends, so the Entry pointer stays valid while actions run
        // and add entries of their own.
        std::erase_if(m_entries,
                      [](const auto &entry) { return entry->state->cancelled || !entry->context; });
    }

    // Actions still waiting.
    int pendingCount() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &entry) {
            return !entry->state->cancelled && entry->context;
        }));
    }

private:
    struct State
    {
        bool cancelled = false;
    };

    class Handle final : public ScheduledAction
    {
    public:
        explicit Handle(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        // Dropping the handle cancels the action, so callers must keep it for as long as the
        // action should stay pending.
        ~Handle() override { cancel(); }
        void cancel() override { m_state->cancelled = true; }
        bool isCancelled() const override { return m_state->cancelled; }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Entry
    {
        qint64 due = 0;
        qint64 interval = 0;
        QPointer<QObject> context;
        std::function<void()> action;
        std::shared_ptr<State> state;
    };

    ScheduledActionHandle add(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                              QObject *context, std::function<void()> action)
    {
        auto entry = std::make_unique<Entry>();
        entry->due = m_elapsed + delay.count();
        entry->interval = interval.count();
        entry->context = context;
        entry->action = std::move(action);
        entry->state = std::make_shared<State>();
        auto handle = std::make_shared<Handle>(entry->state);
        m_entries.push_back(std::move(entry));
        return handle;
    }

    FakeClock &m_clock;
    // Milliseconds advanced since construction; due times are measured on this scale.
    qint64 m_elapsed = 0;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
