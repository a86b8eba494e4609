/*
 * Serves samples already held in a vector as a SampleSource: each read copies the next slice, and
 * rewind starts over from the first sample.
 */
#pragma once

#include "engine/SampleSource.h"

#include <algorithm>
#include <vector>

namespace engine {

// Samples already in memory.
class SampleBufferSource : public SampleSource
{
public:
    explicit SampleBufferSource(const std::vector<float> &samples)
        : m_samples(samples)
    {
    }

    size_t read(float *out, size_t count) override
    {
        const size_t n = std::min(count, m_samples.size() - m_position);
        std::copy_n(m_samples.begin() + static_cast<long>(m_position), n, out);
        m_position += n;
        return n;
    }
    void rewind() override { m_position = 0; }

private:
    // Held by reference, so the vector must outlive this source.
    const std::vector<float> &m_samples;
    size_t m_position = 0;
};

} // namespace engine
