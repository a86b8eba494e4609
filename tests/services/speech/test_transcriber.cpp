/*
 * Tests Transcriber against FakeSpeechEngine, which records each download with its variant,
 * progress callback and cancellation, records each load, can hold downloads until a test finishes
 * or fails them, and can inject errors, window texts and a gate. Each call into Transcriber is
 * handed to a tracker coroutine that writes its error, error code or text into a shared Call and
 * marks it done, and finished waits on that flag. Tests cover status and signal changes, callers
 * sharing one preparation, switching models while loading, stale preparations, failure and retry,
 * decoding options, text joining, progress clamping and lifetime.
 */
#include "FakeSpeechEngine.h"
#include "WaitUntil.h"

#include "services/speech/DownloadCancellation.h"
#include "services/speech/Transcriber.h"
#include "services/speech/TranscriberError.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <cmath>

using ModelSize = Transcriber::ModelSize;
using Status = Transcriber::Status;

// Used by gtest to print a Status in failure messages; names are indexed by the kind's integer
// value, so they must stay in the enum's order.
void PrintTo(const Transcriber::Status &status, std::ostream *os)
{
    static const char *names[] = {"unloaded", "loading", "ready", "failed"};
    *os << names[int(status.kind())];
    if (status.is(Status::Kind::failed))
        *os << "(" << status.message().toStdString() << ")";
}

namespace {

// The fake engine's load log holds these folders, one per variant.
const QString kSmallFolder = QStringLiteral("/models/openai_whisper-small");
const QString kLargeFolder = QStringLiteral("/models/openai_whisper-large-v3");

// The outcome of one call into the driver, filled in as the call runs on the event loop.
struct Call
{
    bool done = false;
    QString error;
    std::optional<TranscriberError::Code> code;
    QString text;
};

// TranscriberError is caught before std::exception so its code is kept; done is set on every path.
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Call> call)
{
    try {
        co_await std::move(task);
    } catch (const TranscriberError &e) {
        call->code = e.code();
        call->error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        call->error = QString::fromUtf8(e.what());
    }
    call->done = true;
}

QCoro::Task<> trackText(QCoro::Task<QString> task, std::shared_ptr<Call> call)
{
    try {
        call->text = co_await std::move(task);
    } catch (const TranscriberError &e) {
        call->code = e.code();
        call->error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        call->error = QString::fromUtf8(e.what());
    }
    call->done = true;
}

// The tracker's task is discarded; the test reads the shared Call, which the coroutine's own copy
// keeps alive.
std::shared_ptr<Call> start(QCoro::Task<> task)
{
    auto call = std::make_shared<Call>();
    (void)track(std::move(task), call);
    return call;
}

std::shared_ptr<Call> startText(QCoro::Task<QString> task)
{
    auto call = std::make_shared<Call>();
    (void)trackText(std::move(task), call);
    return call;
}

// Returns false if waitUntil gives up, which each caller turns into a failed assertion.
bool finished(const std::shared_ptr<Call> &call)
{
    return waitUntil([&] { return call->done; });
}

class TranscriberTest : public ::testing::Test
{
protected:
    std::shared_ptr<Call> ensure(ModelSize model) { return start(m_transcriber.ensureModelLoaded(model)); }
    std::shared_ptr<Call> transcribe(std::optional<QString> language = std::nullopt, bool translate = false)
    {
        // The path has a space, so the test can check it reaches the engine unescaped.
        return startText(m_transcriber.transcribe(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.caf")),
                                                  language, translate));
    }
    void loadReady(ModelSize model)
    {
        auto call = ensure(model);
        ASSERT_TRUE(finished(call));
        ASSERT_EQ(call->error, QString());
        ASSERT_EQ(m_transcriber.status(), Status::ready());
    }

    // Declared before m_transcriber, so the engine exists when the transcriber is built from it.
    std::shared_ptr<FakeSpeechEngine> m_engine = std::make_shared<FakeSpeechEngine>();
    Transcriber m_transcriber{m_engine};
};

