// bench_engine [MODEL THREADS]
// Without arguments: generates the tiny/base/small-shaped models if needed and runs every
// model at 8 and 2 threads, each in a process of its own so its peak memory is its own.
// Prints medians of several runs: log-mel of clip-long.wav, one encoder window, one decoder
// step, and the full greedy transcription of clip-long.wav; then where one encoder window's
// time goes; then the peak memory of transcribing a 2-hour file beside a 30-second one.
//
// bench_engine profile MODEL THREADS: only the encoder's time by part.
// bench_engine stream: only the 2-hour / 30-second memory figures.
// bench_engine decode MODEL THREADS: only the time of one decoding step.
#include "engine/Encoder.h"
#include "engine/LogMel.h"
#include "engine/ModelLoader.h"
#include "engine/ThreadPool.h"
#include "engine/WhisperEngine.h"

#include <cblas.h>
#include <sndfile.h>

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

    engine::LogMelEnergies mel;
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
    // Stop-to-text of a short dictation: the whole call on its samples, the model already loaded.
    auto stopToTextMs = [&](double seconds) {
        const std::vector<float> dictation(pcm.begin(), pcm.begin() + static_cast<long>(seconds * 16000));
        return medianMs(3,
                        [&] { engine->transcribeSamples(dictation, engine::greedyReferenceOptions(false)); });
    };
    const double stop3 = stopToTextMs(3), stop10 = stopToTextMs(10);
    std::printf("%-6s %2d threads | load %7.0f ms | mel %6.1f ms | encoder %8.1f ms | prompt(3) %6.2f ms | "
                "decode %5.2f ms/token | full clip-long %8.1f ms (%zu windows with text, %zu tokens) | "
                "stop-to-text 3 s %7.1f ms, 10 s %7.1f ms | peak %ld MB\n",
                name.c_str(), threads, loadMs, melMs, encMs, promptMs, stepMs, fullMs, results.size(), tokens,
                stop3, stop10, peakRssMb());
    std::fflush(stdout);
    return 0;
}

