#pragma once

#include <vector>

namespace engine {

// What the encoder reads of one recording: its log-mel energies, each band's frames stored
// one after another, so the value of `band` at `frame` is data[band * frameCount + frame].
struct MelSpectrogram
{
    int bandCount = 0;
    // Every frame stored: the recording followed by a silent tail long enough that the last
    // window the encoder reads is always whole.
    int frameCount = 0;
    // The frames the recording itself fills; decoding stops there, not at the silent tail.
    int audioFrameCount = 0;
    std::vector<float> data;
};

} // namespace engine