TEST_F(TranscriberTest, StartsUnloadedWithTheMediumModel)
{
    EXPECT_EQ(m_transcriber.status(), Status::unloaded());
    EXPECT_EQ(m_transcriber.currentModel(), ModelSize::medium);
    EXPECT_EQ(m_transcriber.downloadFraction(), 0.0);
    EXPECT_FALSE(m_transcriber.isDownloading());
}

// Asking again for the ready model must finish synchronously, emit none of the six change signals
// and start no download.
TEST_F(TranscriberTest, ReadyModelReturnsAtOnceAndChangesNothing)
{
    loadReady(ModelSize::small);
    EXPECT_EQ(m_transcriber.currentModel(), ModelSize::small);
    EXPECT_FALSE(m_transcriber.isDownloading());
    EXPECT_EQ(m_engine->loads(), QStringList{kSmallFolder});

    int changes = 0;
    for (auto signal : {&Transcriber::statusChanged, &Transcriber::currentModelChanged,
                        &Transcriber::downloadFractionChanged, &Transcriber::downloadedBytesChanged,
                        &Transcriber::totalBytesChanged, &Transcriber::isDownloadingChanged})
        QObject::connect(&m_transcriber, signal, [&] { ++changes; });

    auto again = ensure(ModelSize::small);
    EXPECT_TRUE(again->done); // without running the event loop
    EXPECT_EQ(again->error, QString());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m_engine->downloads().size(), 1u);
}

class SharedPreparationTest : public TranscriberTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SharedPreparationTest, TwoCallersShareOneDownloadAndOneLoad)
{
    // The parameter picks whether the shared download fails or finishes.
    const bool fails = GetParam();
    // Held downloads stay pending, so the second caller arrives while the first preparation runs.
    m_engine->holdDownloads = true;
    auto first = ensure(ModelSize::small);
    auto second = ensure(ModelSize::small);
    EXPECT_EQ(m_transcriber.status(), Status::loading());
    EXPECT_TRUE(m_transcriber.isDownloading());
    ASSERT_EQ(m_engine->downloads().size(), 1u);
    EXPECT_FALSE(first->done || second->done);

    const QString message = QStringLiteral("The network is unreachable.");
    if (fails)
        m_engine->failDownload(0, message);
    else
        m_engine->finishDownload(0);
    ASSERT_TRUE(finished(first));
    ASSERT_TRUE(finished(second));

