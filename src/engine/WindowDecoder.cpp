#include "engine/WindowDecoder.h"

#include "engine/Decoder.h"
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

double compressionRatio(const std::string &text)
{
    if (text.empty())
        return 0.0;
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> out(size);
    if (compress(out.data(), &size, reinterpret_cast<const Bytef *>(text.data()), static_cast<uLong>(text.size()))
        != Z_OK)
        return 0.0;
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

WindowDecoder::WindowDecoder(const WhisperModel &model, Decoder &decoder)
    : m_model(model)
    , m_decoder(decoder)
{
}

void WindowDecoder::filterLogits(std::vector<float> &logits, std::vector<float> &logProbs,
                                 const std::vector<int> &tokens, const WindowRequest &rq, bool hasTimestamp,
                                 int seekDelta) const
{
    const Vocabulary &voc = m_model.vocabulary;
    const int nVocab = static_cast<int>(logits.size());
    const int beg = voc.timestampBegin(), eot = voc.eot();

    if (rq.temperature > 0)
        for (float &v : logits)
            v /= rq.temperature;
    if (rq.suppressBlank && tokens.empty()) {
        logits[static_cast<size_t>(eot)] = kNegInf;
        logits[220] = kNegInf;
    }
    logits[static_cast<size_t>(voc.noTimestamps())] = kNegInf;
    if (rq.noTimestamps)
        std::fill(logits.begin() + beg, logits.end(), kNegInf);
    for (int id : {voc.sot(), voc.noSpeech(), voc.solm(), voc.translate(), voc.transcribe(), voc.prev()})
        logits[static_cast<size_t>(id)] = kNegInf;
    for (int l = 0; l < 100; ++l)
        if (voc.sot() + 1 + l < nVocab)
            logits[static_cast<size_t>(voc.sot() + 1 + l)] = kNegInf;

    // Timestamps come in pairs: after one, only another one (or the end); never a third.
    const bool lastTs = !tokens.empty() && tokens.back() >= beg;
    const bool penultTs = tokens.size() < 2 || tokens[tokens.size() - 2] >= beg;
    if (lastTs) {
        if (penultTs)
            std::fill(logits.begin() + beg, logits.end(), kNegInf);
        else
            std::fill(logits.begin(), logits.begin() + eot, kNegInf);
    }
    if (tokens.empty() && rq.maxInitialTimestamp >= 0)
        for (int id = beg + rq.maxInitialTimestamp + 1; id < nVocab; ++id)
            logits[static_cast<size_t>(id)] = kNegInf;
    if (hasTimestamp)
        for (int id = beg; id < std::min(nVocab, beg + seekDelta / 2); ++id)
            logits[static_cast<size_t>(id)] = kNegInf;

    float mx = kNegInf;
    for (float v : logits)
        mx = std::max(mx, v);
    double sum = 0;
    for (float v : logits)
        if (v != kNegInf)
            sum += std::exp(static_cast<double>(v - mx));
    const float logSum = static_cast<float>(std::log(sum)) + mx;
    logProbs.resize(logits.size());
    for (size_t i = 0; i < logits.size(); ++i)
        logProbs[i] = logits[i] == kNegInf ? kNegInf : logits[i] - logSum;

    // When the timestamps together are more likely than any text token, a timestamp must come.
    float tsMax = kNegInf;
    for (int id = beg; id < nVocab; ++id)
        tsMax = std::max(tsMax, logProbs[static_cast<size_t>(id)]);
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
            std::fill(logits.begin(), logits.begin() + beg, kNegInf);
            std::fill(logProbs.begin(), logProbs.begin() + beg, kNegInf);
        }
    }
}

void WindowDecoder::reportStep(const WindowRequest &request, int step, int token, const std::vector<float> &logits) const
{
    DecodingStep s;
    s.window = request.windowIndex;
    s.seek = request.seek / 100.0;
    s.temperature = request.temperature;
    s.step = step;
    s.token = token;
    s.logit = logits[static_cast<size_t>(token)];
    for (size_t v = 0; v < logits.size(); ++v)
        if (static_cast<int>(v) != token && logits[v] != kNegInf && (s.runnerUp < 0 || logits[v] > s.runnerUpLogit)) {
            s.runnerUp = static_cast<int>(v);
            s.runnerUpLogit = logits[v];
        }
    (*request.onStep)(s);
}

