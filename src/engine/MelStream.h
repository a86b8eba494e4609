#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

class SampleSource;
class ThreadPool;

// The log-mel energies of a recording, computed window by window from a sample source, with
// the same values as the whole-recording front end (LogMel::compute). The values are clamped
// below the loudest frame of the whole recording, so the source is walked once for that first;
// afterwards only the samples and frames of the current window are held, however long the recording.
class MelStream
{
public:
    MelStream(SampleSource &source, const std::vector<float> &filters, int bandCount, ThreadPool *pool);

    size_t samples() const { return m_samples; }
    int frameCount() const { return m_frameCount; }           // with the 30 s of padding
    int audioFrameCount() const { return m_audioFrameCount; } // those that belong to the audio
    // Frames [seek, seek + frames) of every band (band-major); frames past the padding are 0.
    // Windows must move forward: frames before the previous window's start are gone.
    void window(int seek, int frames, float *out);

private:
    struct Block
    {
        int index = 0;
        std::vector<float> raw; // frames x bandCount, before clamping
    };

    void restart();
    // Makes padded samples [.., end) available (zeros after the audio).
    void fill(size_t end);
    // Drops padded samples before `begin`.
    void discard(size_t begin);
    // Computes blocks [first, last) into `out` (in parallel); false when the audio has fewer frames.
    void computeBlocks(int first, int last, std::vector<Block> &out);
    int blockCount(int index) const;

    SampleSource &m_source;
    const std::vector<float> &m_filters;
    int m_bandCount;
    ThreadPool *m_pool;

    size_t m_samples = 0; // the audio's samples (known after the first walk)
    bool m_samplesKnown = false;
    int m_frameCount = 0, m_audioFrameCount = 0;
    float m_max = -1e30f;

    // Padded samples (reflected start, audio, zeros) from padded index m_bufferStart on.
    std::vector<float> m_buffer;
    size_t m_bufferStart = 0;
    size_t m_pcmRead = 0;
    bool m_sourceDone = false;
    std::deque<Block> m_blocks; // consecutive blocks around the current window
};

} // namespace engine
