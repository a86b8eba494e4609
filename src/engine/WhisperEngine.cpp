#include "engine/Engine.h"

#include "engine/AudioReader.h"
#include "engine/Decoder.h"
#include "engine/Encoder.h"
#include "engine/LogMel.h"
#include "engine/ModelLoader.h"
#include "engine/ThreadPool.h"
#include "engine/WhisperModel.h"
#include "engine/WindowDecoder.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace engine {

namespace {

const char *const kLanguages[100][2] = {
    {"en", "english"}, {"zh", "chinese"}, {"de", "german"}, {"es", "spanish"}, {"ru", "russian"},
    {"ko", "korean"}, {"fr", "french"}, {"ja", "japanese"}, {"pt", "portuguese"}, {"tr", "turkish"},
    {"pl", "polish"}, {"ca", "catalan"}, {"nl", "dutch"}, {"ar", "arabic"}, {"sv", "swedish"},
    {"it", "italian"}, {"id", "indonesian"}, {"hi", "hindi"}, {"fi", "finnish"}, {"vi", "vietnamese"},
    {"he", "hebrew"}, {"uk", "ukrainian"}, {"el", "greek"}, {"ms", "malay"}, {"cs", "czech"},
    {"ro", "romanian"}, {"da", "danish"}, {"hu", "hungarian"}, {"ta", "tamil"}, {"no", "norwegian"},
    {"th", "thai"}, {"ur", "urdu"}, {"hr", "croatian"}, {"bg", "bulgarian"}, {"lt", "lithuanian"},
    {"la", "latin"}, {"mi", "maori"}, {"ml", "malayalam"}, {"cy", "welsh"}, {"sk", "slovak"},
    {"te", "telugu"}, {"fa", "persian"}, {"lv", "latvian"}, {"bn", "bengali"}, {"sr", "serbian"},
    {"az", "azerbaijani"}, {"sl", "slovenian"}, {"kn", "kannada"}, {"et", "estonian"}, {"mk", "macedonian"},
    {"br", "breton"}, {"eu", "basque"}, {"is", "icelandic"}, {"hy", "armenian"}, {"ne", "nepali"},
    {"mn", "mongolian"}, {"bs", "bosnian"}, {"kk", "kazakh"}, {"sq", "albanian"}, {"sw", "swahili"},
    {"gl", "galician"}, {"mr", "marathi"}, {"pa", "punjabi"}, {"si", "sinhala"}, {"km", "khmer"},
    {"sn", "shona"}, {"yo", "yoruba"}, {"so", "somali"}, {"af", "afrikaans"}, {"oc", "occitan"},
    {"ka", "georgian"}, {"be", "belarusian"}, {"tg", "tajik"}, {"sd", "sindhi"}, {"gu", "gujarati"},
    {"am", "amharic"}, {"yi", "yiddish"}, {"lo", "lao"}, {"uz", "uzbek"}, {"fo", "faroese"},
    {"ht", "haitian creole"}, {"ps", "pashto"}, {"tk", "turkmen"}, {"nn", "nynorsk"}, {"mt", "maltese"},
    {"sa", "sanskrit"}, {"lb", "luxembourgish"}, {"my", "myanmar"}, {"bo", "tibetan"}, {"tl", "tagalog"},
    {"mg", "malagasy"}, {"as", "assamese"}, {"tt", "tatar"}, {"haw", "hawaiian"}, {"ln", "lingala"},
    {"ha", "hausa"}, {"ba", "bashkir"}, {"jw", "javanese"}, {"su", "sundanese"}, {"yue", "cantonese"},
};

int defaultThreads()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw == 0 ? 4u : hw, 1u, 8u));
}

} // namespace

DecodingOptions greedyReferenceOptions(bool timestamps)
{
    DecodingOptions options;
    options.language = "en";
    options.temperature = 0.0f;
    options.temperatureFallbackCount = 0;
    options.withoutTimestamps = !timestamps;
    options.suppressBlank = true;
    options.compressionRatioThreshold.reset();
    options.firstTokenLogProbThreshold.reset();
    // The reference decoder starts no window in the last 10 frames (0.1 s).
    options.windowClipTime = 0.1;
    return options;
}

std::string languageCode(int id)
{
    return (id >= 0 && id < 100) ? kLanguages[id][0] : std::string();
}

