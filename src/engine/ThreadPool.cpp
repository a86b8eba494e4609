#include "engine/ThreadPool.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {

// Workers stay awake this long after a loop: a decoder step runs hundreds of short loops.
constexpr auto kSpin = std::chrono::microseconds(200);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

template<typename Done>
void waitUntil(Done done)
{
    for (int i = 0; !done(); ++i) {
        if (i < 2048)
            relax();
        else
            std::this_thread::yield();
    }
}

} // namespace

ThreadPool::ThreadPool(int threads)
    : m_threads(std::max(1, threads))
{
    // Workers start from the generation of construction: one that starts late must still see
    // everything published after it (the stop request above all).
    const unsigned start = m_generation.load();
    for (int i = 1; i < m_threads; ++i)
        m_workers.emplace_back([this, start] { workerLoop(start); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_generation.fetch_add(1);
    }
    m_wake.notify_all();
    for (auto &w : m_workers)
        w.join();
}

void ThreadPool::runParts(Job &job)
{
    for (;;) {
        const int part = job.next.fetch_add(1);
        if (part >= job.parts)
            return;
        const int begin = static_cast<int>(static_cast<long long>(job.n) * part / job.parts);
        const int end = static_cast<int>(static_cast<long long>(job.n) * (part + 1) / job.parts);
        if (begin < end)
            (*job.fn)(begin, end);
        job.done.fetch_add(1);
    }
}

void ThreadPool::parallelFor(int n, const std::function<void(int, int)> &fn, int minPerTask)
{
    if (n <= 0)
        return;
    const int parts = std::min(m_threads * 3, std::max(1, n / std::max(1, minPerTask)));
    if (parts == 1 || m_threads == 1) {
        fn(0, n);
        return;
    }
    Job job;
    job.fn = &fn;
    job.n = n;
    job.parts = parts;
    m_job.store(&job);
    {
        // Publishing under the mutex pairs with the sleepers' predicate check.
        std::lock_guard lock(m_mutex);
        m_generation.fetch_add(1);
    }
    if (m_sleepers.load() > 0)
        m_wake.notify_all();
    runParts(job);
    waitUntil([&] { return job.done.load() == parts; });
    // No worker may still hold the job when it goes out of scope.
    m_job.store(nullptr);
    waitUntil([&] { return m_inside.load() == 0; });
}

void ThreadPool::workerLoop(unsigned seen)
{
    for (;;) {
        if (m_generation.load() == seen) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 1;; ++i) {
                relax();
                if (m_generation.load() != seen)
                    break;
                if ((i & 255) == 0 && std::chrono::steady_clock::now() - start > kSpin) {
                    std::unique_lock lock(m_mutex);
                    m_sleepers.fetch_add(1);
                    m_wake.wait(lock, [&] { return m_generation.load() != seen || m_stop.load(); });
                    m_sleepers.fetch_sub(1);
                    break;
                }
            }
        }
        seen = m_generation.load();
        if (m_stop.load())
            return;
        m_inside.fetch_add(1);
        if (Job *job = m_job.load())
            runParts(*job);
        m_inside.fetch_sub(1);
    }
}

} // namespace engine
