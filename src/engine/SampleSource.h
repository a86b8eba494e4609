#pragma once

#include <cstddef>

namespace engine {

// Mono 16 kHz samples read front to back, as often as needed: a recording is walked twice
// (once for the loudness of the whole, once window by window) without being held in memory.
class SampleSource
{
public:
    virtual ~SampleSource() = default;
    // Up to `count` samples into `out`; 0 at the end.
    virtual size_t read(float *out, size_t count) = 0;
    // Back to the first sample.
    virtual void rewind() = 0;
};

} // namespace engine
