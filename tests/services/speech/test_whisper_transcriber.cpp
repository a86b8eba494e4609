/*
 * Tests the speech Transcriber wired to the real Whisper engine, with the model file served by a
 * TestHub on this computer. The fixture points the engine's downloader at that hub and cache and
 * publishes the SHA-1 of whatever it serves. The load and transcribe coroutines record their
 * result or exception message in a shared Call, and each test polls Call::done with waitUntil
 * instead of awaiting. The cases compare the driver's text with the engine run alone, and check a
 * damaged model, the application's default wiring through HF_ENDPOINT, and how decoding options
 * map onto the engine.
 */
#include "ReferenceFiles.h"
#include "TestHub.h"
#include "WaitUntil.h"

#include "engine/WhisperEngine.h"
#include "services/speech/Transcriber.h"
#include "services/speech/TranscriberError.h"
#include "services/speech/WhisperSpeechEngine.h"
#include "services/speech/WhisperSpeechModel.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ModelSize = Transcriber::ModelSize;

// Result record shared between a detached coroutine and the waiting test; the coroutine sets done
// only after text or error is written, so a test that sees done also sees the final values.
struct Call
{
    bool done = false;
    QString error;
    QString text;
};

// Any std::exception from ensureModelLoaded becomes the error text, and done is set on both
// success and failure, so a failed load ends the test's wait instead of timing it out.
QCoro::Task<> load(Transcriber &transcriber, std::shared_ptr<Call> call)
{
    try {
        QCoro::Task<> loading = transcriber.ensureModelLoaded(ModelSize::small);
        co_await loading;
    } catch (const std::exception &e) {
        call->error = QString::fromUtf8(e.what());
    }
    call->done = true;
}

// The path is taken by value so the coroutine frame owns its own copy; language "auto" and
// translate false ask for detection and plain transcription.
QCoro::Task<> transcribe(Transcriber &transcriber, QString path, std::shared_ptr<Call> call)
{
    try {
        QCoro::Task<QString> transcription =
            transcriber.transcribe(QUrl::fromLocalFile(path), QStringLiteral("auto"), false);
        call->text = co_await transcription;
    } catch (const std::exception &e) {
        call->error = QString::fromUtf8(e.what());
    }
    call->done = true;
}

// The driver on our real engine, with the model fetched from a hub on this computer.
class WhisperTranscriberTest : public ::testing::Test
{
protected:
    // The SHA-1 published here is computed from exactly the bytes served, so the downloader's
    // checksum always passes and any damage in the model must surface at load time.
    void serve(const QByteArray &model)
    {
        m_hub.serve(QStringLiteral("ggml-small.bin"), model);
        m_engine->downloader().setEndpoint(m_hub.endpoint());
        m_engine->downloader().setCacheFolder(m_cache.path());
        m_engine->downloader().setPublishedSha1(
            {{QStringLiteral("ggml-small.bin"),
              QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex()}});
    }

    // The returned task is discarded, and completion is observed only through call->done, which is
    // polled for up to 60 seconds.
    std::shared_ptr<Call> loadSmall()
    {
        auto call = std::make_shared<Call>();
        (void)load(m_transcriber, call);
        EXPECT_TRUE(waitUntil([&] { return call->done; }, 60000));
        return call;
    }

    QTemporaryDir m_cache;
    TestHub m_hub;
    // Declared before m_transcriber so it is constructed first, since members initialise in
    // declaration order and the transcriber is built from it.
    std::shared_ptr<WhisperSpeechEngine> m_engine = std::make_shared<WhisperSpeechEngine>();
    Transcriber m_transcriber{m_engine};
};

TEST_F(WhisperTranscriberTest, DownloadsLoadsAndTranscribesAcrossWindowsAsTheEngineAlone)
{
    const QByteArray model = readFixture("ref-model.bin");
    ASSERT_FALSE(model.isEmpty());
    serve(model);

    auto loaded = loadSmall();
    ASSERT_EQ(loaded->error, QString());
    EXPECT_EQ(m_transcriber.status(), Transcriber::Status::ready());
    EXPECT_FALSE(m_transcriber.isDownloading());
    // Polled rather than read once, so the test still passes if the fraction reaches 1.0 slightly
    // after the load result arrives.
    ASSERT_TRUE(waitUntil([&] { return m_transcriber.downloadFraction() == 1.0; }));
    EXPECT_EQ(m_transcriber.downloadedBytes(), model.size());
    EXPECT_EQ(m_transcriber.totalBytes(), model.size());

    const QString clip = engineFixture("clip-long.wav");
    auto text = std::make_shared<Call>();
    (void)transcribe(m_transcriber, clip, text);
    ASSERT_TRUE(waitUntil([&] { return text->done; }, 120000));
    ASSERT_EQ(text->error, QString());

    // The same model file is run directly through the engine with the options the driver uses for
    // no language and no translation, giving a reference for the driver's output.
    auto alone = engine::WhisperEngine::fromPath(engineFixture("ref-model.bin").toStdString());
    const auto windows = alone->transcribe(
        clip.toStdString(),
        WhisperSpeechModel::engineOptions(Transcriber::decodingOptions(std::nullopt, false)));
    // With a single window the join below would be trivial, so at least two are required for the
    // comparison to test joining.
    ASSERT_GE(windows.size(), 2u) << "the 44-second clip spans more than one window";
    QStringList texts;
    for (const auto &window : windows)
        texts << QString::fromStdString(window.text);
    EXPECT_FALSE(text->text.isEmpty());
    // The driver's text must equal the windows' texts joined with one space and trimmed at both
    // ends, e.g. windows "Hello" and "world." give "Hello world.".
    EXPECT_EQ(text->text, texts.join(QLatin1Char(' ')).trimmed());
}

