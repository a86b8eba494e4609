#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

// The CPU time the calling thread has used, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time the main thread went without running its event loop while it watched:
// a timer that should fire every millisecond measures the gaps between its shots. On a
// shared, busy machine a gap also holds the time the thread waited for a core, so the main
// thread's own CPU time within each gap is measured too: that is the work that blocked it.
class StallMonitor
{
public:
    StallMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed());
            m_longestBusy = std::max(m_longestBusy, threadCpuNs() - m_cpuAtLast);
            m_sinceLast.start();
            m_cpuAtLast = threadCpuNs();
        });
        m_sinceLast.start();
        m_cpuAtLast = threadCpuNs();
        m_timer.start();
    }
    // Includes the time since the last shot, so a stall still running counts.
    double longestMs() const { return std::max(m_longest, m_sinceLast.nsecsElapsed()) / 1e6; }
    double longestBusyMs() const { return std::max(m_longestBusy, threadCpuNs() - m_cpuAtLast) / 1e6; }
    void report(benchmark::State &state) const { state.counters["main_cpu_stall_ms"] = longestBusyMs(); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
    qint64 m_cpuAtLast = 0;
    qint64 m_longestBusy = 0;
};

// Runs the event loop, asleep between events, until the condition holds and the main thread
// then stays quiet (busy less than a quarter of each poll, so a stall monitor's own shots do
// not count as work) for quietMs: the windows are idle again. Returns the main thread's CPU
// time (threadCpuNs) when the quiet spell began, the end of the windows' work; -1 when that
// took more than giveUpMs. `wallNs`, when given, is set to the wall time from the call until
// that quiet spell began.
inline qint64 waitUntilIdle(const std::function<bool()> &done, int quietMs = 300, int giveUpMs = 120000,
                            qint64 *wallNs = nullptr)
{
    constexpr int pollMs = 20;
    constexpr qint64 quietWorkNs = pollMs * 1000000 / 4;
    QEventLoop loop;
    QElapsedTimer quiet;
    QElapsedTimer total;
    quiet.start();
    total.start();
    qint64 cpuAtPoll = threadCpuNs();
    qint64 cpuAtQuiet = cpuAtPoll;
    qint64 wallAtQuiet = 0;
    bool idle = false;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 cpu = threadCpuNs();
        if (!done() || cpu - cpuAtPoll > quietWorkNs) {
            quiet.start();
            cpuAtQuiet = threadCpuNs();
            wallAtQuiet = total.nsecsElapsed();
        }
        cpuAtPoll = threadCpuNs();
        idle = quiet.elapsed() >= quietMs;
        if (idle || total.elapsed() > giveUpMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    if (wallNs)
        *wallNs = wallAtQuiet;
    return idle ? cpuAtQuiet : -1;
}
