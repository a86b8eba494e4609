/*
 * Runs transcription on a loaded Whisper engine: transcribe maps the app's decoding options to
 * engine options, decodes the audio file under the mutex, and returns each engine result's text as
 * one list entry. engineOptions is a static field-by-field mapping that never touches the engine,
 * so it can be used on its own.
 */
#include "services/speech/WhisperSpeechModel.h"

#include "engine/WhisperEngine.h"

#include <QFile>

WhisperSpeechModel::WhisperSpeechModel(std::unique_ptr<engine::WhisperEngine> engine)
    : m_engine(std::move(engine))
{
}

WhisperSpeechModel::~WhisperSpeechModel() = default;

QStringList WhisperSpeechModel::transcribe(const QString &audioPath, const SpeechDecodingOptions &options)
{
    // Options are converted before the lock is taken, so only the engine call itself is
    // serialised.
    const engine::DecodingOptions decoding = engineOptions(options);
    std::vector<engine::TranscriptionResult> results;
    {
        std::lock_guard lock(m_mutex);
        // The path uses Qt's file-name encoding; results keep the engine's order, one text per
        // result.
        results = m_engine->transcribe(QFile::encodeName(audioPath).toStdString(), decoding);
    }
    QStringList texts;
    texts.reserve(qsizetype(results.size()));
    for (const engine::TranscriptionResult &result : results)
        texts << QString::fromStdString(result.text);
    return texts;
}

engine::DecodingOptions WhisperSpeechModel::engineOptions(const SpeechDecodingOptions &options)
{
    engine::DecodingOptions decoding;
    // Any task value other than translate maps to transcribe.
    decoding.task = options.task == SpeechDecodingOptions::Task::translate ? engine::Task::Translate
                                                                           : engine::Task::Transcribe;
    // An absent language leaves the engine's language unset, which per the note below makes the
    // engine detect one.
    if (options.language)
        decoding.language = options.language->toStdString();
    decoding.temperature = options.temperature;
    decoding.temperatureIncrementOnFallback = options.temperatureIncrementOnFallback;
    decoding.temperatureFallbackCount = options.temperatureFallbackCount;
    decoding.sampleLength = options.sampleLength;
    decoding.topK = options.topK;
    decoding.usePrefillPrompt = options.usePrefillPrompt;
    decoding.withoutTimestamps = options.withoutTimestamps;
    decoding.suppressBlank = options.suppressBlank;
    decoding.skipSpecialTokens = options.skipSpecialTokens;
    decoding.compressionRatioThreshold = options.compressionRatioThreshold;
    decoding.logProbThreshold = options.logProbThreshold;
    decoding.firstTokenLogProbThreshold = options.firstTokenLogProbThreshold;
    decoding.noSpeechThreshold = options.noSpeechThreshold;
    decoding.windowClipTime = options.windowClipTime;
    // The driver sets no limit on the first timestamp; the engine's own default has one.
    decoding.maxInitialTimestamp = std::nullopt;
    // Language detection, word timestamps and parallel windows are not engine options: the
    // engine detects only when no language is given, and decodes windows one after another.
    return decoding;
}
