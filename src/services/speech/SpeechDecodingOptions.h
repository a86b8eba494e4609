#pragma once

#include <QString>

#include <optional>

// What the driver asks of one transcription. The engine's own choices (threads, sampling seed,
// conditioning on earlier windows) are left to it; options our engine has no use for (verbose
// output, word timestamps, prompt and prefix tokens, chunking) are not carried.
struct SpeechDecodingOptions
{
    enum class Task { transcribe, translate };

    Task task = Task::transcribe;
    std::optional<QString> language; // none: detected on the first window
    float temperature = 0.0f;
    float temperatureIncrementOnFallback = 0.2f;
    int temperatureFallbackCount = 1;
    int sampleLength = 224;
    int topK = 5;
    bool usePrefillPrompt = true;
    bool detectLanguage = false;
    bool skipSpecialTokens = true;
    bool withoutTimestamps = true;
    bool wordTimestamps = false;
    double windowClipTime = 1.0;
    bool suppressBlank = false;
    std::optional<double> compressionRatioThreshold = 2.4;
    std::optional<double> logProbThreshold = -1.0;
    std::optional<double> firstTokenLogProbThreshold = -1.5;
    std::optional<double> noSpeechThreshold = 0.6;
    int concurrentWorkerCount = 16;

    friend bool operator==(const SpeechDecodingOptions &, const SpeechDecodingOptions &) = default;
};
