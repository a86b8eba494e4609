/*
 * Runs a transcription over a whole recording's mel frames, window by window. run() first encodes
 * window 0, settles the language and start tokens, then for each window encodes the audio, decodes
 * with temperature fallback, turns the accepted tokens into timed segments, keeps that text to
 * condition the next window, and moves seek forward. The encoder, decoder and mel stream are
 * shared objects held by reference; encodeWindow must hand the decoder the current window's audio
 * before any decode of that window.
 */
#include "engine/TranscriptionRun.h"

#include "engine/Decoder.h"
#include "engine/Encoder.h"
#include "engine/EngineError.h"
#include "engine/Languages.h"
#include "engine/MelStream.h"
#include "engine/WhisperConstants.h"
#include "engine/WhisperModel.h"

#include <algorithm>
#include <cmath>

namespace engine {

TranscriptionRun::TranscriptionRun(const WhisperModel &model, Encoder &encoder, Decoder &decoder,
                                   MelStream &mel, const DecodingOptions &options)
    : m_model(model)
    , m_encoder(encoder)
    , m_decoder(decoder)
    , m_mel(mel)
    , m_options(options)
    , m_windowDecoder(model, decoder)
    , m_rng(options.seed)
{
    const Hparams &hparams = model.hparams;
    m_seekEnd = mel.audioFrameCount();
    m_noTimestamps = options.withoutTimestamps || model.timestampsUnsupported();
    // A negative clip time counts as zero; the loop in run() stops once fewer than this many
    // frames remain after seek.
    m_clipFrames =
        static_cast<int>(std::lround(std::max(0.0, options.windowClipTime) * whisper::kFramesPerSecond));
    // Capped at half the text context minus a reserve, and never below 1 even if sampleLength is
    // zero or negative.
    m_maxTokens =
        std::max(1, std::min(options.sampleLength, hparams.nTextCtx / 2 - whisper::kSampleLengthReserve));
    m_temperatures = temperatures();
}

std::vector<TranscriptionResult> TranscriptionRun::run()
{
    // Window 0 is encoded before language detection, because detection runs the decoder over this
    // audio.
    encodeWindow(0);
    const int language = resolveLanguage();
    m_language = languageCode(language);
    m_startSequence = startSequence(language);

    std::vector<TranscriptionResult> results;
    int seek = 0;
    // The first window is always decoded: a one-word dictation shorter than the clip time must not vanish.
    for (bool first = true; first || seek + m_clipFrames < m_seekEnd; first = false, ++m_windowIndex) {
        if (!first)
            encodeWindow(seek);
        // Once seek is within kContextResetFrames of the end, earlier text no longer conditions
        // the remaining windows.
        if (!first && seek + whisper::kContextResetFrames >= m_seekEnd)
            m_past.clear();

        std::vector<int> usedPrefix;
        const WindowAttempt chosen = decodeWithFallback(seek, usedPrefix);
        // Silent or empty windows add no result and leave m_past as it was, but seek still
        // advances below.
        if (!isSilent(chosen) && !chosen.tokens.empty()) {
            TranscriptionResult result = resultOf(chosen, seek);
            // A result whose segments all decoded to empty text is dropped.
            if (!result.segments.empty())
                results.push_back(std::move(result));
            rememberAcceptedText(chosen, usedPrefix);
        }
        seek = nextSeek(chosen, seek);
    }
    return results;
}

void TranscriptionRun::encodeWindow(int seek)
{
    // A window spans 2 * nAudioCtx frames for each of the nMels rows; the buffer is reused from
    // window to window.
    const int frames = 2 * m_model.hparams.nAudioCtx;
    m_window.resize(static_cast<size_t>(m_model.hparams.nMels) * frames);
    m_mel.window(seek, frames, m_window.data());
    m_encoder.encode(m_window.data());
    m_decoder.setAudio(m_encoder.output());
}

int TranscriptionRun::resolveLanguage()
{
    const Vocabulary &vocabulary = m_model.vocabulary;
    // A model that is not multilingual gets language 0, and startSequence adds no language or task
    // token.
    if (!vocabulary.multilingual())
        return 0;
    const std::optional<std::string> &wanted = m_options.language;
    if (!wanted || wanted->empty() || *wanted == "auto") {
        const int sot = vocabulary.sot();
        // Detection resets the decoder and feeds only the start-of-transcript token, then reads
        // the logits at position 0.
        m_decoder.reset();
        m_decoder.forward(&sot, 1);
        std::vector<float> logits(static_cast<size_t>(m_model.hparams.nVocab));
        m_decoder.logits(0, logits.data());
        const std::vector<float> probabilities = languageProbabilitiesFromLogits(logits, sot);
        // Only real languages: in a 99-language model the hundredth slot is the translate token.
        const int count = std::min(whisper::kLanguageSlots, vocabulary.languageCount());
        return static_cast<int>(std::max_element(probabilities.begin(), probabilities.begin() + count) -
                                probabilities.begin());
    }
    // An explicit language must map to an id below this model's language count, otherwise the run
    // fails with an EngineError.
    const int id = languageId(*wanted);
    if (id < 0 || id >= vocabulary.languageCount())
        throw EngineError("The language \"" + *wanted + "\" is not known to this model.");
    return id;
}

std::vector<int> TranscriptionRun::startSequence(int language) const
{
    const Vocabulary &vocabulary = m_model.vocabulary;
    // Order: start-of-transcript, then the language and task tokens for multilingual models, then
    // the no-timestamps token when timestamps are off.
    std::vector<int> sequence{vocabulary.sot()};
    if (vocabulary.multilingual()) {
        sequence.push_back(vocabulary.languageToken(language));
        sequence.push_back(m_options.task == Task::Translate ? vocabulary.translate()
                                                             : vocabulary.transcribe());
    }
    if (m_noTimestamps)
        sequence.push_back(vocabulary.noTimestamps());
    return sequence;
}

std::vector<float> TranscriptionRun::temperatures() const
{
    // For example, temperature 0 with increment 0.2 and a fallback count of 5 gives 0, 0.2, 0.4,
    // 0.6, 0.8 and 1.0. A non-positive increment leaves only the first temperature.
    std::vector<float> list{m_options.temperature};
    if (m_options.temperatureIncrementOnFallback > 0)
        for (int i = 1; i <= std::max(0, m_options.temperatureFallbackCount); ++i)
            list.push_back(m_options.temperature +
                           static_cast<float>(i) * m_options.temperatureIncrementOnFallback);
    return list;
}

std::vector<int> TranscriptionRun::previousTextPrefix(float temperature) const
{
    // Earlier text is offered only when conditioning is on, the temperature is below the prompt
    // limit, and some text has been kept.
    if (!m_options.conditionOnPreviousText || temperature >= whisper::kPromptTemperatureLimit ||
        m_past.empty())
        return {};
    // Keeps the newest nTextCtx/2 - 1 tokens behind the [prev] token. With nTextCtx 448 that is
    // 223 tokens, 224 with [prev].
    const size_t budget = static_cast<size_t>(m_model.hparams.nTextCtx / 2 - 1);
    const size_t take = std::min(m_past.size(), budget);
    std::vector<int> prefix{m_model.vocabulary.prev()};
    prefix.insert(prefix.end(), m_past.end() - static_cast<long>(take), m_past.end());
    return prefix;
}

WindowRequest TranscriptionRun::request(float temperature, int seek, const std::vector<int> &prefix) const
{
    WindowRequest request;
    request.temperature = temperature;
    request.noTimestamps = m_noTimestamps;
    request.suppressBlank = m_options.suppressBlank;
    // Seconds become a timestamp index, and -1 means no limit was given.
    request.maxInitialTimestamp = m_options.maxInitialTimestamp
        ? static_cast<int>(std::lround(*m_options.maxInitialTimestamp / whisper::kSecondsPerTimestamp))
        : -1;
    request.maxTokens = m_maxTokens;
    request.seek = seek;
    request.seekEnd = m_seekEnd;
    request.topK = m_options.topK;
    request.windowIndex = m_windowIndex;
    request.onStep = &m_options.onStep;
    request.prompt = prefix;
    // sotIndex marks where the start sequence begins in the prompt, right after any earlier-text
    // prefix.
    request.sotIndex = static_cast<int>(prefix.size());
    request.prompt.insert(request.prompt.end(), m_startSequence.begin(), m_startSequence.end());
    return request;
}

WindowAttempt TranscriptionRun::decodeWithFallback(int seek, std::vector<int> &usedPrefix)
{
    WindowAttempt chosen;
    for (size_t i = 0; i < m_temperatures.size(); ++i) {
        std::vector<int> prefix = previousTextPrefix(m_temperatures[i]);
        WindowRequest windowRequest = request(m_temperatures[i], seek, prefix);
        // One generator serves all attempts and windows, so sampling continues its sequence rather
        // than repeating it.
        windowRequest.rng = &m_rng;
        chosen = m_windowDecoder.run(windowRequest);
        // Kept from the attempt that is returned, because rememberAcceptedText rebuilds m_past
        // from it.
        usedPrefix = std::move(prefix);
        const bool last = i + 1 == m_temperatures.size();
        // The loop stops at the first acceptable attempt, or at a silent one since run() skips it
        // anyway. Otherwise the last temperature's attempt is returned whatever its quality.
        if (last || isSilent(chosen) || !needsFallback(chosen))
            break;
    }
    return chosen;
}

bool TranscriptionRun::isSilent(const WindowAttempt &attempt) const
{
    const DecodingOptions &o = m_options;
    // A window counts as silent only when a no-speech threshold is set and exceeded, unless a set
    // log-probability threshold is met.
    return o.noSpeechThreshold && attempt.noSpeechProb > *o.noSpeechThreshold &&
        !(o.logProbThreshold && attempt.avgLogProb >= *o.logProbThreshold);
}

bool TranscriptionRun::needsFallback(const WindowAttempt &attempt) const
{
    const DecodingOptions &o = m_options;
    // Any set threshold that is crossed triggers a retry at the next temperature; thresholds that
    // are not set are ignored.
    return attempt.failed ||
        (o.compressionRatioThreshold && attempt.compressionRatio > *o.compressionRatioThreshold) ||
        (o.logProbThreshold && attempt.avgLogProb < *o.logProbThreshold) ||
        (o.firstTokenLogProbThreshold && !attempt.tokens.empty() &&
         attempt.firstLogProb < *o.firstTokenLogProbThreshold);
}

void TranscriptionRun::addSegment(TranscriptionResult &result, const WindowAttempt &attempt, int startFrame,
                                  int endFrame, size_t fromToken, size_t toToken) const
{
    Segment segment;
    segment.tokens.assign(attempt.tokens.begin() + static_cast<long>(fromToken),
                          attempt.tokens.begin() + static_cast<long>(toToken));
    segment.text = m_model.vocabulary.text(segment.tokens);
    // Text that decodes to nothing adds neither a segment nor text to the result.
    if (segment.text.empty())
        return;
    segment.start = static_cast<double>(startFrame) / whisper::kFramesPerSecond;
    segment.end = static_cast<double>(endFrame) / whisper::kFramesPerSecond;
    segment.avgLogProb = attempt.avgLogProb;
    segment.noSpeechProb = attempt.noSpeechProb;
    segment.compressionRatio = attempt.compressionRatio;
    segment.temperature = attempt.temperature;
    result.text += segment.text;
    result.segments.push_back(std::move(segment));
}

TranscriptionResult TranscriptionRun::resultOf(const WindowAttempt &attempt, int seek) const
{
    const Vocabulary &vocabulary = m_model.vocabulary;
    const int beg = vocabulary.timestampBegin();
    const int windowFrames = 2 * m_model.hparams.nAudioCtx;
    const std::vector<int> &tokens = attempt.tokens;
    TranscriptionResult result;
    result.language = m_language;
    result.tokens = tokens;
    result.seek = static_cast<double>(seek) / whisper::kFramesPerSecond;
    if (m_noTimestamps) {
        // Without timestamps the whole window is one segment; std::max keeps its end from falling
        // before seek.
        addSegment(result, attempt, seek, std::min(seek + windowFrames, std::max(seek, m_seekEnd)), 0,
                   tokens.size());
        return result;
    }
    // A segment ends at every timestamp that follows text; consecutive timestamps start the next one.
    auto frameOf = [&](int timestamp) { return seek + whisper::kFramesPerTimestamp * (timestamp - beg); };
    int startFrame = frameOf(attempt.timestampIds.front());
    size_t from = 0;
    bool hasText = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Ids below end-of-text are text tokens.
        if (tokens[i] < vocabulary.eot())
            hasText = true;
        // Only timestamps above beg can close a segment; beg itself, text and other special tokens
        // are passed over here.
        if (tokens[i] <= beg)
            continue;
        const int endFrame = frameOf(tokens[i]);
        if (hasText)
            addSegment(result, attempt, startFrame, endFrame, from, i + 1);
        hasText = false;
        from = i + 1;
        startFrame = endFrame;
        // In a run of timestamps the last one starts the next segment. For example, in "Hi" t50
        // t52 "there", "Hi" ends at t50 and "there" starts at t52.
        while (i + 1 < tokens.size() && tokens[i + 1] > beg) {
            ++i;
            startFrame = frameOf(tokens[i]);
            from = i + 1;
        }
    }
    // Trailing text with no closing timestamp ends where the decoder's seekDelta says the window
    // was consumed.
    if (hasText)
        addSegment(result, attempt, startFrame, seek + attempt.seekDelta, from, tokens.size());
    return result;
}