WindowAttempt WindowDecoder::run(const WindowRequest &rq)
{
    const Vocabulary &voc = m_model.vocabulary;
    const Hparams &hp = m_model.hparams;
    const int beg = voc.timestampBegin(), eot = voc.eot();
    const int nVocab = hp.nVocab;

    WindowAttempt at;
    at.temperature = rq.temperature;
    m_decoder.reset();
    m_decoder.forward(rq.prompt.data(), static_cast<int>(rq.prompt.size()));

    std::vector<float> logits(static_cast<size_t>(nVocab)), logProbs;
    m_decoder.logits(rq.sotIndex, logits.data());
    {
        const float mx = *std::max_element(logits.begin(), logits.end());
        double sum = 0;
        for (float v : logits)
            sum += std::exp(static_cast<double>(v - mx));
        at.noSpeechProb = std::exp(static_cast<double>(logits[static_cast<size_t>(voc.noSpeech())] - mx)) / sum;
    }
    if (rq.sotIndex != static_cast<int>(rq.prompt.size()) - 1)
        m_decoder.logits(static_cast<int>(rq.prompt.size()) - 1, logits.data());

    const int nMax = std::max(1, std::min(rq.maxTokens, hp.nTextCtx - static_cast<int>(rq.prompt.size())));
    bool hasTs = false;
    int seekDelta = 3000, resultLen = 0;
    bool failed = false;
    std::vector<int> order;
    for (int i = 0; i < nMax; ++i) {
        filterLogits(logits, logProbs, at.tokens, rq, hasTs, seekDelta);

        int id = 0;
        if (rq.temperature <= 0 || !rq.rng) {
            float best = kNegInf;
            for (int v = 0; v < nVocab; ++v)
                if (logProbs[static_cast<size_t>(v)] > best) {
                    best = logProbs[static_cast<size_t>(v)];
                    id = v;
                }
        } else {
            // Top-k sampling with the caller's seeded generator, so a run can be repeated.
            const int k = std::clamp(rq.topK, 1, nVocab);
            order.resize(static_cast<size_t>(nVocab));
            std::iota(order.begin(), order.end(), 0);
            std::partial_sort(order.begin(), order.begin() + k, order.end(), [&](int a, int b) {
                return logProbs[static_cast<size_t>(a)] > logProbs[static_cast<size_t>(b)]
                    || (logProbs[static_cast<size_t>(a)] == logProbs[static_cast<size_t>(b)] && a < b);
            });
            double total = 0;
            for (int j = 0; j < k; ++j)
                total += std::exp(static_cast<double>(logProbs[static_cast<size_t>(order[static_cast<size_t>(j)])]));
            const double u = static_cast<double>((*rq.rng)() >> 11) * 0x1.0p-53 * total;
            double acc = 0;
            id = order[0];
            for (int j = 0; j < k; ++j) {
                const int cand = order[static_cast<size_t>(j)];
                const double p = std::exp(static_cast<double>(logProbs[static_cast<size_t>(cand)]));
                if (p <= 0)
                    break;
                id = cand;
                acc += p;
                if (u < acc)
                    break;
            }
        }
        int tid = 0;
        if (id >= beg) {
            tid = id;
        } else {
            float best = 0;
            for (int v = beg; v < nVocab; ++v) {
                const float p = std::exp(logProbs[static_cast<size_t>(v)]);
                if (p > best) {
                    best = p;
                    tid = v;
                }
            }
        }
        if (rq.onStep && *rq.onStep)
            reportStep(rq, i, id, logits);
        at.tokens.push_back(id);
        at.logProbs.push_back(logProbs[static_cast<size_t>(id)]);
        at.timestampIds.push_back(tid);

        if (id > beg) {
            const int next = 2 * (id - beg);
            if (hasTs && seekDelta > next && resultLen < i) {
                failed = true; // time went backwards
                break;
            }
            seekDelta = next;
            resultLen = i + 1;
            hasTs = true;
        }
        const bool reachedEnd = hasTs && rq.seek + seekDelta + 10 >= rq.seekEnd;
        if (id == eot || reachedEnd) {
            if (resultLen == 0 && !rq.noTimestamps) {
                if (rq.seek + seekDelta + 10 >= rq.seekEnd)
                    resultLen = i + 1;
                else
                    failed = true;
            }
            if (rq.noTimestamps) {
                resultLen = i + 1;
                seekDelta = 3000;
            }
            break;
        }
        if (i == nMax - 1) {
            if (resultLen == 0 || seekDelta < 1500)
                failed = true; // ran out of tokens without placing the window: a repetition loop
            break;
        }
        m_decoder.forward(&id, 1);
        m_decoder.logits(0, logits.data());
    }

    at.failed = failed;
    at.seekDelta = seekDelta;
    at.resultLen = resultLen;
    if (!failed) {
        at.tokens.resize(static_cast<size_t>(resultLen));
        at.logProbs.resize(static_cast<size_t>(resultLen));
        at.timestampIds.resize(static_cast<size_t>(resultLen));
    }
    for (float lp : at.logProbs)
        at.sumLogProb += lp;
    at.avgLogProb = at.sumLogProb / static_cast<double>(at.tokens.size() + 1);
    at.firstLogProb = at.logProbs.empty() ? 0.0 : at.logProbs.front();
    at.text = voc.text(at.tokens);
    at.compressionRatio = compressionRatio(at.text);
    return at;
}

} // namespace engine
