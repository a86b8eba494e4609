#include "engine/AudioFileSource.h"

#include "engine/EngineError.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kBlockFrames = 16384;
// Beyond these the header cannot describe real audio (the fastest studio rates are 768 kHz).
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxChannels = 64;

// libsndfile's messages sometimes end with a period of their own.
std::string sndfileMessage(SNDFILE *file)
{
    std::string m = sf_strerror(file);
    while (!m.empty() && (m.back() == '.' || m.back() == ' ' || m.back() == '\n'))
        m.pop_back();
    return m;
}

// libsndfile's own check of the header values it parsed (SFE_BAD_SF_INFO, "SF_INFO struct
// incomplete"; its internal numbers are not in sndfile.h). A zero channel count and an unknown
// format have messages of their own, so what trips it is a sample rate of 0 or one beyond 2^31.
constexpr int kSndfileRejectedInfo = 24;

std::string invalidHeader(const std::string &path, const std::string &fault)
{
    return "The audio file \"" + path + "\" has an invalid header: " + fault + ".";
}

} // namespace

AudioFileSource::AudioFileSource(const std::string &path)
    : m_path(path)
{
    open();
}

AudioFileSource::~AudioFileSource() = default;

void AudioFileSource::open()
{
    SF_INFO info{};
    SNDFILE *file = sf_open(m_path.c_str(), SFM_READ, &info);
    if (!file) {
        if (sf_error(nullptr) == kSndfileRejectedInfo)
            throw EngineError(invalidHeader(m_path, "its sample rate is impossible"));
        throw EngineError("The audio file \"" + m_path + "\" cannot be read: " + sndfileMessage(nullptr) +
                          ".");
    }
    m_file = std::unique_ptr<SNDFILE, int (*)(SNDFILE *)>(file, sf_close);
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        throw EngineError(invalidHeader(
            m_path, "its sample rate of " + std::to_string(info.samplerate) + " Hz is impossible"));
    if (info.channels < 1 || info.channels > kMaxChannels)
        throw EngineError(invalidHeader(
            m_path, "its channel count of " + std::to_string(info.channels) + " is impossible"));
    m_channels = info.channels;
    m_rate = info.samplerate;
    m_block.resize(static_cast<size_t>(m_channels) * kBlockFrames);
    m_mono.resize(kBlockFrames);
    m_pending.clear();
    m_pendingPos = 0;
    m_fileDone = false;
    m_flushed = false;
    startResampler();
}

void AudioFileSource::startResampler()
{
    m_resampler.reset();
    if (m_rate == kSampleRate)
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(m_rate, kSampleRate, 1, &error, &io, &quality, nullptr);
    if (error)
        throw EngineError(std::string("The audio could not be resampled to 16 kHz: ") + soxr_strerror(error) +
                          ".");
    m_resampler = std::unique_ptr<soxr, void (*)(soxr *)>(resampler, soxr_delete);
}

void AudioFileSource::rewind()
{
    if (sf_seek(m_file.get(), 0, SEEK_SET) != 0) {
        open(); // not seekable: start over
        return;
    }
    m_pending.clear();
    m_pendingPos = 0;
    m_fileDone = false;
    m_flushed = false;
    startResampler();
}

bool AudioFileSource::refill()
{
    m_pending.clear();
    m_pendingPos = 0;
    size_t frames = 0;
    if (!m_fileDone) {
        const sf_count_t got = sf_readf_float(m_file.get(), m_block.data(), kBlockFrames);
        if (got <= 0) {
            m_fileDone = true;
            if (sf_error(m_file.get()) != SF_ERR_NO_ERROR)
                throw EngineError("The audio file \"" + m_path +
                                  "\" is damaged: " + sndfileMessage(m_file.get()) + ".");
        }
        frames = got > 0 ? static_cast<size_t>(got) : 0;
        for (size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < m_channels; ++c)
                sum += m_block[i * static_cast<size_t>(m_channels) + static_cast<size_t>(c)];
            const float v = sum / static_cast<float>(m_channels);
            m_mono[i] = std::isfinite(v) ? v : 0.0f;
        }
    }
    if (!m_resampler) {
        m_pending.assign(m_mono.begin(), m_mono.begin() + static_cast<long>(frames));
        return frames > 0;
    }
    if (m_fileDone && m_flushed)
        return false;
    // At the end a null input asks the resampler for the samples it still holds.
    const float *in = m_fileDone ? nullptr : m_mono.data();
    size_t consumed = 0;
    do {
        const size_t room = static_cast<size_t>(std::ceil((frames - consumed) * kSampleRate / m_rate)) + 1024;
        const size_t old = m_pending.size();
        m_pending.resize(old + room);
        size_t used = 0, made = 0;
        const soxr_error_t error =
            soxr_process(m_resampler.get(), in ? in + consumed : nullptr, frames - consumed, &used,
                         m_pending.data() + old, room, &made);
        if (error)
            throw EngineError(std::string("The audio could not be resampled to 16 kHz: ") +
                              soxr_strerror(error) + ".");
        m_pending.resize(old + made);
        consumed += used;
        if (!in && made == 0)
            m_flushed = true;
        if (!in && made < room)
            break;
    } while (in && consumed < frames);
    if (m_fileDone && !m_flushed && m_pending.empty())
        m_flushed = true;
    return !m_pending.empty() || !(m_fileDone && m_flushed);
}

size_t AudioFileSource::read(float *out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        if (m_pendingPos == m_pending.size() && !refill() && m_pending.empty())
            break;
        const size_t n = std::min(count - done, m_pending.size() - m_pendingPos);
        std::copy_n(m_pending.begin() + static_cast<long>(m_pendingPos), n, out + done);
        m_pendingPos += n;
        done += n;
    }
    return done;
}

std::vector<float> AudioFileSource::readAll(const std::string &path)
{
    AudioFileSource source(path);
    std::vector<float> out;
    std::vector<float> block(kBlockFrames);
    while (const size_t n = source.read(block.data(), block.size()))
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(n));
    return out;
}

} // namespace engine
