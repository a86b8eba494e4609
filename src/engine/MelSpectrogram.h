#pragma once

#include <vector>

namespace engine {

// The log-mel spectrogram of a whole recording, band-major: value(band, frame) = data[band * nLen + frame].
struct MelSpectrogram
{
    int nMel = 0;
    int nLen = 0;    // frames including the 30 s of padding
    int nLenOrg = 0; // frames that belong to the audio
    std::vector<float> data;
};

} // namespace engine
