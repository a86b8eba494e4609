#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A fixed set of worker threads for the engine's own loops (softmax, norms, mel frames).
// Kept alive between calls: a decoder step runs dozens of small loops.
class ThreadPool
{
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    int size() const { return m_threads; }
    // Calls fn(begin, end) on disjoint parts of [0, n); returns when all are done.
    void parallelFor(int n, const std::function<void(int, int)> &fn, int minPerTask = 1);

private:
    void workerLoop(int index);

    int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int, int)> *m_fn = nullptr;
    int m_n = 0, m_parts = 0, m_pending = 0;
    unsigned m_generation = 0;
    bool m_stop = false;
};

} // namespace engine
