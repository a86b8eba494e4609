#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Every failure of the engine (unusable model file, unreadable audio, bad options).
// what() is a complete English sentence that can be shown to the user.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Task { Transcribe, Translate };

// One sampling step of one window, for tracing a decode: the chosen token and the best other
// token, with their logits after the decoding rules (their difference is the log-probability margin).
struct DecodingStep
{
    int window = 0;     // index of the decoded window, from 0
    double seek = 0;    // window start, seconds
    float temperature = 0.0f;
    int step = 0;       // index of the sampled token within the window's attempt, from 0
    int token = 0;
    float logit = 0.0f;
    int runnerUp = -1;  // -1 when every other token was ruled out
    float runnerUpLogit = 0.0f;
};

struct DecodingOptions
{
    Task task = Task::Transcribe;
    std::optional<std::string> language; // nullopt (or "auto"): detect on the first window
    float temperature = 0.0f;
    float temperatureIncrementOnFallback = 0.2f;
    int temperatureFallbackCount = 5; // number of fallbacks after the first temperature
    int sampleLength = 224;           // max tokens decoded per window
    int topK = 5;
    bool usePrefillPrompt = true;
    bool withoutTimestamps = false;
    bool suppressBlank = true;
    bool skipSpecialTokens = true;
    std::optional<double> compressionRatioThreshold = 2.4;
    std::optional<double> logProbThreshold = -1.0;
    std::optional<double> firstTokenLogProbThreshold = -1.5;
    std::optional<double> noSpeechThreshold = 0.6;
    double windowClipTime = 1.0; // seconds
    int threads = 0;             // 0: the engine picks
    uint64_t seed = 0;           // sampling at T > 0 is reproducible
    // Earlier windows' text conditions the next window (as the reference decoders do).
    bool conditionOnPreviousText = true;
    // Latest time the first timestamp of a window may name (seconds); nullopt: no limit.
    std::optional<double> maxInitialTimestamp = 1.0;
    // Called at every sampling step of every attempt when set (tools and tests trace decodes with it).
    std::function<void(const DecodingStep &)> onStep;
};

struct Segment
{
    double start = 0, end = 0; // seconds from the start of the audio
    std::string text;
    std::vector<int> tokens;
    double avgLogProb = 0, noSpeechProb = 0, compressionRatio = 0, temperature = 0;
};

// One per decoded window.
struct TranscriptionResult
{
    std::string text;
    std::string language;
    std::vector<Segment> segments;
    std::vector<int> tokens; // every token the window accepted, timestamps included
    double seek = 0;         // window start, seconds
};

struct ModelInfo
{
    int nVocab = 0, nAudioCtx = 0, nAudioState = 0, nAudioHead = 0, nAudioLayer = 0;
    int nTextCtx = 0, nTextState = 0, nTextHead = 0, nTextLayer = 0, nMels = 0, ftype = 0;
    int tensorCount = 0;
    bool multilingual = false;
};

// The log-mel spectrogram of a whole recording, band-major: value(band, frame) = data[band * nLen + frame].
struct MelSpectrogram
{
    int nMel = 0;
    int nLen = 0;    // frames including the 30 s of padding
    int nLenOrg = 0; // frames that belong to the audio
    std::vector<float> data;
};

class WhisperModel;
class Encoder;
class Decoder;
class ThreadPool;

class WhisperEngine
{
public:
    // Loads the single ggml-*.bin file in `folderOrFile` (or the file itself). Throws EngineError.
    static std::unique_ptr<WhisperEngine> fromPath(const std::string &folderOrFile, int threads = 0);
    ~WhisperEngine();

    std::vector<TranscriptionResult> transcribe(const std::string &audioPath, const DecodingOptions &options);
    std::vector<TranscriptionResult> transcribeSamples(const std::vector<float> &pcm16k, const DecodingOptions &options);

    // Lower-level calls for tests and tools.
    ModelInfo info() const;
    void setThreads(int threads);
    int threads() const { return m_threads; }
    static std::vector<float> readAudio(const std::string &path); // mono, 16 kHz
    MelSpectrogram logMel(const std::vector<float> &pcm16k) const;
    // Encodes frames [seek, seek + 3000) and keeps the result for the following decode calls.
    void encode(const MelSpectrogram &mel, int seek);
    // Decodes `tokens` at positions 0.. (clearing the self-attention cache); returns the last token's logits.
    std::vector<float> decodeLogits(const std::vector<int> &tokens);
    // Decodes one more token after the previous decode call, keeping the cache; returns its logits.
    std::vector<float> decodeNext(int token);
    // Probabilities of the 100 language ids on the window encoded last.
    std::vector<float> languageProbabilities();
    // The most probable language id of the window encoded last.
    int detectLanguage();
    // The encoder output of the last encode (n_audio_ctx rows of n_audio_state).
    const std::vector<float> &encoderOutput() const;

    const WhisperModel &model() const { return *m_model; }

private:
    explicit WhisperEngine(std::unique_ptr<WhisperModel> model, int threads);

    std::unique_ptr<WhisperModel> m_model;
    std::unique_ptr<ThreadPool> m_pool;
    std::vector<float> m_window;
    std::mutex m_transcribing; // one transcription at a time: the caches are shared
    std::unique_ptr<Encoder> m_encoder;
    std::unique_ptr<Decoder> m_decoder;
    int m_threads = 1;
};

// Greedy decoding at temperature 0 without fallback, in English, with the reference decoder's
// window rules (the transcribe tool and the reference checks use it).
DecodingOptions greedyReferenceOptions(bool timestamps);

// Language code of a language id (0 = "en" ...), empty when out of range; and the reverse (-1 when unknown).
std::string languageCode(int languageId);
int languageId(const std::string &codeOrName);

} // namespace engine
