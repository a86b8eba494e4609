#pragma once

#include <vector>

namespace engine {

// The log-mel energies of one recording, band after band: the value of `band` at `frame` is
// data[band * frameCount + frame]. Frames are 10 ms apart.
struct LogMelEnergies
{
    int bandCount = 0;
    // All frames kept: the recording and then 30 s of silence, so every 30 s window the
    // encoder takes, the last included, is whole.
    int frameCount = 0;
    // The frames of the recording alone; transcription ends after the last of them.
    int audioFrameCount = 0;
    std::vector<float> data;
};

} // namespace engine