int languageId(const std::string &codeOrName)
{
    std::string lower = codeOrName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (int i = 0; i < 100; ++i)
        if (lower == kLanguages[i][0] || lower == kLanguages[i][1])
            return i;
    return -1;
}

WhisperEngine::WhisperEngine(std::unique_ptr<WhisperModel> model, int threads)
    : m_model(std::move(model))
{
    setThreads(threads);
}

WhisperEngine::~WhisperEngine() = default;

std::unique_ptr<WhisperEngine> WhisperEngine::fromPath(const std::string &folderOrFile, int threads)
{
    auto model = ModelLoader::load(ModelLoader::resolveModelPath(folderOrFile));
    return std::unique_ptr<WhisperEngine>(new WhisperEngine(std::move(model), threads));
}

void WhisperEngine::setThreads(int threads)
{
    const int n = threads > 0 ? std::min(threads, 256) : defaultThreads();
    if (m_pool && n == m_threads)
        return;
    m_threads = n;
    // Every product runs inside one part of the engine's own pool; OpenBLAS's threads would only compete.
    openblas_set_num_threads(1);
    m_decoder.reset();
    m_encoder.reset();
    m_pool = std::make_unique<ThreadPool>(n);
    m_encoder = std::make_unique<Encoder>(*m_model, *m_pool);
    m_decoder = std::make_unique<Decoder>(*m_model, *m_pool);
}

ModelInfo WhisperEngine::info() const
{
    const Hparams &h = m_model->hparams;
    ModelInfo i;
    i.nVocab = h.nVocab;
    i.nAudioCtx = h.nAudioCtx;
    i.nAudioState = h.nAudioState;
    i.nAudioHead = h.nAudioHead;
    i.nAudioLayer = h.nAudioLayer;
    i.nTextCtx = h.nTextCtx;
    i.nTextState = h.nTextState;
    i.nTextHead = h.nTextHead;
    i.nTextLayer = h.nTextLayer;
    i.nMels = h.nMels;
    i.ftype = h.ftype;
    i.tensorCount = m_model->tensorCount;
    i.multilingual = m_model->vocabulary.multilingual();
    return i;
}

std::vector<float> WhisperEngine::readAudio(const std::string &path)
{
    return AudioReader::read(path);
}

MelSpectrogram WhisperEngine::logMel(const std::vector<float> &pcm16k) const
{
    return LogMel::compute(pcm16k, m_model->melFilters, m_model->hparams.nMels, m_pool.get());
}

void WhisperEngine::encode(const MelSpectrogram &mel, int seek)
{
    if (mel.nMel != m_model->hparams.nMels)
        throw EngineError("The spectrogram does not have the model's number of mel bands.");
    const int frames = 2 * m_model->hparams.nAudioCtx;
    m_window.resize(static_cast<size_t>(mel.nMel) * frames);
    LogMel::window(mel, seek, frames, m_window.data());
    m_encoder->encode(m_window.data());
    m_decoder->setAudio(m_encoder->output());
}

const std::vector<float> &WhisperEngine::encoderOutput() const
{
    return m_encoder->output();
}

std::vector<float> WhisperEngine::decodeLogits(const std::vector<int> &tokens)
{
    if (tokens.empty())
        throw EngineError("No tokens were given to decode.");
    m_decoder->reset();
    m_decoder->forward(tokens.data(), static_cast<int>(tokens.size()));
    std::vector<float> logits(static_cast<size_t>(m_model->hparams.nVocab));
    m_decoder->logits(static_cast<int>(tokens.size()) - 1, logits.data());
    return logits;
}

std::vector<float> WhisperEngine::decodeNext(int token)
{
    m_decoder->forward(&token, 1);
    std::vector<float> logits(static_cast<size_t>(m_model->hparams.nVocab));
    m_decoder->logits(0, logits.data());
    return logits;
}

