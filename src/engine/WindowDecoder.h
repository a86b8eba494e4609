#pragma once

#include "engine/DecodingOptions.h"
#include "engine/WhisperConstants.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {

class Decoder;
class WhisperModel;

struct WindowRequest
{
    std::vector<int> prompt;
    int sotIndex = 0; // row of start-of-transcript in the prompt (for the no-speech probability)
    float temperature = 0.0f;
    bool noTimestamps = false;
    bool suppressBlank = true;
    int maxInitialTimestamp = -1; // in timestamp steps (50 = 1 s); negative: no limit
    int maxTokens = 1;            // tokens sampled at most (the caller's sample length)
    int seek = 0;                 // window start, in 10 ms frames
    int seekEnd = 0;              // end of the audio, in 10 ms frames
    int topK = 5;
    std::mt19937_64 *rng = nullptr;
    int windowIndex = 0;
    const std::function<void(const DecodingStep &)> *onStep = nullptr; // null: no trace
};

struct WindowAttempt
{
    std::vector<int> tokens;       // cut to the accepted length unless the attempt failed
    std::vector<float> logProbs;   // per token
    std::vector<int> timestampIds; // most probable timestamp at each step (the token itself for timestamps)
    int resultLen = 0;
    int seekDelta = whisper::kWindowFrames;
    bool failed = false;
    float temperature = 0.0f;
    double noSpeechProb = 0;
    double sumLogProb = 0;
    double avgLogProb = 0; // sum / (tokens + 1)
    double firstLogProb = 0;
    std::string text;
    double compressionRatio = 0;
};

// The sampling loop of one window at one temperature, with the suppression and timestamp rules.
class WindowDecoder
{
public:
    WindowDecoder(const WhisperModel &model, Decoder &decoder);
    WindowAttempt run(const WindowRequest &request);
    // Applies the logit rules in place and returns the log-probabilities (exposed for tests).
    void filterLogits(std::vector<float> &logits, std::vector<float> &logProbs,
                      const std::vector<int> &tokens, const WindowRequest &request, bool hasTimestamp,
                      int seekDelta) const;

private:
    // Where the sampling of a window stands: the last timestamp, the tokens accepted so far.
    struct SamplingState
    {
        bool hasTimestamp = false;
        int seekDelta = whisper::kWindowFrames; // frames the window moves on by
        int resultLen = 0;                      // tokens accepted
        bool failed = false;
        // Takes the token of `step`; true when sampling stops there.
        bool accept(int id, int step, int lastStep, const WindowRequest &request, int endOfText,
                    int timestampBegin);
    };

    void finish(WindowAttempt &attempt, const SamplingState &state) const;
    void reportStep(const WindowRequest &request, int step, int token,
                    const std::vector<float> &logits) const;

    const WhisperModel &m_model;
    Decoder &m_decoder;
};

// Text bytes divided by their zlib-compressed size (0 for an empty text).
double compressionRatio(const std::string &text);

} // namespace engine
