/*
 * Wraps a loaded model with the thread pool, encoder and decoder built over it, and routes every
 * call through them. setThreads is the only place that builds these three, and it rebuilds them
 * together, so the encoder and decoder always run on the pool of the current thread count. The
 * low-level calls share one decoder state: encode sets the audio, decodeLogits starts a token
 * sequence and decodeNext extends it, so they must come in that order. Both transcription calls
 * turn their input into a sample source, stream its mel frames and hand them to a
 * TranscriptionRun, one transcription at a time under a mutex.
 */
#include "engine/WhisperEngine.h"

#include "engine/AudioFileSource.h"
#include "engine/Decoder.h"
#include "engine/Encoder.h"
#include "engine/LogMel.h"
#include "engine/MelStream.h"
#include "engine/ModelLoader.h"
#include "engine/SampleBufferSource.h"
#include "engine/ThreadPool.h"
#include "engine/TranscriptionRun.h"
#include "engine/WhisperConstants.h"
#include "engine/WhisperModel.h"

#include <cblas.h>

#include <algorithm>
#include <thread>

namespace engine {

namespace {

constexpr int kMaxThreads = 256;
// More threads than this gain nothing on these models: the per-token work is too small to share.
constexpr unsigned kMaxDefaultThreads = 8;

// When the core count is unknown (hardware_concurrency gives 0), four threads are assumed. The
// result always lies in 1..8, so 16 cores give 8.
int defaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores == 0 ? 4u : cores, 1u, kMaxDefaultThreads));
}

} // namespace

// Options for a plain greedy decode: English, temperature 0 with no fallback temperatures, blanks
// suppressed, and neither the compression-ratio check nor the first-token check.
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
    // Zero or a negative count picks the default, and larger requests stop at 256. An unchanged
    // count keeps the existing pool and parts.
    const int count = threads > 0 ? std::min(threads, kMaxThreads) : defaultThreads();
    if (m_pool && count == m_threads)
        return;
    m_threads = count;
    // Every product runs inside one part of the engine's own pool; OpenBLAS's threads would only compete.
    openblas_set_num_threads(1);
    // The decoder and encoder are destroyed first, so neither outlives the pool it was built on.
    // Both are then rebuilt on the new pool, which drops any audio or cache state they held.
    m_decoder.reset();
    m_encoder.reset();
    m_pool = std::make_unique<ThreadPool>(count);
    m_encoder = std::make_unique<Encoder>(*m_model, *m_pool);
    m_decoder = std::make_unique<Decoder>(*m_model, *m_pool);
}

ModelInfo WhisperEngine::info() const
{
    const Hparams &h = m_model->hparams;
    const Vocabulary &vocabulary = m_model->vocabulary;
    ModelInfo info;
    info.nVocab = h.nVocab;
    info.nAudioCtx = h.nAudioCtx;
    info.nAudioState = h.nAudioState;
    info.nAudioHead = h.nAudioHead;
    info.nAudioLayer = h.nAudioLayer;
    info.nTextCtx = h.nTextCtx;
    info.nTextState = h.nTextState;
    info.nTextHead = h.nTextHead;
    info.nTextLayer = h.nTextLayer;
    info.nMels = h.nMels;
    info.ftype = h.ftype;
    info.tensorCount = m_model->tensorCount;
    info.multilingual = vocabulary.multilingual();
    info.endOfText = vocabulary.eot();
    info.timestampBegin = vocabulary.timestampBegin();
    info.languageCount = vocabulary.languageCount();
    return info;
}

std::vector<float> WhisperEngine::readAudio(const std::string &path)
{
    return AudioFileSource::readAll(path);
}

LogMelEnergies WhisperEngine::logMel(const std::vector<float> &pcm16k) const
{
    return LogMel::compute(pcm16k, m_model->melFilters, m_model->hparams.nMels, m_pool.get());
}

void WhisperEngine::encode(const LogMelEnergies &mel, int seek)
{
    if (mel.bandCount != m_model->hparams.nMels)
        throw EngineError("The log-mel energies do not have the model's number of mel bands.");
    // There are two mel frames per encoder position, so an audio context of 1500 gives a
    // 3000-frame window.
    const int frames = 2 * m_model->hparams.nAudioCtx;
    m_window.resize(static_cast<size_t>(mel.bandCount) * frames);
    LogMel::window(mel, seek, frames, m_window.data());
    m_encoder->encode(m_window.data());
    // The decoder's cross-attention reads this output until the next encode.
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
    // The whole sequence ran in one pass, so the wanted logits sit at its last position,
    // tokens.size() - 1.
    m_decoder->logits(static_cast<int>(tokens.size()) - 1, logits.data());
    return logits;
}

std::vector<float> WhisperEngine::decodeNext(int token)
{
    m_decoder->forward(&token, 1);
    std::vector<float> logits(static_cast<size_t>(m_model->hparams.nVocab));
    // Only one token ran in this pass, so its logits are at position 0.
    m_decoder->logits(0, logits.data());
    return logits;
}

std::vector<float> WhisperEngine::languageProbabilities()
{
    const int sot = m_model->vocabulary.sot();
    // The language distribution is read from the logits that follow start-of-transcript alone.
    return languageProbabilitiesFromLogits(decodeLogits({sot}), sot);
}

int WhisperEngine::detectLanguage()
{
    const std::vector<float> probabilities = languageProbabilities();
    // Only real languages: in a 99-language model the hundredth slot is the translate token.
    const int count = std::min(whisper::kLanguageSlots, m_model->vocabulary.languageCount());
    // max_element keeps the first maximum, so ties go to the lowest language id.
    return static_cast<int>(std::max_element(probabilities.begin(), probabilities.begin() + count) -
                            probabilities.begin());
}

std::vector<TranscriptionResult> WhisperEngine::transcribe(const std::string &audioPath,
                                                           const DecodingOptions &options)
{
    AudioFileSource source(audioPath);
    return transcribeSource(source, options);
}

std::vector<TranscriptionResult> WhisperEngine::transcribeSamples(const std::vector<float> &pcm,
                                                                  const DecodingOptions &options)
{
    SampleBufferSource source(pcm);
    return transcribeSource(source, options);
}

std::vector<TranscriptionResult> WhisperEngine::transcribeSource(SampleSource &source,
                                                                 const DecodingOptions &options)
{
    // The lock is taken before the thread count changes, so a rebuild never replaces the encoder
    // or decoder while another transcription is using them.
    std::lock_guard lock(m_transcribing);
    if (options.threads > 0)
        setThreads(options.threads);
    MelStream mel(source, m_model->melFilters, m_model->hparams.nMels, m_pool.get());
    // Audio with no samples gives an empty result and runs no decode.
    if (mel.samples() == 0)
        return {};
    TranscriptionRun run(*m_model, *m_encoder, *m_decoder, mel, options);
    return run.run();
}

} // namespace engine