    // A failure reaches both callers with the same message, and no load is attempted.
    EXPECT_EQ(first->error, fails ? message : QString());
    EXPECT_EQ(second->error, fails ? message : QString());
    EXPECT_EQ(m_transcriber.status(), fails ? Status::failed(message) : Status::ready());
    EXPECT_FALSE(m_transcriber.isDownloading());
    EXPECT_EQ(m_engine->downloads().size(), 1u);
    EXPECT_EQ(m_engine->loads(), fails ? QStringList() : QStringList{kSmallFolder});
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SharedPreparationTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Fails" : "Succeeds"; });

// A call for another model waits for the running preparation to finish, then switches: status goes
// ready, unloaded, loading.
TEST_F(TranscriberTest, CallForAnotherModelWhileLoadingWaitsThenSwitches)
{
    m_engine->holdDownloads = true;
    auto small = ensure(ModelSize::small);
    auto large = ensure(ModelSize::large);
    QList<Status> statuses;
    QObject::connect(&m_transcriber, &Transcriber::statusChanged,
                     [&] { statuses << m_transcriber.status(); });

    m_engine->finishDownload(0);
    ASSERT_TRUE(finished(small));
    EXPECT_EQ(small->error, QString());
    ASSERT_TRUE(waitUntil([&] { return m_engine->downloads().size() == 2; }));
    EXPECT_EQ(m_engine->downloads()[1].variant, QStringLiteral("openai_whisper-large-v3"));
    EXPECT_EQ(statuses, QList<Status>({Status::ready(), Status::unloaded(), Status::loading()}));
    EXPECT_EQ(m_transcriber.currentModel(), ModelSize::large);
    EXPECT_FALSE(large->done);
    // The small engine was dropped by the switch.
    auto early = transcribe();
    ASSERT_TRUE(finished(early));
    // Between the switch and the large model's load there is no engine, so transcription is
    // refused as not ready.
    EXPECT_EQ(early->code, TranscriberError::Code::notReady);

    m_engine->finishDownload(1);
    ASSERT_TRUE(finished(large));
    EXPECT_EQ(large->error, QString());
    EXPECT_EQ(m_transcriber.status(), Status::ready());
    EXPECT_EQ(m_engine->loads(), QStringList({kSmallFolder, kLargeFolder}));
}

class StalePreparationTest : public TranscriberTest, public ::testing::WithParamInterface<bool>
{
};

// switchModel cancels the running preparation and starts another; whatever the cancelled one does
// later must not touch status, progress or loads.
TEST_P(StalePreparationTest, CancelledPreparationNeverTouchesItsReplacement)
{
    const bool staleFails = GetParam();
    m_engine->holdDownloads = true;
    auto small = ensure(ModelSize::small);
    auto large = start(m_transcriber.switchModel(ModelSize::large));
    ASSERT_EQ(m_engine->downloads().size(), 2u);
    EXPECT_TRUE(m_engine->downloads()[0].cancellation->isCancelled());
    EXPECT_FALSE(m_engine->downloads()[1].cancellation->isCancelled());

    // Only the current preparation's progress is published.
    m_engine->downloads()[0].onProgress({0.5, 50, 100});
    m_engine->downloads()[1].onProgress({0.25, 25, 100});
    ASSERT_TRUE(waitUntil([&] { return m_transcriber.downloadedBytes() == 25; }));
    EXPECT_EQ(m_transcriber.downloadFraction(), 0.25);

    const QString cancelled = QStringLiteral("The model download was cancelled.");
    // Whether the cancelled download fails or finishes anyway, its caller gets that outcome while
    // status stays loading for the large model.
    if (staleFails)
        m_engine->failDownload(0, cancelled);
    else
        m_engine->finishDownload(0);
    ASSERT_TRUE(finished(small));
    EXPECT_EQ(small->error, staleFails ? cancelled : QString());
    EXPECT_EQ(m_transcriber.status(), Status::loading());
    EXPECT_EQ(m_transcriber.currentModel(), ModelSize::large);
    EXPECT_TRUE(m_transcriber.isDownloading());
    EXPECT_EQ(m_engine->loads(), QStringList());

    m_engine->finishDownload(1);
    ASSERT_TRUE(finished(large));
    EXPECT_EQ(large->error, QString());
    EXPECT_EQ(m_transcriber.status(), Status::ready());
    EXPECT_EQ(m_engine->loads(), QStringList{kLargeFolder});
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StalePreparationTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "StaleFails" : "StaleFinishes"; });

// inDownload picks whether the injected error comes from the download or from the load.
struct FailureRow
{
    const char *name;
    bool inDownload;
};

class FailureTest : public TranscriberTest, public ::testing::WithParamInterface<FailureRow>
{
};

