#include "engine/AudioFileSource.h"

#include "engine/EngineError.h"
#include "engine/SoundFileOpening.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace engine {

namespace {

constexpr int kBlockFrames = 16384;
// Beyond these the header cannot describe real audio (the fastest studio rates are 768 kHz).
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxChannels = 64;

// libsndfile's messages sometimes end with a period of their own.
std::string withoutEnd(std::string m)
{
    while (!m.empty() && (m.back() == '.' || m.back() == ' ' || m.back() == '\n'))
        m.pop_back();
    return m;
}

std::string sndfileMessage(SNDFILE *file)
{
    return withoutEnd(sf_strerror(file));
}

// libsndfile's own check of the header values it parsed (SFE_BAD_SF_INFO, "SF_INFO struct
// incomplete"; its internal numbers are not in sndfile.h). A zero channel count and an unknown
// format have messages of their own, so what trips it is a sample rate of 0 or one beyond 2^31.
constexpr int kSndfileRejectedInfo = 24;

std::string invalidHeader(const std::string &path, const std::string &fault)
{
    return "The audio file \"" + path + "\" has an invalid header: " + fault + ".";
}

// The sample rate as the file's header states it. libsndfile refuses a rate it cannot hold
// without saying which, and bends some it takes (an AIFF rate of 0 comes back as 1), so the
// message about an impossible rate takes the value from the header itself: the "fmt " chunk of
// a WAV file, the "desc" chunk of a CAF file, the "COMM" chunk of an AIFF file.
class DeclaredSampleRate
{
public:
    static std::optional<double> of(const std::string &path)
    {
        DeclaredSampleRate header(path);
        const std::string form = header.text(4);
        if (form == "RIFF" || form == "RF64")
            return header.wav();
        if (form == "caff")
            return header.caf();
        if (form == "FORM")
            return header.aiff();
        return std::nullopt;
    }

private:
    // Chunks looked at before giving up: the rate comes first or nearly so in any real file.
    static constexpr int kChunksSearched = 64;

    explicit DeclaredSampleRate(const std::string &path)
        : m_file(path, std::ios::binary)
    {
    }

    std::optional<double> wav()
    {
        skip(4);
        if (text(4) != "WAVE")
            return std::nullopt;
        for (int i = 0; i < kChunksSearched && m_file; ++i) {
            const std::string id = text(4);
            const uint64_t size = littleEndian(4);
            if (id == "fmt ") {
                skip(4); // format tag and channel count
                const uint64_t rate = littleEndian(4);
                return m_file ? std::optional<double>(static_cast<double>(rate)) : std::nullopt;
            }
            skip(size + size % 2);
        }
        return std::nullopt;
    }

    std::optional<double> caf()
    {
        skip(4); // version and flags
        if (text(4) != "desc")
            return std::nullopt;
        skip(8);
        const uint64_t bits = bigEndian(8);
        double rate = 0;
        std::memcpy(&rate, &bits, sizeof rate);
        return m_file ? std::optional<double>(rate) : std::nullopt;
    }

    std::optional<double> aiff()
    {
        skip(4);
        const std::string form = text(4);
        if (form != "AIFF" && form != "AIFC")
            return std::nullopt;
        for (int i = 0; i < kChunksSearched && m_file; ++i) {
            const std::string id = text(4);
            const uint64_t size = bigEndian(4);
            if (id == "COMM") {
                skip(8); // channels, frames, bits per sample
                return extendedFloat();
            }
            skip(size + size % 2);
        }
        return std::nullopt;
    }

    // IEEE 754 80-bit extended: sign and 15-bit exponent, then a 64-bit mantissa whose top bit
    // is the integer part.
    std::optional<double> extendedFloat()
    {
        const uint64_t signAndExponent = bigEndian(2);
        const uint64_t mantissa = bigEndian(8);
        const int exponent = static_cast<int>(signAndExponent & 0x7fff);
        if (!m_file || exponent == 0x7fff)
            return std::nullopt;
        const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
        return signAndExponent & 0x8000 ? -magnitude : magnitude;
    }

    std::string text(int count)
    {
        std::string out(static_cast<size_t>(count), '\0');
        m_file.read(out.data(), count);
        return m_file ? out : std::string();
    }

    uint64_t littleEndian(int count)
    {
        const std::string bytes = text(count);
        uint64_t value = 0;
        for (size_t i = bytes.size(); i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    }

    uint64_t bigEndian(int count)
    {
        uint64_t value = 0;
        for (const char byte : text(count))
            value = value << 8 | static_cast<unsigned char>(byte);
        return value;
    }

    void skip(uint64_t count)
    {
        if (count > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max()))
            m_file.setstate(std::ios::failbit);
        else
            m_file.seekg(static_cast<std::streamoff>(count), std::ios::cur);
    }

    std::ifstream m_file;
};

// "0", "44100", "-5", "0.4": as written, with an exponent only beyond 10^15.
std::string rateText(double rate)
{
    char buffer[64];
    const auto format = std::fabs(rate) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    const std::to_chars_result end = std::to_chars(std::begin(buffer), std::end(buffer), rate, format);
    return std::string(buffer, end.ptr);
}

bool possibleRate(double rate)
{
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// The header's own rate when it is what makes the file unusable; none when it looks possible,
// as then something else in the header was taken for it.
std::optional<double> impossibleDeclaredRate(const std::string &path)
{
    const std::optional<double> rate = DeclaredSampleRate::of(path);
    return rate && !possibleRate(*rate) ? rate : std::nullopt;
}

std::string impossibleRate(const std::string &path, std::optional<double> rate)
{
    if (!rate || !std::isfinite(*rate))
        return invalidHeader(path, "its sample rate is impossible");
    return invalidHeader(path, "its sample rate of " + rateText(*rate) + " Hz is impossible");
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
    const SoundFileOpening opening = openSoundFile(m_path.c_str(), SFM_READ, &info);
    if (!opening.file) {
        if (opening.error == kSndfileRejectedInfo)
            throw EngineError(impossibleRate(m_path, impossibleDeclaredRate(m_path)));
        throw EngineError("The audio file \"" + m_path + "\" cannot be read: " + withoutEnd(opening.message) +
                          ".");
    }
    m_file = std::unique_ptr<SNDFILE, int (*)(SNDFILE *)>(opening.file, sf_close);
    if (!possibleRate(info.samplerate))
        throw EngineError(impossibleRate(m_path, impossibleDeclaredRate(m_path).value_or(info.samplerate)));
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
