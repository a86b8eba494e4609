#pragma once

#include "engine/DecodingOptions.h"
#include "engine/EngineError.h"
#include "engine/Languages.h"
#include "engine/LogMelEnergies.h"
#include "engine/ModelInfo.h"
#include "engine/TranscriptionResult.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class WhisperModel;
class Encoder;
class Decoder;
class SampleSource;
class ThreadPool;

// A loaded Whisper model and the means to run it. The model's weights and the network's parts stay
// inside the engine: callers see options, results and the few low-level calls tools and tests need.
class WhisperEngine
{
public:
    // Loads the single ggml-*.bin file in `folderOrFile` (or the file itself). Throws EngineError.
    static std::unique_ptr<WhisperEngine> fromPath(const std::string &folderOrFile, int threads = 0);
    ~WhisperEngine();

    // Reads the file window by window: memory does not grow with the recording's length.
    std::vector<TranscriptionResult> transcribe(const std::string &audioPath, const DecodingOptions &options);
    std::vector<TranscriptionResult> transcribeSamples(const std::vector<float> &pcm16k,
                                                       const DecodingOptions &options);

    // Lower-level calls for tests and tools.
    ModelInfo info() const;
    void setThreads(int threads);
    int threads() const { return m_threads; }
    static std::vector<float> readAudio(const std::string &path); // the whole file, mono, 16 kHz
    LogMelEnergies logMel(const std::vector<float> &pcm16k) const;
    // Encodes one window of frames from `seek` on and keeps the result for the following decode calls.
    void encode(const LogMelEnergies &mel, int seek);
    // Decodes `tokens` at positions 0.. (clearing the self-attention cache); returns the last token's logits.
    std::vector<float> decodeLogits(const std::vector<int> &tokens);
    // Decodes one more token after the previous decode call, keeping the cache; returns its logits.
    std::vector<float> decodeNext(int token);
    // Probabilities of the language ids on the window encoded last.
    std::vector<float> languageProbabilities();
    // The most probable language id of the window encoded last.
    int detectLanguage();
    // The encoder output of the last encode (n_audio_ctx rows of n_audio_state).
    const std::vector<float> &encoderOutput() const;

private:
    explicit WhisperEngine(std::unique_ptr<WhisperModel> model, int threads);
    std::vector<TranscriptionResult> transcribeSource(SampleSource &source, const DecodingOptions &options);

    std::unique_ptr<WhisperModel> m_model;
    std::unique_ptr<ThreadPool> m_pool;
    std::vector<float> m_window;
    std::mutex m_transcribing; // one transcription at a time: the caches are shared
    std::unique_ptr<Encoder> m_encoder;
    std::unique_ptr<Decoder> m_decoder;
    int m_threads = 1;
};

} // namespace engine
