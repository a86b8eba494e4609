#pragma once

#include "engine/SampleSource.h"

#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
struct soxr;

namespace engine {

// Any file libsndfile understands (CAF, WAV, FLAC, Ogg ...), read block by block, its channels
// averaged and resampled to 16 kHz as it goes: memory stays the same whatever the length.
class AudioFileSource : public SampleSource
{
public:
    static constexpr int kSampleRate = 16000;

    // Throws EngineError when the file cannot be opened or its header is impossible.
    explicit AudioFileSource(const std::string &path);
    ~AudioFileSource() override;

    size_t read(float *out, size_t count) override;
    void rewind() override;

    // The whole file at once (for tools and tests; transcription streams).
    static std::vector<float> readAll(const std::string &path);

private:
    void open();
    void startResampler();
    // Decodes the next block of the file into m_pending; false at the end.
    bool refill();

    std::string m_path;
    int m_channels = 0;
    double m_rate = 0;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE *)> m_file{nullptr, nullptr};
    std::unique_ptr<soxr, void (*)(soxr *)> m_resampler{nullptr, nullptr};
    std::vector<float> m_block, m_mono, m_pending;
    size_t m_pendingPos = 0;
    bool m_fileDone = false, m_flushed = false;
};

} // namespace engine
