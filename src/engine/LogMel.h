#pragma once

#include "engine/LogMelEnergies.h"

#include <algorithm>
#include <cstddef>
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

    // Frames per block: the whole-recording and the streamed front ends cut the frames alike, so
    // they compute every value the same way.
    static constexpr int kBlockFrames = 256;
    // The reflected start before the first sample.
    static constexpr int kPadding = kFftSize / 2;

    // log10 of the mel energies (before clamping and scaling) of `count` frames, the first
    // starting at `padded` (frame i reads padded[i * kHop .. i * kHop + kFftSize)); `out` is
    // count rows of bandCount. `scratch` is reused between calls.
    static void rawBlock(const float *padded, int count, const std::vector<float> &filters, int bandCount,
                         float *out, std::vector<float> &scratch);
    // The final value of a raw value, given the largest raw value of the recording.
    static float scaled(float raw, float recordingMax)
    {
        return (std::max(raw, recordingMax - 8.0f) + 4.0f) / 4.0f;
    }
    // Frames of n samples: all that are kept, 30 s of silence after the recording included,
    // and those of the recording alone.
    static int frameCount(size_t samples) { return static_cast<int>((samples + kChunkSamples) / kHop); }
    static int audioFrameCount(size_t samples)
    {
        // Truncating division, as the reference front end counts the frames of the audio.
        return static_cast<int>(1 + (static_cast<long long>(samples) + kPadding - kFftSize) / kHop);
    }

    static LogMelEnergies compute(const std::vector<float> &pcm, const std::vector<float> &filters,
                                  int bandCount, ThreadPool *pool = nullptr);
    // Frames [seek, seek + frames) of every band; frames past the end are 0.
    static void window(const LogMelEnergies &mel, int seek, int frames, float *out);
};

} // namespace engine
