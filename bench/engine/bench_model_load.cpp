// bench_model_load MODEL [RUNS] [THREADS]
// Times WhisperEngine::fromPath alone. Each run is a fresh child process, so freshly allocated
// memory faults in as it would at startup and peak memory is that of one load.
// Prints every run and the medians of wall time, CPU time (user + sys) and peak RSS.
#include "engine/WhisperEngine.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_model_load MODEL [RUNS] [THREADS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 0;
    std::vector<double> walls, cpus, rss;
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            double ms = -1;
            try {
                const auto t0 = std::chrono::steady_clock::now();
                auto engine = engine::WhisperEngine::fromPath(path, threads);
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            // Report before the engine is torn down: unmapping does not belong to the load.
            if (write(fds[1], &ms, sizeof ms) != static_cast<ssize_t>(sizeof ms))
                _exit(1);
            _exit(ms < 0 ? 1 : 0);
        }
        close(fds[1]);
        double ms = -1;
        if (read(fds[0], &ms, sizeof ms) != static_cast<ssize_t>(sizeof ms))
            ms = -1;
        close(fds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        // The CPU time includes the child's exit, which is small next to the load.
        const double cpu = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) * 1000.0;
        std::printf("run %d: wall %7.1f ms | cpu %7.1f ms (user %.1f, sys %.1f) | peak %ld MB\n", i + 1, ms,
                    cpu, seconds(usage.ru_utime) * 1000.0, seconds(usage.ru_stime) * 1000.0,
                    usage.ru_maxrss / 1024);
        walls.push_back(ms);
        cpus.push_back(cpu);
        rss.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    std::printf("median of %d: wall %.1f ms | cpu %.1f ms | peak %.0f MB\n", runs, median(walls),
                median(cpus), median(rss));
    return 0;
}
