#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class Task { Transcribe, Translate };

// One sampling step of one window, for tracing a decode: the chosen token and the best other
// token, with their logits after the decoding rules (their difference is the log-probability margin).
struct DecodingStep
{
    int window = 0;  // index of the decoded window, from 0
    double seek = 0; // window start, seconds
    float temperature = 0.0f;
    int step = 0; // index of the sampled token within the window's attempt, from 0
    int token = 0;
    float logit = 0.0f;
    int runnerUp = -1; // -1 when every other token was ruled out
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

// Greedy decoding at temperature 0 without fallback, in English, with the reference decoder's
// window rules (the transcribe tool and the reference checks use it).
DecodingOptions greedyReferenceOptions(bool timestamps);

} // namespace engine
