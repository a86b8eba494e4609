#pragma once

#include "engine/DecodingOptions.h"
#include "engine/TranscriptionResult.h"
#include "engine/WindowDecoder.h"

#include <random>
#include <string>
#include <vector>

namespace engine {

class Decoder;
class Encoder;
class MelStream;
class WhisperModel;

// One transcription of a recording: the windows in order, each decoded at the temperatures the
// options allow, its segments cut at the timestamps, and its accepted text carried into the next
// window's prompt.
class TranscriptionRun
{
public:
    TranscriptionRun(const WhisperModel &model, Encoder &encoder, Decoder &decoder, MelStream &mel,
                     const DecodingOptions &options);
    std::vector<TranscriptionResult> run();

private:
    void encodeWindow(int seek);
    int resolveLanguage();
    std::vector<int> startSequence(int language) const;
    std::vector<float> temperatures() const;
    // [prev] + the latest earlier text that fits, or nothing (none yet, or too hot to help).
    std::vector<int> previousTextPrefix(float temperature) const;
    WindowRequest request(float temperature, int seek, const std::vector<int> &prefix) const;
    // The attempt kept for the window at `seek`; `usedPrefix` receives the earlier text its prompt held.
    WindowAttempt decodeWithFallback(int seek, std::vector<int> &usedPrefix);
    bool isSilent(const WindowAttempt &attempt) const;
    bool needsFallback(const WindowAttempt &attempt) const;
    TranscriptionResult resultOf(const WindowAttempt &attempt, int seek) const;
    void addSegment(TranscriptionResult &result, const WindowAttempt &attempt, int startFrame, int endFrame,
                    size_t fromToken, size_t toToken) const;
    void rememberAcceptedText(const WindowAttempt &attempt, const std::vector<int> &usedPrefix);
    int nextSeek(const WindowAttempt &attempt, int seek) const;

    const WhisperModel &m_model;
    Encoder &m_encoder;
    Decoder &m_decoder;
    MelStream &m_mel;
    const DecodingOptions &m_options;
    WindowDecoder m_windowDecoder;

    std::vector<float> m_window; // the mel frames of the window being encoded
    std::vector<int> m_startSequence;
    std::vector<float> m_temperatures;
    std::string m_language;
    bool m_noTimestamps = false;
    int m_seekEnd = 0;
    int m_clipFrames = 0;
    int m_maxTokens = 0;
    int m_windowIndex = 0;
    std::vector<int> m_past; // accepted tokens of earlier windows
    std::mt19937_64 m_rng;
};

} // namespace engine
