#pragma once

#include "engine/Engine.h"

#include <vector>

namespace engine {

class ThreadPool;

// The log-mel front end: 400-point periodic-Hann frames every 160 samples, power spectrum,
// the model's own mel filters, log10, clamped to 8 below the maximum and scaled.
class LogMel
{
public:
    static constexpr int kFftSize = 400;
    static constexpr int kHop = 160;
    static constexpr int kBins = kFftSize / 2 + 1;
    static constexpr int kChunkSamples = 480000;

    static MelSpectrogram compute(const std::vector<float> &pcm, const std::vector<float> &filters, int nMel,
                                  ThreadPool *pool = nullptr);
    // Frames [seek, seek + frames) of every band; frames past the end are 0.
    static void window(const MelSpectrogram &mel, int seek, int frames, float *out);
};

} // namespace engine
