#include "engine/ThreadPool.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {

constexpr auto kSpin = std::chrono::microseconds(300);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

void runPart(const std::function<void(int, int)> &fn, int n, int parts, int index)
{
    const int begin = static_cast<int>(static_cast<long long>(n) * index / parts);
    const int end = static_cast<int>(static_cast<long long>(n) * (index + 1) / parts);
    if (begin < end)
        fn(begin, end);
}

} // namespace

ThreadPool::ThreadPool(int threads)
    : m_threads(std::max(1, threads))
{
    for (int i = 1; i < m_threads; ++i)
        m_workers.emplace_back([this, i] { workerLoop(i); });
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

void ThreadPool::parallelFor(int n, const std::function<void(int, int)> &fn, int minPerTask)
{
    if (n <= 0)
        return;
    const int parts = std::min(m_threads, std::max(1, n / std::max(1, minPerTask)));
    if (parts == 1) {
        fn(0, n);
        return;
    }
    m_fn = &fn;
    m_n = n;
    m_parts = parts;
    // Every worker acknowledges every loop, so none can still be reading this one's parameters
    // when the next loop starts.
    m_pending.store(m_threads - 1, std::memory_order_relaxed);
    {
        // Publishing under the mutex pairs with the sleepers' predicate check.
        std::lock_guard lock(m_mutex);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    if (m_sleepers.load() > 0)
        m_wake.notify_all();
    runPart(fn, n, parts, 0);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; m_pending.load(std::memory_order_acquire) != 0; ++i) {
        if (i < 4096 || std::chrono::steady_clock::now() - start < kSpin)
            relax();
        else
            std::this_thread::yield();
    }
}

void ThreadPool::workerLoop(int index)
{
    unsigned seen = 0;
    for (;;) {
        unsigned gen = m_generation.load(std::memory_order_acquire);
        if (gen == seen) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0;; ++i) {
                relax();
                gen = m_generation.load(std::memory_order_acquire);
                if (gen != seen)
                    break;
                if ((i & 255) == 0 && std::chrono::steady_clock::now() - start > kSpin) {
                    std::unique_lock lock(m_mutex);
                    m_sleepers.fetch_add(1);
                    m_wake.wait(lock, [&] { return m_generation.load() != seen; });
                    m_sleepers.fetch_sub(1);
                    gen = m_generation.load();
                    break;
                }
            }
        }
        seen = gen;
        if (m_stop.load())
            return;
        if (index < m_parts)
            runPart(*m_fn, m_n, m_parts, index);
        m_pending.fetch_sub(1, std::memory_order_acq_rel);
    }
}

} // namespace engine
