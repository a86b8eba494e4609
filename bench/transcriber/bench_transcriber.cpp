/*
 * Times transcription of two recorded clips, once straight through the engine and once through
 * Transcriber, so the difference between the two is the driver's cost. It also times that cost
 * alone, against an engine whose model answers at once, and times loading a model of small
 * dimensions both ways. The engines given to Transcriber here complete their download step at once
 * with a local path. main first makes sure the random model exists, generating it with a Python
 * script when it does not.
 */
#include "engine/WhisperEngine.h"
#include "services/speech/Transcriber.h"
#include "services/speech/WhisperSpeechEngine.h"
#include "services/speech/WhisperSpeechModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

// VELLICOT_SOURCE_DIR and BENCH_OUTPUT_DIR must be defined as string literals when compiling; the
// output path relies on literal concatenation.
const QString kSourceDir = QStringLiteral(VELLICOT_SOURCE_DIR);
const QString kRefModel = kSourceDir + QStringLiteral("/tests/data/engine/ref-model.bin");
const QString kSmallDimsModel = QStringLiteral(BENCH_OUTPUT_DIR "/random-small-dims.bin");

QString clip(const char *name)
{
    return kSourceDir + QStringLiteral("/tests/data/engine/") + QLatin1String(name);
}

// Our engine on a model file already on disk: the download step hands back that file.
class LocalSpeechEngine : public WhisperSpeechEngine
{
public:
    explicit LocalSpeechEngine(QString modelFile)
        : m_modelFile(std::move(modelFile))
    {
    }

    // Ignores the variant, progress and cancellation, and completes at once with the file given at
    // construction.
    QCoro::Task<QString> download(QString, DownloadProgressCallback,
                                  std::shared_ptr<DownloadCancellation>) override
    {
        co_return m_modelFile;
    }

private:
    QString m_modelFile;
};

// A model that answers at once, so only the driver's own work is timed.
class InstantModel : public SpeechModel
{
public:
    QStringList transcribe(const QString &, const SpeechDecodingOptions &) override
    {
        // Two fixed segments with stray outer spaces, so whatever Transcriber does with segments
        // still has work to do.
        return {QStringLiteral(" First window."), QStringLiteral("Second window. ")};
    }
};

class InstantEngine : public SpeechEngine
{
public:
    QCoro::Task<QString> download(QString variant, DownloadProgressCallback,
                                  std::shared_ptr<DownloadCancellation>) override
    {
        // The variant name serves as the path; load below ignores it.
        co_return variant;
    }
    std::shared_ptr<SpeechModel> load(const QString &) override { return std::make_shared<InstantModel>(); }
};

void loadOrDie(Transcriber &transcriber)
{
    // waitFor runs an event loop until the coroutine finishes, so loading completes before any
    // timing starts.
    QCoro::waitFor(transcriber.ensureModelLoaded(Transcriber::ModelSize::small));
    if (!transcriber.status().is(Transcriber::Status::Kind::ready)) {
        std::fprintf(stderr, "model did not load: %s\n", qPrintable(transcriber.status().message()));
        // Exits rather than letting the benchmarks time a Transcriber whose model is not ready.
        std::exit(1);
    }
}

void engineAlone(benchmark::State &state, const char *clipName)
{
    auto engine = engine::WhisperEngine::fromPath(kRefModel.toStdString());
    // The same decoding options Transcriber uses with no language and false, so both ways of
    // transcribing decode alike.
    const auto options = WhisperSpeechModel::engineOptions(Transcriber::decodingOptions(std::nullopt, false));
    const std::string path = clip(clipName).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->transcribe(path, options));
}

void throughTranscriber(benchmark::State &state, const char *clipName)
{
    Transcriber transcriber(std::make_shared<LocalSpeechEngine>(kRefModel));
    loadOrDie(transcriber);
    const QUrl url = QUrl::fromLocalFile(clip(clipName));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(transcriber.transcribe(url, std::nullopt, false)));
}

void BM_DriverOverheadPerTranscription(benchmark::State &state)
{
    Transcriber transcriber(std::make_shared<InstantEngine>());
    loadOrDie(transcriber);
    const QUrl url = QUrl::fromLocalFile(clip("clip-short.wav"));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(transcriber.transcribe(url, std::nullopt, false)));
}

void BM_ModelLoadSmallDimsEngineAlone(benchmark::State &state)
{
    std::unique_ptr<engine::WhisperEngine> engine;
    for (auto _ : state) {
        // Freeing the previous engine is kept out of the timing. On the first pass the pointer is
        // empty.
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
        engine = engine::WhisperEngine::fromPath(kSmallDimsModel.toStdString());
    }
}

void BM_ModelLoadSmallDimsThroughTranscriber(benchmark::State &state)
{
    std::unique_ptr<Transcriber> transcriber;
    for (auto _ : state) {
        state.PauseTiming(); // releasing the previous engine is not part of a load
        transcriber.reset();
        state.ResumeTiming();
        transcriber = std::make_unique<Transcriber>(std::make_shared<LocalSpeechEngine>(kSmallDimsModel));
        loadOrDie(*transcriber);
    }
}

} // namespace

// Wall-clock time is reported rather than the calling thread's CPU time.
BENCHMARK_CAPTURE(engineAlone, ClipShort, "clip-short.wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(throughTranscriber, ClipShort, "clip-short.wav")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(engineAlone, ClipLong, "clip-long.wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(throughTranscriber, ClipLong, "clip-long.wav")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DriverOverheadPerTranscription)->Unit(benchmark::kMicrosecond)->UseRealTime();
// A fixed five iterations, since each one loads the whole generated model file.
BENCHMARK(BM_ModelLoadSmallDimsEngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ModelLoadSmallDimsThroughTranscriber)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Generated only when missing, and reused by later runs.
    if (!QFile::exists(kSmallDimsModel)) {
        // Whisper small's dimensions with random weights (about 470 MB); never committed.
        std::fprintf(stderr, "generating %s ...\n", qPrintable(kSmallDimsModel));
        const int rc = QProcess::execute(
            QStringLiteral("python3"),
            {kSourceDir + QStringLiteral("/tests/data/engine/make_random_model.py"), QStringLiteral("--out"),
             kSmallDimsModel, QStringLiteral("--n-audio-state"), QStringLiteral("768"),
             QStringLiteral("--n-audio-head"), QStringLiteral("12"), QStringLiteral("--n-audio-layer"),
             QStringLiteral("12"), QStringLiteral("--n-text-state"), QStringLiteral("768"),
             QStringLiteral("--n-text-head"), QStringLiteral("12"), QStringLiteral("--n-text-layer"),
             QStringLiteral("12")});
        // Removes whatever the script left, so the next run's existence check generates the model
        // again instead of loading a broken file.
        if (rc != 0) {
            QFile::remove(kSmallDimsModel);
            std::fprintf(stderr, "could not generate the model (exit %d)\n", rc);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
