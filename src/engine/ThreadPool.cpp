#include "engine/ThreadPool.h"

#include <algorithm>

namespace engine {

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
    }
    m_wake.notify_all();
    for (auto &w : m_workers)
        w.join();
}

static void runPart(const std::function<void(int, int)> &fn, int n, int parts, int index)
{
    const int begin = static_cast<int>(static_cast<long long>(n) * index / parts);
    const int end = static_cast<int>(static_cast<long long>(n) * (index + 1) / parts);
    if (begin < end)
        fn(begin, end);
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
    {
        std::lock_guard lock(m_mutex);
        m_fn = &fn;
        m_n = n;
        m_parts = parts;
        m_pending = parts - 1;
        ++m_generation;
    }
    m_wake.notify_all();
    runPart(fn, n, parts, 0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_fn = nullptr;
}

void ThreadPool::workerLoop(int index)
{
    unsigned seen = 0;
    for (;;) {
        const std::function<void(int, int)> *fn;
        int n, parts;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            fn = m_fn;
            n = m_n;
            parts = m_parts;
        }
        if (index < parts) {
            runPart(*fn, n, parts, index);
            std::lock_guard lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }
}

} // namespace engine
