// The detail pane's waveform of a long recording: how long until its bars are ready.
#include "views/detail/media/AudioWaveformTimelineView.h"
#include "views/detail/media/WaveformSamples.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace {

// A recording as the microphone writes it: 48 kHz mono float CAF.
QString writeRecording(const QTemporaryDir &dir, int minutes)
{
    constexpr int kRate = 48000;
    const QString path = dir.filePath(QStringLiteral("long.caf"));
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<float> second(kRate);
    for (int s = 0; s < minutes * 60; ++s) {
        for (int i = 0; i < kRate; ++i)
            second[size_t(i)] = float(0.3 * std::sin(i * 0.05) * std::sin(s * 0.1));
        sf_writef_float(file, second.data(), kRate);
    }
    sf_close(file);
    return path;
}

void BM_WaveformOfThirtyMinutes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeRecording(dir, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadWaveformSamples(path, AudioWaveformTimelineView::kBucketCount));
}
BENCHMARK(BM_WaveformOfThirtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
