#pragma once

#include "app/Scheduler.h"

// The real scheduler: precise QTimers on the main thread.
class QtScheduler final : public Scheduler
{
public:
    ScheduledActionHandle schedule(std::chrono::milliseconds delay, QObject *context,
                                   std::function<void()> action) override;
    ScheduledActionHandle scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                            std::function<void()> action) override;
};
