#pragma once

#include <string>
#include <vector>

namespace engine {

// Reads any file libsndfile understands (CAF, WAV, FLAC, Ogg ...) as mono float32 at 16 kHz.
class AudioReader
{
public:
    static constexpr int kSampleRate = 16000;
    static std::vector<float> read(const std::string &path);
    // Averages the channels of interleaved frames and resamples to 16 kHz.
    static std::vector<float> toMono16k(const std::vector<float> &interleaved, int channels, double sampleRate);
};

} // namespace engine
