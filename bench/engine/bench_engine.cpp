// bench_engine [MODEL THREADS]
// Without arguments: generates the tiny/base/small-shaped models if needed and runs every
// model at 8 and 2 threads, each in a process of its own so its peak memory is its own.
// Prints medians of several runs: log-mel of clip-long.wav, one encoder window, one decoder
// step, and the full greedy transcription of clip-long.wav.
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Shape
{
    const char *name;
    int state, heads, layers;
};

const Shape kShapes[] = {{"tiny", 384, 6, 4}, {"base", 512, 8, 6}, {"small", 768, 12, 12}};

std::string modelPath(const std::string &name)
{
    return std::string(VELLICOT_BENCH_MODELS) + "/" + name + "-f16.bin";
}

double medianMs(int runs, const std::function<void()> &fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

int runOne(const std::string &name, int threads)
{
    const std::string clip = std::string(VELLICOT_ENGINE_DATA) + "/clip-long.wav";
    const auto loadStart = std::chrono::steady_clock::now();
    auto engine = engine::WhisperEngine::fromPath(modelPath(name), threads);
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    const std::vector<float> pcm = engine::WhisperEngine::readAudio(clip);

    engine::MelSpectrogram mel;
    const double melMs = medianMs(5, [&] { mel = engine->logMel(pcm); });
    engine->encode(mel, 0); // warm-up
    const double encMs = medianMs(3, [&] { engine->encode(mel, 0); });

    // One decoder step after a start sequence, as the sampling loop runs it.
    std::vector<int> prompt{50258, 50259, 50359};
    const double promptMs = medianMs(5, [&] { engine->decodeLogits(prompt); });
    // Single-token steps at positions 3..130, as the sampling loop runs them.
    const double stepMs = medianMs(3,
                                   [&] {
                                       engine->decodeLogits(prompt);
                                       for (int i = 0; i < 128; ++i)
                                           engine->decodeNext(6309);
                                   }) /
        128.0;

    std::vector<engine::TranscriptionResult> results;
    const double fullMs =
        medianMs(3, [&] { results = engine->transcribeSamples(pcm, engine::greedyReferenceOptions(true)); });
    size_t tokens = 0;
    for (const auto &r : results)
        tokens += r.tokens.size();
    std::printf(
        "%-6s %2d threads | load %7.0f ms | mel %6.1f ms | encoder %8.1f ms | prompt(3) %6.2f ms | "
        "decode %5.2f ms/token | full clip-long %8.1f ms (%zu windows with text, %zu tokens) | peak %ld MB\n",
        name.c_str(), threads, loadMs, melMs, encMs, promptMs, stepMs, fullMs, results.size(), tokens,
        peakRssMb());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 3)
            return runOne(argv[1], std::atoi(argv[2]));
        std::filesystem::create_directories(VELLICOT_BENCH_MODELS);
        for (const Shape &s : kShapes) {
            const std::string path = modelPath(s.name);
            if (std::filesystem::exists(path))
                continue;
            const std::string cmd = "python3 " + std::string(VELLICOT_ENGINE_DATA) +
                "/make_random_model.py --out " + path + " --n-audio-state " + std::to_string(s.state) +
                " --n-audio-head " + std::to_string(s.heads) + " --n-audio-layer " +
                std::to_string(s.layers) + " --n-vocab 51865 --wtype f16 --seed 1 > /dev/null";
            if (std::system(cmd.c_str()) != 0) {
                std::fprintf(stderr, "bench_engine: could not generate %s\n", path.c_str());
                return 1;
            }
        }
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        for (const Shape &s : kShapes)
            for (int threads : {8, 2})
                if (std::system((self + " " + s.name + " " + std::to_string(threads)).c_str()) != 0)
                    return 1;
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_engine: %s\n", e.what());
        return 1;
    }
}