// A failure is published as the status and refuses transcription; once errors are cleared, the
// next call starts a new download, the second in the log.
TEST_P(FailureTest, FailureIsPublishedAndTheNextCallStartsOver)
{
    const QString message = QStringLiteral("The model file is damaged.");
    if (GetParam().inDownload)
        m_engine->downloadError = message;
    else
        m_engine->loadError = message;

    auto call = ensure(ModelSize::medium);
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->error, message);
    EXPECT_EQ(m_transcriber.status(), Status::failed(message));
    EXPECT_FALSE(m_transcriber.isDownloading());
    auto text = transcribe();
    ASSERT_TRUE(finished(text));
    EXPECT_EQ(text->code, TranscriberError::Code::notReady);

    m_engine->downloadError.reset();
    m_engine->loadError.reset();
    loadReady(ModelSize::medium);
    EXPECT_EQ(m_engine->downloads().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailureTest,
                         ::testing::Values(FailureRow{"Download", true}, FailureRow{"Load", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a loaded model the call is refused and the engine is never asked.
TEST_F(TranscriberTest, TranscribeWithoutAnEngineIsNotReady)
{
    auto call = transcribe();
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->code, TranscriberError::Code::notReady);
    EXPECT_TRUE(m_engine->transcribedPaths().isEmpty());
}

// Both nullopt and "auto" mean no language; "Auto" differs in case and is passed on as a code, so
// the match is case-sensitive.
TEST_F(TranscriberTest, LanguageAndTaskReachTheEngine)
{
    loadReady(ModelSize::small);
    const struct
    {
        const char *name;
        std::optional<QString> language;
        bool translate;
        std::optional<QString> expected;
    } rows[] = {
        {"none", std::nullopt, false, std::nullopt},
        {"auto", QStringLiteral("auto"), false, std::nullopt},
        {"Auto is a code", QStringLiteral("Auto"), false, QStringLiteral("Auto")},
        {"code", QStringLiteral("de"), true, QStringLiteral("de")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto call = transcribe(row.language, row.translate);
        ASSERT_TRUE(finished(call));
        ASSERT_EQ(call->error, QString());
        const SpeechDecodingOptions options = m_engine->transcriptionOptions().back();
        EXPECT_EQ(options.language, row.expected);
        EXPECT_EQ(options.task,
                  row.translate ? SpeechDecodingOptions::Task::translate
                                : SpeechDecodingOptions::Task::transcribe);
        // The engine's options equal decodingOptions' result, so that static function is the one
        // source of them.
        EXPECT_EQ(options, Transcriber::decodingOptions(row.language, row.translate));
    }
    // The local file's path reaches the engine with its space intact.
    EXPECT_EQ(m_engine->transcribedPaths().first(), QStringLiteral("/tmp/a b.caf"));
}

TEST(TranscriberOptions, DecodingOptionsAreTheDriversFixedSet)
{
    const SpeechDecodingOptions o = Transcriber::decodingOptions(std::nullopt, false);
    EXPECT_EQ(o.temperature, 0.0f);
    EXPECT_EQ(o.temperatureIncrementOnFallback, 0.2f);
    EXPECT_EQ(o.temperatureFallbackCount, 1);
    EXPECT_EQ(o.sampleLength, 224);
    EXPECT_EQ(o.topK, 5);
    EXPECT_TRUE(o.usePrefillPrompt);
    EXPECT_FALSE(o.detectLanguage);
    EXPECT_TRUE(o.skipSpecialTokens);
    EXPECT_TRUE(o.withoutTimestamps);
    EXPECT_FALSE(o.wordTimestamps);
    EXPECT_EQ(o.windowClipTime, 1.0);
    EXPECT_FALSE(o.suppressBlank);
    EXPECT_EQ(o.compressionRatioThreshold, 2.4);
    EXPECT_EQ(o.logProbThreshold, -1.0);
    EXPECT_EQ(o.firstTokenLogProbThreshold, -1.5);
    EXPECT_EQ(o.noSpeechThreshold, 0.6);
    EXPECT_EQ(o.concurrentWorkerCount, 16);
}

// Window texts are joined with one space; only spaces and tabs are trimmed, so "two\n " keeps its
// line break and markers such as [BLANK_AUDIO] pass through.
TEST_F(TranscriberTest, WindowTextsAreJoinedAndTrimmedOfSpacesAndTabs)
{
    loadReady(ModelSize::small);
    const struct
    {
        const char *name;
        QStringList windows;
        QString expected;
    } rows[] = {
        {"no windows", {}, QString()},
        {"two windows",
         {QStringLiteral("Hello there."), QStringLiteral("How are you?")},
         QStringLiteral("Hello there. How are you?")},
        {"spaces and tabs trimmed",
         {QStringLiteral(" \tone"), QStringLiteral("two \t")},
         QStringLiteral("one two")},
        {"line breaks stay",
         {QStringLiteral("\n one"), QStringLiteral("two\n ")},
         QStringLiteral("\n one two\n")},
        {"noise markers stay", {QStringLiteral("[BLANK_AUDIO]")}, QStringLiteral("[BLANK_AUDIO]")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_engine->windowTexts = row.windows;
        auto call = transcribe();
        ASSERT_TRUE(finished(call));
        EXPECT_EQ(call->text, row.expected);
    }
}

// Reported progress is clamped before publication: fractions to 0 to 1, NaN to 0, negative byte
// counts to 0.
TEST_F(TranscriberTest, ProgressIsClampedIntoRange)
{
    m_engine->holdDownloads = true;
    auto call = ensure(ModelSize::small);
    ASSERT_EQ(m_engine->downloads().size(), 1u);
    // Copied out of the log so it can be called after the log changes.
    const DownloadProgressCallback report = m_engine->downloads()[0].onProgress;

    const struct
    {
        const char *name;
        DownloadProgress reported;
        DownloadProgress published;
    } rows[] = {
        {"in range", {0.5, 10, 20}, {0.5, 10, 20}},
        {"above one", {1.2, 30, 20}, {1.0, 30, 20}},
        {"negative", {-0.1, -5, -1}, {0.0, 0, 0}},
        {"not a number", {std::nan(""), 7, 9}, {0.0, 7, 9}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        report(row.reported);
        // Reports hop to the main thread; wait for this one to land.
        ASSERT_TRUE(waitUntil([&] {
            return m_transcriber.downloadedBytes() == row.published.completedBytes &&
                m_transcriber.totalBytes() == row.published.totalBytes;
        }));
        EXPECT_EQ(m_transcriber.downloadFraction(), row.published.fraction);
    }
    // Releasing the held download lets the call end before the fixture is torn down.
    m_engine->finishDownload(0);
    ASSERT_TRUE(finished(call));
}

// Destroying the transcriber cancels its download; later progress and a finished download must
// then load nothing.
TEST(TranscriberLifetime, DriverGoneCancelsItsDownloadAndDropsLateProgress)
{
    auto engine = std::make_shared<FakeSpeechEngine>();
    engine->holdDownloads = true;
    auto transcriber = std::make_unique<Transcriber>(engine);
    (void)start(transcriber->ensureModelLoaded(ModelSize::small));
    ASSERT_EQ(engine->downloads().size(), 1u);
    engine->downloads()[0].onProgress({0.5, 1, 2});
    transcriber.reset();
    EXPECT_TRUE(engine->downloads()[0].cancellation->isCancelled());
    engine->downloads()[0].onProgress({0.7, 1, 2});
    // Events are processed so any queued progress or completion runs after the transcriber is
    // gone.
    QCoreApplication::processEvents();
    engine->finishDownload(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->loads().isEmpty());
}

// A transcription running when the model is switched keeps the engine it started with and still
// returns its text.
TEST_F(TranscriberTest, RunningTranscriptionKeepsItsEngineThroughASwitch)
{
    loadReady(ModelSize::small);
    m_engine->windowTexts = {QStringLiteral("still here")};
    m_engine->transcriptionGate = std::make_shared<QSemaphore>();
    // The gate is handed to models at load; reload so the model carries it.
    auto reload = start(m_transcriber.switchModel(ModelSize::medium));
    ASSERT_TRUE(finished(reload));

    auto text = transcribe();
    // Waiting for the recorded path ensures the transcription is inside the engine, held at the
    // gate, before the switch.
    ASSERT_TRUE(waitUntil([&] { return m_engine->transcribedPaths().size() == 1; }));
    m_engine->holdDownloads = true;
    auto switched = start(m_transcriber.switchModel(ModelSize::large));
    m_engine->transcriptionGate->release();
    ASSERT_TRUE(finished(text));
    EXPECT_EQ(text->text, QStringLiteral("still here"));
    // The switch's download is the latest in the log; finishing it lets the switch end.
    m_engine->finishDownload(m_engine->downloads().size() - 1);
    ASSERT_TRUE(finished(switched));
}

} // namespace
