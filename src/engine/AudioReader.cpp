/*
 * Turns an audio file into mono float32 samples at 16 kHz in two stages. read() opens the file
 * with libsndfile, checks the header's channel count and rate, and gathers every interleaved
 * frame. toMono16k() then averages each frame's channels and, unless the rate is already 16 kHz,
 * resamples the mono signal in one soxr call. Both stages report failure as an EngineError whose
 * text is a sentence that can be shown to the user.
 */
#include "engine/AudioReader.h"

#include "engine/Engine.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <memory>

namespace {

// libsndfile's messages sometimes end with a period of their own.
std::string sndfileMessage(SNDFILE *file)
{
    std::string m = sf_strerror(file);
    // Strips trailing periods, spaces and newlines so the message can be placed inside a sentence
    // that ends with exactly one period.
    while (!m.empty() && (m.back() == '.' || m.back() == ' ' || m.back() == '\n'))
        m.pop_back();
    return m;
}

} // namespace

namespace engine {

std::vector<float> AudioReader::read(const std::string &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    // When sf_open fails there is no handle, so the message below passes nullptr, for which
    // sf_strerror reports the library's last open error.
    if (!file)
        throw EngineError("The audio file \"" + path + "\" cannot be read: " + sndfileMessage(nullptr) + ".");
    // The guard closes the file on every way out, including the throws below.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE *)> guard(file, sf_close);
    // The channel count must lie in 1..64 and the rate in 1000..768000 Hz; anything else is
    // rejected before any samples are read.
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1000 || info.samplerate > 768000)
        throw EngineError("The audio file \"" + path + "\" has an unsupported format.");

    // Read in blocks rather than trusting the frame count of the header.
    std::vector<float> interleaved;
    // sf_readf_float counts frames, so one block holds 65536 frames of every channel; for a stereo
    // file that is 131072 floats.
    std::vector<float> block(static_cast<size_t>(info.channels) * 65536);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 65536);
        if (got <= 0)
            break;
        // Only the frames actually read are copied, so a short last block leaves no stale samples
        // behind.
        interleaved.insert(interleaved.end(), block.begin(), block.begin() + got * info.channels);
    }
    // A read that stops on an error looks the same as the end of the file, so sf_error tells the
    // two apart afterwards.
    if (sf_error(file) != SF_ERR_NO_ERROR)
        throw EngineError("The audio file \"" + path + "\" is damaged: " + sndfileMessage(file) + ".");
    return toMono16k(interleaved, info.channels, info.samplerate);
}

std::vector<float> AudioReader::toMono16k(const std::vector<float> &interleaved, int channels, double sampleRate)
{
    // Samples left over that do not fill a whole frame are dropped by the integer division.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        const float v = sum / static_cast<float>(channels);
        // A NaN or infinite average becomes silence, so it cannot spread through the resampler and
        // the model.
        mono[i] = std::isfinite(v) ? v : 0.0f;
    }
    if (sampleRate == kSampleRate || frames == 0)
        return mono;

    // The output length rounds up. For example, 1000 frames at 44100 Hz give 1000 × 16000 / 44100
    // ≈ 362.8, so room is made for 363 samples.
    const size_t outLen = static_cast<size_t>(std::ceil(static_cast<double>(frames) * kSampleRate / sampleRate));
    std::vector<float> out(outLen);
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t err = soxr_oneshot(sampleRate, kSampleRate, 1, mono.data(), frames, nullptr, out.data(), outLen,
                                          &done, &io, &quality, nullptr);
    if (err)
        throw EngineError(std::string("The audio could not be resampled to 16 kHz: ") + soxr_strerror(err) + ".");
    // soxr_oneshot reports in done how many samples it wrote, which may be fewer than the room
    // given, so the vector shrinks to that count.
    out.resize(done);
    return out;
}

} // namespace engine
