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
// Loops are cut into a few more parts than threads and parts are taken on demand, so a worker
// that the system has paused (a busy machine) delays nothing: the others take its share.
class ThreadPool
{
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    int size() const { return m_threads; }
    // Calls fn(begin, end) on disjoint parts of [0, n) that together cover it, each at least
    // minPerTask long where possible; returns when all are done.
    void parallelFor(int n, const std::function<void(int, int)> &fn, int minPerTask = 1);

private:
    struct Job
    {
        const std::function<void(int, int)> *fn = nullptr;
        int n = 0, parts = 0;
        std::atomic<int> next{0}, done{0};
    };

    void workerLoop(unsigned seen);
    static void runParts(Job &job);

    int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<Job *> m_job{nullptr};
    std::atomic<unsigned> m_generation{0};
    std::atomic<int> m_inside{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_stop{false};
};

} // namespace engine
