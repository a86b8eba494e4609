#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A fixed set of worker threads that runs every parallel loop of the engine, matrix products
// included (OpenBLAS itself runs single-threaded inside each part). One pool for everything keeps
// two sets of busy threads from fighting over the cores.
// Workers spin briefly before sleeping: a decoder step runs hundreds of short loops.
class ThreadPool
{
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    int size() const { return m_threads; }
    // Calls fn(begin, end) on disjoint parts of [0, n), at most one part per thread, each at least
    // minPerTask long where possible; returns when all are done.
    void parallelFor(int n, const std::function<void(int, int)> &fn, int minPerTask = 1);

private:
    void workerLoop(int index);

    int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::function<void(int, int)> *m_fn = nullptr;
    int m_n = 0, m_parts = 0;
    std::atomic<unsigned> m_generation{0};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_stop{false};
};

} // namespace engine