std::vector<float> WhisperEngine::languageProbabilities()
{
    const Vocabulary &voc = m_model->vocabulary;
    const std::vector<float> logits = decodeLogits({voc.sot()});
    std::vector<float> probs(100);
    float mx = -INFINITY;
    for (int l = 0; l < 100; ++l)
        mx = std::max(mx, logits[static_cast<size_t>(voc.sot() + 1 + l)]);
    double sum = 0;
    for (int l = 0; l < 100; ++l)
        sum += std::exp(static_cast<double>(logits[static_cast<size_t>(voc.sot() + 1 + l)] - mx));
    for (int l = 0; l < 100; ++l)
        probs[static_cast<size_t>(l)]
            = static_cast<float>(std::exp(static_cast<double>(logits[static_cast<size_t>(voc.sot() + 1 + l)] - mx)) / sum);
    return probs;
}

int WhisperEngine::detectLanguage()
{
    const std::vector<float> probs = languageProbabilities();
    // Only real languages: in a 99-language model the hundredth entry is the translate token.
    const int count = std::min(100, m_model->vocabulary.languageCount());
    return static_cast<int>(std::max_element(probs.begin(), probs.begin() + count) - probs.begin());
}

std::vector<TranscriptionResult> WhisperEngine::transcribe(const std::string &audioPath, const DecodingOptions &options)
{
    return transcribeSamples(readAudio(audioPath), options);
}