void TranscriptionRun::rememberAcceptedText(const WindowAttempt &attempt, const std::vector<int> &usedPrefix)
{
    // The earlier text this window's prompt held (without its [prev] token), then what this window
    // accepted. A window that failed (no end-of-text within the sample length) accepted nothing, so
    // its repetition does not seed the next window.
    m_past =
        usedPrefix.empty() ? std::vector<int>() : std::vector<int>(usedPrefix.begin() + 1, usedPrefix.end());
    // resultLen bounds the accepted tokens, clamped to between 0 and the token count.
    const size_t accepted =
        std::min(attempt.tokens.size(), static_cast<size_t>(std::max(0, attempt.resultLen)));
    m_past.insert(m_past.end(), attempt.tokens.begin(), attempt.tokens.begin() + static_cast<long>(accepted));
}

int TranscriptionRun::nextSeek(const WindowAttempt &attempt, int seek) const
{
    const std::vector<int> &tokens = attempt.tokens;
    const int beg = m_model.vocabulary.timestampBegin();
    int delta = attempt.seekDelta;
    // A window ending on a single timestamp after text is consumed whole.
    if (tokens.size() >= 2 && tokens.back() > beg && tokens[tokens.size() - 2] < beg)
        delta = std::min(m_seekEnd - seek, 2 * m_model.hparams.nAudioCtx);
    // Seek always moves forward by at least one frame, so the window loop ends even when delta is
    // zero or negative.
    return seek + std::max(1, delta);
}

} // namespace engine
