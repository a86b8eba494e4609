/*
 * Decodes one window into tokens. run feeds the prompt to the decoder and then repeats filter,
 * pick and accept until the window ends; finish then turns the kept tokens into text and scores.
 * filterLogits applies the decoding rules to each step's logits and normalizes them, and
 * greedyToken or sampledToken picks from the result. SamplingState::accept tracks the timestamps
 * placed so far to decide where the window ends and whether the attempt failed. The decoder's
 * self-attention cache carries over from step to step, so each new token is forwarded alone.
 */
#include "engine/WindowDecoder.h"

#include "engine/Decoder.h"
#include "engine/WhisperConstants.h"
#include "engine/WhisperModel.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace engine {

namespace {
constexpr float kNegInf = -std::numeric_limits<float>::infinity();
}

// The ratio is plain length over zlib-compressed length, so repetitive text scores high. Empty
// text or a failed compression gives 0.
double compressionRatio(const std::string &text)
{
    if (text.empty())
        return 0.0;
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> out(size);
    if (compress(out.data(), &size, reinterpret_cast<const Bytef *>(text.data()),
                 static_cast<uLong>(text.size())) != Z_OK)
        return 0.0;
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

WindowDecoder::WindowDecoder(const WhisperModel &model, Decoder &decoder)
    : m_model(model)
    , m_decoder(decoder)
{
}

void WindowDecoder::filterLogits(std::vector<float> &logits, std::vector<float> &logProbs,
                                 const std::vector<int> &tokens, const WindowRequest &request,
                                 bool hasTimestamp, int seekDelta) const
{
    const Vocabulary &vocabulary = m_model.vocabulary;
    const int nVocab = static_cast<int>(logits.size());
    const int beg = vocabulary.timestampBegin(), eot = vocabulary.eot();

    // Scaling comes first, so every later rule and the log-softmax see tempered values.
    // Temperature 0 leaves the logits unchanged.
    if (request.temperature > 0)
        for (float &v : logits)
            v /= request.temperature;
    // Only the first sampled token is barred from being end-of-text or a lone space.
    if (request.suppressBlank && tokens.empty()) {
        logits[static_cast<size_t>(eot)] = kNegInf;
        logits[whisper::kBlankToken] = kNegInf;
    }
    logits[static_cast<size_t>(vocabulary.noTimestamps())] = kNegInf;
    if (request.noTimestamps)
        std::fill(logits.begin() + beg, logits.end(), kNegInf);
    for (int id : {vocabulary.sot(), vocabulary.noSpeech(), vocabulary.solm(), vocabulary.translate(),
                   vocabulary.transcribe(), vocabulary.prev()})
        logits[static_cast<size_t>(id)] = kNegInf;
    // Language ids that would fall past the vocabulary end are skipped.
    for (int language = 0; language < whisper::kLanguageSlots; ++language)
        if (vocabulary.languageToken(language) < nVocab)
            logits[static_cast<size_t>(vocabulary.languageToken(language))] = kNegInf;

    // Timestamps come in pairs: after one, only another one (or the end); never a third.
    const bool lastTs = !tokens.empty() && tokens.back() >= beg;
    // Fewer than two tokens count as if a timestamp came before. So a timestamp as the first token
    // can be followed only by text or end-of-text, never by a second timestamp.
    const bool penultTs = tokens.size() < 2 || tokens[tokens.size() - 2] >= beg;
    // A completed pair forbids a third timestamp. A single timestamp after text clears every id
    // below eot, which leaves only end-of-text or a closing timestamp.
    if (lastTs) {
        if (penultTs)
            std::fill(logits.begin() + beg, logits.end(), kNegInf);
        else
            std::fill(logits.begin(), logits.begin() + eot, kNegInf);
    }
    // At the first step, timestamps past maxInitialTimestamp are cut. For example, 50 allows up to
    // beg + 50, which is one second in.
    if (tokens.empty() && request.maxInitialTimestamp >= 0)
        for (int id = beg + request.maxInitialTimestamp + 1; id < nVocab; ++id)
            logits[static_cast<size_t>(id)] = kNegInf;
    // Once a timestamp is placed, earlier ones are cut. With seekDelta at 400 frames, ids
    // beg..beg+199 are cleared and beg+200 (4.00 s) is the earliest allowed.
    if (hasTimestamp)
        for (int id = beg; id < std::min(nVocab, beg + seekDelta / whisper::kFramesPerTimestamp); ++id)
            logits[static_cast<size_t>(id)] = kNegInf;

    float largest = kNegInf;
    for (float v : logits)
        largest = std::max(largest, v);
    double sum = 0;
    for (float v : logits)
        if (v != kNegInf)
            sum += std::exp(static_cast<double>(v - largest));
    const float logSum = static_cast<float>(std::log(sum)) + largest;
    logProbs.resize(logits.size());
    for (size_t i = 0; i < logits.size(); ++i)
        logProbs[i] = logits[i] == kNegInf ? kNegInf : logits[i] - logSum;

    // When the timestamps together are more likely than any text token, a timestamp must come.
    float tsMax = kNegInf;
    for (int id = beg; id < nVocab; ++id)
        tsMax = std::max(tsMax, logProbs[static_cast<size_t>(id)]);
    // The log of the summed timestamp probability is compared with the best single token below
    // beg. For example, ten timestamps at 0.05 each (0.5 in all) outweigh a text token at 0.4.
    if (tsMax != kNegInf) {
        double tsSum = 0;
        for (int id = beg; id < nVocab; ++id)
            if (logProbs[static_cast<size_t>(id)] != kNegInf)
                tsSum += std::exp(static_cast<double>(logProbs[static_cast<size_t>(id)] - tsMax));
        const float tsLogSum = static_cast<float>(std::log(tsSum)) + tsMax;
        float textMax = kNegInf;
        for (int id = 0; id < beg; ++id)
            textMax = std::max(textMax, logProbs[static_cast<size_t>(id)]);
        if (tsLogSum > textMax) {
            // Both arrays are cleared without renormalizing, so the pick and the step report see
            // only timestamps.
            std::fill(logits.begin(), logits.begin() + beg, kNegInf);
            std::fill(logProbs.begin(), logProbs.begin() + beg, kNegInf);
        }
    }
}

void WindowDecoder::reportStep(const WindowRequest &request, int step, int token,
                               const std::vector<float> &logits) const
{
    DecodingStep s;
    s.window = request.windowIndex;
    s.seek = request.seek / 100.0;
    s.temperature = request.temperature;
    s.step = step;
    s.token = token;
    s.logit = logits[static_cast<size_t>(token)];
    // The runner-up is the highest other logit the rules left.
    for (size_t v = 0; v < logits.size(); ++v)
        if (static_cast<int>(v) != token && logits[v] != kNegInf &&
            (s.runnerUp < 0 || logits[v] > s.runnerUpLogit)) {
            s.runnerUp = static_cast<int>(v);
            s.runnerUpLogit = logits[v];
        }
    (*request.onStep)(s);
}

namespace {

// softmax over the raw logits at the no-speech token, before any rule applies.
double noSpeechProbability(const std::vector<float> &logits, int noSpeech)
{
    const float largest = *std::max_element(logits.begin(), logits.end());
    double sum = 0;
    for (float v : logits)
        sum += std::exp(static_cast<double>(v - largest));
    return std::exp(static_cast<double>(logits[static_cast<size_t>(noSpeech)] - largest)) / sum;
}

// The most probable token; ties go to the lowest id.
int greedyToken(const std::vector<float> &logProbs)
{
    int id = 0;
    float best = kNegInf;
    for (size_t v = 0; v < logProbs.size(); ++v)
        if (logProbs[v] > best) {
            best = logProbs[v];
            id = static_cast<int>(v);
        }
    return id;
}

// Top-k sampling with the caller's seeded generator, so a run can be repeated.
int sampledToken(const std::vector<float> &logProbs, int topK, std::mt19937_64 &rng, std::vector<int> &order)
{
    const int vocabularySize = static_cast<int>(logProbs.size());
    const int k = std::clamp(topK, 1, vocabularySize);
    order.resize(static_cast<size_t>(vocabularySize));
    std::iota(order.begin(), order.end(), 0);
    auto logProbOf = [&](int id) { return logProbs[static_cast<size_t>(id)]; };
    // Only the first k positions are sorted: highest log-probability first, and equal ones by
    // lower id. This keeps the order, and so a seeded run, repeatable.
    std::partial_sort(order.begin(), order.begin() + k, order.end(), [&](int a, int b) {
        return logProbOf(a) > logProbOf(b) || (logProbOf(a) == logProbOf(b) && a < b);
    });
    double total = 0;
    for (int j = 0; j < k; ++j)
        total += std::exp(static_cast<double>(logProbOf(order[static_cast<size_t>(j)])));
    // The top 53 bits of one draw give a uniform double in [0, 1), scaled by the top-k mass so the
    // k candidates are renormalized. With 0.5, 0.3 and 0.2 and a target of 0.6, the walk stops at
    // the second candidate.
    const double target = static_cast<double>(rng() >> 11) * 0x1.0p-53 * total;
    double cumulative = 0;
    int id = order[0];
    for (int j = 0; j < k; ++j) {
        const int candidate = order[static_cast<size_t>(j)];
        const double p = std::exp(static_cast<double>(logProbOf(candidate)));
        // A cleared candidate has probability 0 and ends the walk, so a cleared token is returned
        // only when it is order[0].
        if (p <= 0)
            break;
        id = candidate;
        cumulative += p;
        if (target < cumulative)
            break;
    }
    return id;
}

// The timestamp a token stands at: itself for a timestamp, else the most probable timestamp.
int timestampOf(int id, const std::vector<float> &logProbs, int timestampBegin)
{
    if (id >= timestampBegin)
        return id;
    int timestamp = 0;
    // Because best starts at 0, a text token whose timestamps all have probability 0 gets 0 rather
    // than a timestamp id.
    float best = 0;
    for (size_t v = static_cast<size_t>(timestampBegin); v < logProbs.size(); ++v) {
        const float p = std::exp(logProbs[v]);
        if (p > best) {
            best = p;
            timestamp = static_cast<int>(v);
        }
    }
    return timestamp;
}

} // namespace

bool WindowDecoder::SamplingState::accept(int id, int step, int lastStep, const WindowRequest &request,
                                          int endOfText, int timestampBegin)
{
    // A timestamp id above timestampBegin moves the window end to its frame; for example, beg +
    // 750 stands at 1500 frames, 15 s. A timestamp earlier than the last one fails the attempt,
    // unless it directly follows that timestamp (resultLen == step).
    if (id > timestampBegin) {
        const int frame = whisper::kFramesPerTimestamp * (id - timestampBegin);
        if (hasTimestamp && seekDelta > frame && resultLen < step) {
            failed = true; // time went backwards
            return true;
        }
        seekDelta = frame;
        resultLen = step + 1;
        hasTimestamp = true;
    }
    // The window counts as finished once its last timestamp is within 10 frames of seekEnd.
    const bool reachedEnd =
        hasTimestamp && request.seek + seekDelta + whisper::kEndToleranceFrames >= request.seekEnd;
    if (id == endOfText || reachedEnd) {
        // End-of-text with no timestamp placed is accepted only when the window already lies near
        // the end of the audio. In that case every token up to here is kept.
        if (resultLen == 0 && !request.noTimestamps) {
            if (request.seek + seekDelta + whisper::kEndToleranceFrames >= request.seekEnd)
                resultLen = step + 1;
            else
                failed = true;
        }
        // Without timestamps, every token up to this one is kept and the next window starts a full
        // window further on.
        if (request.noTimestamps) {
            resultLen = step + 1;
            seekDelta = whisper::kWindowFrames;
        }
        return true;
    }
    if (step == lastStep) {
        // Out of tokens without placing the window (no end-of-text, or a timestamp before its
        // middle): a repetition loop.
        if (resultLen == 0 || seekDelta < whisper::kMinimumAdvanceFrames)
            failed = true;
        return true;
    }
    return false;
}

void WindowDecoder::finish(WindowAttempt &attempt, const SamplingState &state) const
{
    attempt.failed = state.failed;
    attempt.seekDelta = state.seekDelta;
    attempt.resultLen = state.resultLen;
    // A successful attempt keeps only the first resultLen tokens; a failed one keeps every sampled
    // token.
    if (!state.failed) {
        attempt.tokens.resize(static_cast<size_t>(state.resultLen));
        attempt.logProbs.resize(static_cast<size_t>(state.resultLen));
        attempt.timestampIds.resize(static_cast<size_t>(state.resultLen));
    }
    for (float logProb : attempt.logProbs)
        attempt.sumLogProb += logProb;
    // The divisor is one more than the number of tokens, so 9 tokens summing to -5 give -0.5.
    attempt.avgLogProb = attempt.sumLogProb / static_cast<double>(attempt.tokens.size() + 1);
    attempt.firstLogProb = attempt.logProbs.empty() ? 0.0 : attempt.logProbs.front();
    // The text leaves out end-of-text, special and timestamp ids, since their bytes are empty.
    attempt.text = m_model.vocabulary.text(attempt.tokens);
    attempt.compressionRatio = compressionRatio(attempt.text);
}

WindowAttempt WindowDecoder::run(const WindowRequest &request)
{
    const Vocabulary &vocabulary = m_model.vocabulary;
    const int timestampBegin = vocabulary.timestampBegin();

    WindowAttempt attempt;
    attempt.temperature = request.temperature;
    m_decoder.reset();
    m_decoder.forward(request.prompt.data(), static_cast<int>(request.prompt.size()));
    std::vector<float> logits(static_cast<size_t>(m_model.hparams.nVocab)), logProbs;
    // The no-speech probability comes from the raw logits at the start-of-transcript position. The
    // first pick then uses the prompt's last position when that is a different one.
    m_decoder.logits(request.sotIndex, logits.data());
    attempt.noSpeechProb = noSpeechProbability(logits, vocabulary.noSpeech());
    if (request.sotIndex != static_cast<int>(request.prompt.size()) - 1)
        m_decoder.logits(static_cast<int>(request.prompt.size()) - 1, logits.data());

    // Sampling stops at maxTokens or where the text context would fill, with at least one step.
    // For example, nTextCtx 448 with a 300-token prompt allows 148 steps.
    const int steps = std::max(
        1, std::min(request.maxTokens, m_model.hparams.nTextCtx - static_cast<int>(request.prompt.size())));
    SamplingState state;
    std::vector<int> order;
    for (int step = 0; step < steps; ++step) {
        filterLogits(logits, logProbs, attempt.tokens, request, state.hasTimestamp, state.seekDelta);
        const int id = request.temperature <= 0 || !request.rng
            ? greedyToken(logProbs)
            : sampledToken(logProbs, request.topK, *request.rng, order);
        if (request.onStep && *request.onStep)
            reportStep(request, step, id, logits);
        // The token is stored before accept decides, so the token that ends the window is part of
        // the attempt.
        attempt.tokens.push_back(id);
        attempt.logProbs.push_back(logProbs[static_cast<size_t>(id)]);
        attempt.timestampIds.push_back(timestampOf(id, logProbs, timestampBegin));
        if (state.accept(id, step, steps - 1, request, vocabulary.eot(), timestampBegin))
            break;
        // The cache already holds the prompt and earlier tokens, so only the new token is
        // forwarded and its logits are at position 0.
        m_decoder.forward(&id, 1);
        m_decoder.logits(0, logits.data());
    }
    finish(attempt, state);
    return attempt;
}

} // namespace engine