std::vector<TranscriptionResult> WhisperEngine::transcribeSamples(const std::vector<float> &pcm,
                                                                  const DecodingOptions &options)
{
    std::lock_guard lock(m_transcribing);
    if (options.threads > 0)
        setThreads(options.threads);
    if (pcm.empty())
        return {};
    const Hparams &hp = m_model->hparams;
    const Vocabulary &voc = m_model->vocabulary;
    const MelSpectrogram mel = logMel(pcm);
    const int seekEnd = mel.nLenOrg;

    encode(mel, 0);
    int langId = 0;
    if (voc.multilingual()) {
        if (!options.language || options.language->empty() || *options.language == "auto") {
            langId = detectLanguage();
        } else {
            langId = languageId(*options.language);
            if (langId < 0 || langId >= voc.languageCount())
                throw EngineError("The language \"" + *options.language + "\" is not known to this model.");
        }
    }
    const std::string language = languageCode(langId);

    const bool noTimestamps = options.withoutTimestamps || m_model->timestampsUnsupported();
    std::vector<int> startSeq{voc.sot()};
    if (voc.multilingual()) {
        startSeq.push_back(voc.languageToken(langId));
        startSeq.push_back(options.task == Task::Translate ? voc.translate() : voc.transcribe());
    }
    if (noTimestamps)
        startSeq.push_back(voc.noTimestamps());

    std::vector<float> temperatures{options.temperature};
    if (options.temperatureIncrementOnFallback > 0)
        for (int i = 1; i <= std::max(0, options.temperatureFallbackCount); ++i)
            temperatures.push_back(options.temperature + static_cast<float>(i) * options.temperatureIncrementOnFallback);

    const int clipFrames = static_cast<int>(std::lround(std::max(0.0, options.windowClipTime) * 100.0));
    const int maxPrompt = hp.nTextCtx / 2;
    const int maxTokens = std::max(1, std::min(options.sampleLength, hp.nTextCtx / 2 - 4));
    std::mt19937_64 rng(options.seed);
    WindowDecoder windowDecoder(*m_model, *m_decoder);
    const int beg = voc.timestampBegin();

    std::vector<TranscriptionResult> results;
    std::vector<int> past;
    int seek = 0;
    int windowIndex = 0;
    bool first = true;
    // The first window is always decoded: a one-word dictation shorter than the clip time must not vanish.
    while (first || seek + clipFrames < seekEnd) {
        if (!first)
            encode(mel, seek);
        if (!first && seek + 500 >= seekEnd)
            past.clear();

        WindowAttempt chosen;
        std::vector<int> prevPart;
        for (size_t ti = 0; ti < temperatures.size(); ++ti) {
            const float t = temperatures[ti];
            WindowRequest rq;
            rq.temperature = t;
            rq.noTimestamps = noTimestamps;
            rq.suppressBlank = options.suppressBlank;
            rq.maxInitialTimestamp
                = options.maxInitialTimestamp ? static_cast<int>(std::lround(*options.maxInitialTimestamp / 0.02)) : -1;
            rq.maxTokens = maxTokens;
            rq.seek = seek;
            rq.seekEnd = seekEnd;
            rq.topK = options.topK;
            rq.rng = &rng;
            rq.windowIndex = windowIndex;
            rq.onStep = &options.onStep;
            std::vector<int> prefix;
            if (options.conditionOnPreviousText && t < 0.5f && !past.empty()) {
                prefix.push_back(voc.prev());
                const size_t take = std::min(past.size(), static_cast<size_t>(maxPrompt - 1));
                prefix.insert(prefix.end(), past.end() - static_cast<long>(take), past.end());
            }
            rq.prompt = prefix;
            rq.sotIndex = static_cast<int>(prefix.size());
            rq.prompt.insert(rq.prompt.end(), startSeq.begin(), startSeq.end());
            chosen = windowDecoder.run(rq);
            prevPart = std::move(prefix);

            if (ti + 1 == temperatures.size())
                break;
            const bool silent = options.noSpeechThreshold && chosen.noSpeechProb > *options.noSpeechThreshold
                && !(options.logProbThreshold && chosen.avgLogProb >= *options.logProbThreshold);
            if (silent)
                break;
            const bool retry = chosen.failed
                || (options.compressionRatioThreshold && chosen.compressionRatio > *options.compressionRatioThreshold)
                || (options.logProbThreshold && chosen.avgLogProb < *options.logProbThreshold)
                || (options.firstTokenLogProbThreshold && !chosen.tokens.empty()
                    && chosen.firstLogProb < *options.firstTokenLogProbThreshold);
            if (!retry)
                break;
        }

        const bool silent = options.noSpeechThreshold && chosen.noSpeechProb > *options.noSpeechThreshold
            && !(options.logProbThreshold && chosen.avgLogProb >= *options.logProbThreshold);
        const std::vector<int> &toks = chosen.tokens;
        if (!silent && !toks.empty()) {
            TranscriptionResult result;
            result.language = language;
            auto addSegment = [&](int t0, int t1, size_t from, size_t to) {
                Segment s;
                s.tokens.assign(toks.begin() + static_cast<long>(from), toks.begin() + static_cast<long>(to));
                s.text = voc.text(s.tokens);
                if (s.text.empty())
                    return;
                s.start = t0 / 100.0;
                s.end = t1 / 100.0;
                s.avgLogProb = chosen.avgLogProb;
                s.noSpeechProb = chosen.noSpeechProb;
                s.compressionRatio = chosen.compressionRatio;
                s.temperature = chosen.temperature;
                result.text += s.text;
                result.segments.push_back(std::move(s));
            };
            if (noTimestamps) {
                addSegment(seek, std::min(seek + 3000, std::max(seek, seekEnd)), 0, toks.size());
            } else {
                int t0 = seek + 2 * (chosen.timestampIds.front() - beg);
                size_t from = 0;
                bool hasText = false;
                for (size_t i = 0; i < toks.size(); ++i) {
                    if (toks[i] < voc.eot())
                        hasText = true;
                    if (toks[i] > beg) {
                        const int t1 = seek + 2 * (toks[i] - beg);
                        if (hasText)
                            addSegment(t0, t1, from, i + 1);
                        hasText = false;
                        from = i + 1;
                        t0 = t1;
                        while (i + 1 < toks.size() && toks[i + 1] > beg) {
                            ++i;
                            t0 = seek + 2 * (toks[i] - beg);
                            from = i + 1;
                        }
                    }
                }
                if (hasText)
                    addSegment(t0, seek + chosen.seekDelta, from, toks.size());
            }
            result.tokens = toks;
            result.seek = seek / 100.0;
            if (!result.segments.empty())
                results.push_back(std::move(result));
            // Only the accepted tokens condition the next window: a window that failed (no end-of-text
            // within the sample length) accepted none, so its repetition does not seed the next one.
            past = prevPart.empty() ? std::vector<int>() : std::vector<int>(prevPart.begin() + 1, prevPart.end());
            const size_t accepted = std::min(toks.size(), static_cast<size_t>(std::max(0, chosen.resultLen)));
            past.insert(past.end(), toks.begin(), toks.begin() + static_cast<long>(accepted));
        }

        int delta = chosen.seekDelta;
        if (toks.size() >= 2 && toks.back() > beg && toks[toks.size() - 2] < beg)
            delta = std::min(seekEnd - seek, 3000);
        seek += std::max(1, delta);
        first = false;
        ++windowIndex;
    }
    return results;
}

} // namespace engine