TEST_F(WhisperTranscriberTest, DamagedModelFailsWithTheEnginesMessage)
{
    // Half of the model is served with its own checksum published, so the download succeeds and
    // the engine's load must reject the file.
    const QByteArray model = readFixture("ref-model.bin");
    ASSERT_FALSE(model.isEmpty());
    // Published and served as it is, so the download succeeds and the load must catch it.
    serve(model.left(model.size() / 2));

    auto loaded = loadSmall();
    EXPECT_FALSE(loaded->error.isEmpty());
    // The failed status carries the same message that the load call threw.
    EXPECT_EQ(m_transcriber.status(), Transcriber::Status::failed(loaded->error));

    auto text = std::make_shared<Call>();
    (void)transcribe(m_transcriber, engineFixture("clip-short.wav"), text);
    ASSERT_TRUE(waitUntil([&] { return text->done; }));
    // After a failed load, transcription is refused with the notReady error's message rather than
    // reaching the engine.
    EXPECT_EQ(text->error, QString::fromUtf8(TranscriberError(TranscriberError::Code::notReady).what()));
}

// No fixture here: a default-constructed Transcriber uses the application's own checksums and
// cache folder, and HF_ENDPOINT redirects its downloads to the local hub.
TEST(WhisperTranscriberDefaults, FollowsHfEndpointIntoTheCacheAndRefusesAnUnpublishedFile)
{
    // The application's own wiring: published checksums, the user's cache folder, HF_ENDPOINT.
    TestHub hub;
    hub.serve(QStringLiteral("ggml-small.bin"), readFixture("ref-model.bin"));
    // Set before the Transcriber is constructed, and cleared only after the load has finished.
    qputenv("HF_ENDPOINT", hub.endpoint().toString().toUtf8());
    Transcriber transcriber;
    auto call = std::make_shared<Call>();
    (void)load(transcriber, call);
    ASSERT_TRUE(waitUntil([&] { return call->done; }, 60000));
    qunsetenv("HF_ENDPOINT");

    EXPECT_GE(hub.requestCount(), 2);
    // The served fixture is not among the application's published checksums, so the download is
    // refused with this message.
    EXPECT_TRUE(call->error.contains(QLatin1String("does not match its published checksum")))
        << call->error.toStdString();
    EXPECT_EQ(transcriber.status(), Transcriber::Status::failed(call->error));
    // The cache folder is created but must hold no files, hidden ones included, after a refused
    // download.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                      QStringLiteral("/Vellicot/models/openai_whisper-small"));
    EXPECT_TRUE(folder.exists());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Each row pairs the driver's language and translate flag with the language and task the engine
// should receive.
TEST(WhisperSpeechModelOptions, DriverOptionsMapOntoTheEngine)
{
    const struct
    {
        const char *name;
        std::optional<QString> language;
        bool translate;
        std::optional<std::string> engineLanguage;
        engine::Task task;
    } rows[] = {
        {"detect and transcribe", std::nullopt, false, std::nullopt, engine::Task::Transcribe},
        {"German to English", QStringLiteral("de"), true, "de", engine::Task::Translate},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A missing language stays missing for the engine, which then detects it; "de" with
        // translate true becomes "de" with Task::Translate.
        const SpeechDecodingOptions driver = Transcriber::decodingOptions(row.language, row.translate);
        const engine::DecodingOptions o = WhisperSpeechModel::engineOptions(driver);
        EXPECT_EQ(o.language, row.engineLanguage);
        EXPECT_EQ(o.task, row.task);
        // Every value of the driver's set reaches the engine unchanged.
        EXPECT_EQ(o.temperature, driver.temperature);
        EXPECT_EQ(o.temperatureIncrementOnFallback, driver.temperatureIncrementOnFallback);
        EXPECT_EQ(o.temperatureFallbackCount, driver.temperatureFallbackCount);
        EXPECT_EQ(o.sampleLength, driver.sampleLength);
        EXPECT_EQ(o.topK, driver.topK);
        EXPECT_EQ(o.usePrefillPrompt, driver.usePrefillPrompt);
        EXPECT_EQ(o.withoutTimestamps, driver.withoutTimestamps);
        EXPECT_EQ(o.suppressBlank, driver.suppressBlank);
        EXPECT_EQ(o.skipSpecialTokens, driver.skipSpecialTokens);
        EXPECT_EQ(o.compressionRatioThreshold, driver.compressionRatioThreshold);
        EXPECT_EQ(o.logProbThreshold, driver.logProbThreshold);
        EXPECT_EQ(o.firstTokenLogProbThreshold, driver.firstTokenLogProbThreshold);
        EXPECT_EQ(o.noSpeechThreshold, driver.noSpeechThreshold);
        EXPECT_EQ(o.windowClipTime, driver.windowClipTime);
    }
}

} // namespace
