#pragma once

#include <vector>

namespace engine {

// The log-mel spectrogram of a whole recording, band by band:
// value(band, frame) = data[band * frameCount + frame].
struct MelSpectrogram
{
    int bandCount = 0;
    int frameCount = 0;      // frames including the 30 s of padding
    int audioFrameCount = 0; // frames that belong to the audio
    std::vector<float> data;
};

} // namespace engine