// The encoder on the first window of clip-long.wav, timed by part (medians are not needed: the
// parts are summed over several windows after a warm-up).
int profileEncoder(const std::string &name, int threads)
{
    constexpr int kWindows = 5;
    openblas_set_num_threads(1);
    const auto model = engine::ModelLoader::load(modelPath(name));
    engine::ThreadPool pool(threads);
    engine::Encoder encoder(*model, pool);
    const auto pcm = engine::WhisperEngine::readAudio(std::string(VELLICOT_ENGINE_DATA) + "/clip-long.wav");
    const engine::LogMelEnergies mel =
        engine::LogMel::compute(pcm, model->melFilters, model->hparams.nMels, &pool);
    std::vector<float> window(static_cast<size_t>(mel.bandCount) * 2 * model->hparams.nAudioCtx);
    engine::LogMel::window(mel, 0, 2 * model->hparams.nAudioCtx, window.data());
    encoder.encode(window.data());
    engine::EncoderProfile profile;
    encoder.setProfile(&profile);
    for (int i = 0; i < kWindows; ++i)
        encoder.encode(window.data());
    double total = 0, totalFlops = 0;
    for (int p = 0; p < engine::EncoderProfile::PartCount; ++p) {
        total += profile.milliseconds[p];
        totalFlops += profile.flops[p];
    }
    std::printf("%s, %d threads: one encoder window %.1f ms, %.1f GFLOP, %.0f GFLOP/s\n", name.c_str(),
                threads, total / kWindows, totalFlops / kWindows / 1e9, totalFlops / total / 1e6);
    for (int p = 0; p < engine::EncoderProfile::PartCount; ++p) {
        const double ms = profile.milliseconds[p] / kWindows;
        std::printf("  %-16s %8.1f ms %5.1f%%", engine::EncoderProfile::name(p), ms,
                    100.0 * profile.milliseconds[p] / total);
        if (profile.flops[p] > 0)
            std::printf("  %6.0f GFLOP/s", profile.flops[p] / profile.milliseconds[p] / 1e6);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

// Single-token steps at positions 3..130 after a start sequence, median of several runs.
int decodeStep(const std::string &name, int threads)
{
    auto engine = engine::WhisperEngine::fromPath(modelPath(name), threads);
    engine->encode(engine->logMel(engine::WhisperEngine::readAudio(std::string(VELLICOT_ENGINE_DATA) +
                                                                   "/clip-long.wav")),
                   0);
    const std::vector<int> prompt{50258, 50259, 50359};
    const double stepMs = medianMs(7,
                                   [&] {
                                       engine->decodeLogits(prompt);
                                       for (int i = 0; i < 128; ++i)
                                           engine->decodeNext(6309);
                                   }) /
        128.0;
    std::printf("%-6s %2d threads | decode %5.2f ms/token\n", name.c_str(), threads, stepMs);
    return 0;
}

// Writes `seconds` of 16 kHz mono 16-bit audio: clip-long.wav over and over.
void writeLongAudio(const std::string &path, double seconds)
{
    const auto clip = engine::WhisperEngine::readAudio(std::string(VELLICOT_ENGINE_DATA) + "/clip-long.wav");
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw engine::EngineError("Cannot write " + path);
    auto left = static_cast<sf_count_t>(seconds * 16000);
    while (left > 0) {
        const sf_count_t n = std::min(left, static_cast<sf_count_t>(clip.size()));
        sf_writef_float(file, clip.data(), n);
        left -= n;
    }
    sf_close(file);
}

// One transcription of `audio` in this process: its time and this process's peak memory.
int transcribeFile(const std::string &model, const std::string &audio)
{
    auto engine = engine::WhisperEngine::fromPath(model, 8);
    const auto start = std::chrono::steady_clock::now();
    const auto results = engine->transcribe(audio, engine::greedyReferenceOptions(false));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %-28s %4zu windows with text, %7.1f s, peak %ld MB\n",
                std::filesystem::path(audio).filename().c_str(), results.size(), seconds, peakRssMb());
    std::fflush(stdout);
    return 0;
}

// Peak memory of a 2-hour transcription beside a 30-second one, on the small reference model so
// that the audio, not the model, is what could grow.
int streamBench(const std::string &self)
{
    const std::string folder = std::string(VELLICOT_BENCH_MODELS) + "/audio";
    std::filesystem::create_directories(folder);
    const std::string shortFile = folder + "/speech-30s.wav", longFile = folder + "/speech-2h.wav";
    writeLongAudio(shortFile, 30);
    writeLongAudio(longFile, 2 * 3600);
    const std::string model = std::string(VELLICOT_ENGINE_DATA) + "/ref-model.bin";
    std::printf("transcription of long files (ref-model.bin, 8 threads, greedy, no timestamps):\n");
    std::fflush(stdout);
    int status = 0;
    for (const std::string &audio : {shortFile, longFile})
        if (std::system((self + " transcribe-file " + model + " " + audio).c_str()) != 0)
            status = 1;
    std::filesystem::remove(shortFile);
    std::filesystem::remove(longFile); // 230 MB: not kept
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        if (argc == 4 && std::string(argv[1]) == "profile")
            return profileEncoder(argv[2], std::atoi(argv[3]));
        if (argc == 4 && std::string(argv[1]) == "decode")
            return decodeStep(argv[2], std::atoi(argv[3]));
        if (argc == 4 && std::string(argv[1]) == "transcribe-file")
            return transcribeFile(argv[2], argv[3]);
        if (argc == 2 && std::string(argv[1]) == "stream")
            return streamBench(self);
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
        for (const Shape &s : kShapes)
            for (int threads : {8, 2})
                if (std::system((self + " " + s.name + " " + std::to_string(threads)).c_str()) != 0)
                    return 1;
        for (const Shape &s : kShapes)
            for (int threads : {8, 2})
                if (std::system((self + " profile " + s.name + " " + std::to_string(threads)).c_str()) != 0)
                    return 1;
        return streamBench(self);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_engine: %s\n", e.what());
        return 1;
    }
}
