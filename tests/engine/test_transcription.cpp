// The full transcription call with the options the speech-model driver passes.
#include "engine/AudioFileSource.h"
#include "engine/EngineError.h"
#include "engine/LogMel.h"
#include "engine/MelStream.h"
#include "engine/SampleBufferSource.h"
#include "engine/SoundFileOpening.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

using namespace enginetest;

namespace {

// The values the speech-model driver hands the engine.
engine::DecodingOptions driverOptions()
{
    // The options start from DecodingOptions' defaults. Only language, the fallback count,
    // timestamps, blank suppression and the initial-timestamp limit are set here. The tests below
    // reset or set single thresholds on top of this.
    engine::DecodingOptions o;
    o.language = "en";
    o.temperatureFallbackCount = 1;
    o.withoutTimestamps = true;
    o.suppressBlank = false;
    o.maxInitialTimestamp.reset();
    return o;
}

// Loads "engine/clip-<name>.wav" as the samples the engine decodes.
std::vector<float> clip(const std::string &name)
{
    return engine::WhisperEngine::readAudio(enginetest::data("engine/clip-" + name + ".wav"));
}

TEST(Transcription, LongClipIsDecodedWindowByWindow)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    const auto results = e.transcribe(enginetest::data("engine/clip-long.wav"), driverOptions());
    // The long clip spans two windows, which start at 0 s and 30 s.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].seek, 0.0);
    EXPECT_EQ(results[1].seek, 30.0);
    for (const auto &r : results) {
        EXPECT_EQ(r.language, "en");
        // Without timestamps, each window gives exactly one segment, whose text is the window's
        // whole text.
        ASSERT_EQ(r.segments.size(), 1u);
        EXPECT_EQ(r.text, r.segments[0].text);
        EXPECT_FALSE(r.text.empty());
        // No segment may end later than 44.04 s. The 1e-9 only absorbs rounding.
        EXPECT_LE(r.segments[0].end, 44.04 + 1e-9);
        EXPECT_GT(r.segments[0].compressionRatio, 0.0);
    }
}

TEST(Transcription, FailingWindowFallsBackToTheNextTemperature)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    engine::DecodingOptions o = driverOptions();
    o.noSpeechThreshold.reset();
    o.logProbThreshold = 0.0; // every window fails it
    // A fixed seed makes the sampling at non-zero temperature repeat, which the second run below
    // checks.
    o.seed = 7;
    const auto first = e.transcribeSamples(clip("short"), o);
    ASSERT_FALSE(first.empty());
    // With one fallback allowed and every window failing, the kept result was decoded at 0.2
    // rather than at the first temperature.
    EXPECT_FLOAT_EQ(static_cast<float>(first[0].segments[0].temperature), 0.2f);
    // Sampling is reproducible with the same seed.
    const auto again = e.transcribeSamples(clip("short"), o);
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[0].tokens, first[0].tokens);

    // A repetitive window (high compression ratio) falls back too.
    engine::DecodingOptions c = driverOptions();
    c.logProbThreshold.reset();
    c.firstTokenLogProbThreshold.reset();
    // A compression-ratio limit of 0.5 is below this window's ratio, so the window is treated as
    // repetitive and decoded again.
    c.compressionRatioThreshold = 0.5;
    EXPECT_FLOAT_EQ(static_cast<float>(e.transcribeSamples(clip("short"), c)[0].segments[0].temperature),
                    0.2f);

    // Passing windows stay at the first temperature.
    engine::DecodingOptions pass = driverOptions();
    pass.logProbThreshold.reset();
    pass.compressionRatioThreshold.reset();
    pass.firstTokenLogProbThreshold.reset();
    // With all three thresholds cleared, nothing fails, and the window keeps exactly 0.0.
    EXPECT_EQ(e.transcribeSamples(clip("short"), pass)[0].segments[0].temperature, 0.0);
}

TEST(Transcription, SilentWindowsGiveNoTextButTheAudioIsWalked)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    engine::DecodingOptions o = driverOptions();
    o.noSpeechThreshold = 0.0; // any no-speech probability counts
    o.logProbThreshold = 0.0;  // and every window is uncertain: silence
    // Both windows of the long clip are judged silent, so the result is empty even though both
    // windows were decoded.
    EXPECT_TRUE(e.transcribeSamples(clip("long"), o).empty());
    // Without the log-probability rule, no-speech alone decides.
    o.logProbThreshold.reset();
    // noSpeechThreshold stays at 0.0, so the no-speech probability alone drops the short clip's
    // window.
    EXPECT_TRUE(e.transcribeSamples(clip("short"), o).empty());
}

TEST(Transcription, NoWindowStartsInTheLastClipTime)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    std::vector<float> pcm = clip("long");
    // 30.5 × 16000 = 488000 samples, which is one full 30 s window and 0.5 s more.
    pcm.resize(static_cast<size_t>(30.5 * 16000)); // 0.5 s after the first window
    engine::DecodingOptions o = driverOptions();
    // With the driver's clip time, the 0.5 s tail gets no window of its own. With windowClipTime
    // at 0.1 s, the tail is long enough for a second window.
    EXPECT_EQ(e.transcribeSamples(pcm, o).size(), 1u);
    o.windowClipTime = 0.1;
    EXPECT_EQ(e.transcribeSamples(pcm, o).size(), 2u);
}

TEST(Transcription, FirstWindowIsAlwaysDecoded)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    std::vector<float> pcm = clip("short");
    // 8000 samples at 16 kHz is 0.5 s. The first window is decoded even though it is shorter than
    // the clip time.
    pcm.resize(8000); // 0.5 s, shorter than the clip time
    const auto results = e.transcribeSamples(pcm, driverOptions());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].segments[0].start, 0.0);
    EXPECT_LE(results[0].segments[0].end, 0.5);
    // Empty input yields no windows and no results.
    EXPECT_TRUE(e.transcribeSamples({}, driverOptions()).empty());
}

TEST(Transcription, LanguageIsDetectedWhenNotGiven)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    engine::DecodingOptions o = driverOptions();
    // With no language, the engine detects one. The expectation is the reference's detection for
    // this clip.
    o.language.reset();
    const auto results = e.transcribeSamples(clip("short"), o);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].language, "ro"); // the reference's detection for this clip
    o.language = "auto";
    EXPECT_EQ(e.transcribeSamples(clip("short"), o)[0].language, "ro");
    // A full language name maps to its code, here "German" to "de". An unknown code throws
    // EngineError instead of decoding.
    o.language = "German";
    EXPECT_EQ(e.transcribeSamples(clip("short"), o)[0].language, "de");
    o.language = "xx";
    EXPECT_THROW(e.transcribeSamples(clip("short"), o), engine::EngineError);
}

TEST(Transcription, TranslationUsesTheTranslateTask)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    engine::DecodingOptions o = driverOptions();
    // With no fallback, each run decodes once. The task is the only difference between the two
    // runs.
    o.temperatureFallbackCount = 0;
    const auto transcribed = e.transcribeSamples(clip("short"), o);
    o.task = engine::Task::Translate;
    const auto translated = e.transcribeSamples(clip("short"), o);
    ASSERT_FALSE(transcribed.empty());
    ASSERT_FALSE(translated.empty());
    EXPECT_NE(transcribed[0].tokens, translated[0].tokens);
}

// Writes interleaved float samples through libsndfile, passing the frame count as the sample count
// divided by the channel count, so 6 stereo floats make 3 frames. ASSERT_NE in a void helper
// returns only from this function, so the calling test carries on.
void writeAudio(const std::string &path, int format, int rate, int channels,
                const std::vector<float> &interleaved)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, interleaved.data(),
                    static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels)));
    sf_close(f);
}

TEST(AudioInput, RecorderCafIsReadLikeTheWav)
{
    TempDir dir;
    const std::vector<float> pcm = clip("short");
    // A mono 16 kHz float CAF must read back bit for bit equal to the WAV's samples.
    writeAudio(dir.path("mono.caf"), SF_FORMAT_CAF | SF_FORMAT_FLOAT, 16000, 1, pcm);
    EXPECT_EQ(engine::WhisperEngine::readAudio(dir.path("mono.caf")), pcm);

    // 48 kHz stereo with the speech on the left channel only: down-mixed and resampled.
    std::vector<float> stereo;
    // Each sample is written three times, with the left channel carrying the sample and the right
    // channel 0. The 48 kHz stereo file therefore lasts as long as the 16 kHz mono clip.
    for (float s : pcm)
        for (int k = 0; k < 3; ++k) {
            stereo.push_back(s);
            stereo.push_back(0.0f);
        }
    writeAudio(dir.path("stereo.caf"), SF_FORMAT_CAF | SF_FORMAT_FLOAT, 48000, 2, stereo);
    const std::vector<float> back = engine::WhisperEngine::readAudio(dir.path("stereo.caf"));
    // Resampling back to 16 kHz may leave the length off by up to 2 samples.
    ASSERT_NEAR(static_cast<double>(back.size()), static_cast<double>(pcm.size()), 2.0);
    // The square root of the energy ratio is the ratio of RMS amplitudes between output and input.
    double energyIn = 0, energyOut = 0;
    for (float s : pcm)
        energyIn += static_cast<double>(s) * s;
    for (float s : back)
        energyOut += static_cast<double>(s) * s;
    EXPECT_NEAR(std::sqrt(energyOut / energyIn), 0.5, 0.05); // half the amplitude after the down-mix
}

TEST(AudioInput, UnreadableAudioFailsClearly)
{
    TempDir dir;
    // The temporary stream writes the text and closes at the end of the statement, before any open
    // is tried.
    std::ofstream(dir.path("notes.wav")) << "this is not audio";
    // A missing file and a text file named .wav must both throw EngineError mentioning "cannot be
    // read".
    for (const std::string &path : {dir.path("missing.caf"), dir.path("notes.wav")}) {
        SCOPED_TRACE(path);
        try {
            cachedEngine("ref-model.bin").transcribe(path, driverOptions());
            FAIL() << "no error";
        } catch (const engine::EngineError &e) {
            EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
        }
    }
    // A WAV with zero frames is not an error: it transcribes to an empty result.
    writeAudio(dir.path("empty.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, {});
    EXPECT_TRUE(cachedEngine("ref-model.bin").transcribe(dir.path("empty.wav"), driverOptions()).empty());
}

// A failed open keeps its own reason while other threads open sound files: libsndfile keeps
// the reason in one variable of the process, which any other open sets again.
TEST(AudioInput, AFailedOpenKeepsItsReasonWhileOtherThreadsOpenFiles)
{
    TempDir dir;
    std::ofstream(dir.path("notes.wav")) << "this is not audio";
    writeAudio(dir.path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1,
               std::vector<float>(1600, 0.1f));
    // The opener thread keeps opening and closing a valid file until done is set. Each of its
    // opens sets libsndfile's process-wide error state again.
    std::atomic<bool> done = false;
    std::thread opener([&] {
        while (!done) {
            SF_INFO info{};
            if (SNDFILE *file = engine::openSoundFile(dir.path("tone.wav").c_str(), SFM_READ, &info).file)
                sf_close(file);
        }
    });
    int wrongReasons = 0;
    // Each of the 2000 attempts must fail with nullptr and SF_ERR_UNRECOGNISED_FORMAT. Wrong
    // reasons are counted rather than asserted, so the loop always runs to the end.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        SF_INFO info{};
        const engine::SoundFileOpening opening =
            engine::openSoundFile(dir.path("notes.wav").c_str(), SFM_READ, &info);
        EXPECT_EQ(opening.file, nullptr);
        if (opening.error != SF_ERR_UNRECOGNISED_FORMAT)
            ++wrongReasons;
    }
    // The opener is stopped and joined before dir goes out of scope, because the thread still
    // reads dir's path.
    done = true;
    opener.join();
    EXPECT_EQ(wrongReasons, 0);
}

// The streamed front end gives the whole-recording front end's values bit for bit, at window
// starts on and off its block grid, including the padding after the audio and past it.
TEST(AudioInput, StreamedMelEqualsTheWholeRecordingMel)
{
    // Three copies of the long clip make a recording long enough for several windows and block
    // starts.
    std::vector<float> pcm;
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> part = clip("long");
        pcm.insert(pcm.end(), part.begin(), part.end());
    }
    const int bandCount = 80, frames = 3000;
    // Deterministic, non-zero filters, so the test does not depend on any real filter file. For
    // example, i = 1 gives 7919 % 1000 = 919, and 919 / 50000 = 0.01838.
    std::vector<float> filters(static_cast<size_t>(bandCount) * engine::LogMel::kBins);
    for (size_t i = 0; i < filters.size(); ++i)
        filters[i] = static_cast<float>((i * 7919) % 1000) / 50000.0f;
    const engine::LogMelEnergies whole = engine::LogMel::compute(pcm, filters, bandCount);
    engine::SampleBufferSource source(pcm);
    engine::MelStream stream(source, filters, bandCount, nullptr);
    ASSERT_EQ(stream.frameCount(), whole.frameCount);
    ASSERT_EQ(stream.audioFrameCount(), whole.audioFrameCount);
    std::vector<float> expected(static_cast<size_t>(bandCount) * frames), got(expected.size());
    // The seeks cover a start at 0, an on-grid 3000, off-grid 1234 and 7777, a window that starts
    // just before the audio ends, and one that starts 100 frames before frameCount and runs past
    // it.
    for (int seek : {0, 1234, 3000, 7777, whole.audioFrameCount - 10, whole.frameCount - 100}) {
        SCOPED_TRACE(seek);
        engine::LogMel::window(whole, seek, frames, expected.data());
        stream.window(seek, frames, got.data());
        // memcmp compares the raw float bytes, so any difference in rounding fails, not only
        // differences above a tolerance.
        ASSERT_EQ(std::memcmp(expected.data(), got.data(), expected.size() * sizeof(float)), 0);
    }
}

// Little-endian WAV pieces, for headers no recorder writes.
std::string le(uint32_t value, int bytes)
{
    // Low byte first, so le(0x1234, 2) gives the bytes 0x34, 0x12.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// A RIFF chunk: the tag, a 4-byte size, the body, and a zero pad byte when the body length is odd.
// size overrides the stored length, which lets a header claim a size its body does not have.
std::string chunk(const std::string &tag, const std::string &body, std::optional<uint32_t> size = {})
{
    return tag + le(size.value_or(static_cast<uint32_t>(body.size())), 4) + body +
        (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// 16-bit PCM fields. The byte rate is rate*channels*2 and the block align is channels*2, so 16000
// Hz mono gives 32000 and 2. The product is computed in 32 bits, so for 4000000000 Hz it wraps
// modulo 2^32.
std::string fmtChunk(uint32_t rate, uint16_t channels = 1, uint16_t formatTag = 1)
{
    return chunk("fmt ",
                 le(formatTag, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * 2, 4) +
                     le(channels * 2u, 2) + le(16, 2));
}

std::string wav(const std::string &chunks)
{
    // The RIFF size counts the 4 bytes of "WAVE" plus all chunks.
    return "RIFF" + le(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// 3200 zero bytes, which is 1600 silent 16-bit mono samples, or 0.1 s at 16 kHz.
const std::string dataChunk = chunk("data", std::string(3200, '\0'));

// Big-endian CAF and AIFF pieces.
std::string be(uint64_t value, int bytes)
{
    // High byte first, so be(0x1234, 2) gives 0x12, 0x34.
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// One second of 16-bit mono PCM, little-endian, at the given rate.
std::string caf(double rate)
{
    // The rate's IEEE double bits are copied with memcpy and written big-endian, which keeps 0,
    // negative and NaN rates exactly as given.
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &rate, sizeof rate);
    const std::string desc = be(rateBits, 8) + "lpcm" + be(2, 4) + be(2, 4) + be(1, 4) + be(1, 4) + be(16, 4);
    // The data chunk's stored length includes the 4 leading zero bytes as well as the 3200 sample
    // bytes.
    const std::string data = be(0, 4) + std::string(3200, '\0');
    return "caff" + be(1, 2) + be(0, 2) + "desc" + be(desc.size(), 8) + desc + "data" + be(data.size(), 8) +
        data;
}

// The rate as an 80-bit extended float, as AIFF stores it; whole rates only.
std::string aiff(uint64_t rate)
{
    // Shifts the rate left until its top bit is set, counting the shifts. For 16000, whose highest
    // bit is bit 13, that takes 50 shifts, so the exponent field is 16383+63-50 = 16396. A zero
    // rate skips the loop and is written as ten zero bytes.
    int exponent = 0;
    uint64_t mantissa = rate;
    while (mantissa && !(mantissa >> 63)) {
        mantissa <<= 1;
        ++exponent;
    }
    const std::string extended =
        rate ? be(static_cast<uint64_t>(16383 + 63 - exponent), 2) + be(mantissa, 8) : std::string(10, '\0');
    // COMM holds 1 channel, 1600 frames and 16 bits, followed by the extended rate. SSND holds two
    // zero words followed by the sample bytes.
    const std::string comm = be(1, 2) + be(1600, 4) + be(16, 2) + extended;
    const std::string ssnd = be(0, 4) + be(0, 4) + std::string(3200, '\0');
    const std::string body =
        "AIFF" + ("COMM" + be(comm.size(), 4) + comm) + ("SSND" + be(ssnd.size(), 4) + ssnd);
    return "FORM" + be(body.size(), 4) + body;
}

struct HeaderCase
{
    const char *name;
    std::function<std::string()> bytes;
    const char *says; // part of the message
    // The message must contain "sample rate" exactly when this is true, so a fault that is not
    // about the rate must not mention it.
    bool blamesSampleRate;
    const char *extension = ".wav";
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class AudioHeader : public ::testing::TestWithParam<HeaderCase>
{
};

// A damaged header is named by what is wrong with it: libsndfile's own words, and the sample
// rate only when the rate is the fault.
TEST_P(AudioHeader, IsReportedForWhatIsWrongWithIt)
{
    const HeaderCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path(std::string(c.name) + c.extension);
    // The bytes are written in binary mode, so the stream translates no byte.
    std::ofstream(path, std::ios::binary) << c.bytes();
    try {
        // Opening alone must throw. No samples are read.
        engine::AudioFileSource source(path);
        FAIL() << "no error";
    } catch (const engine::EngineError &e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // Both directions are checked: rate faults name the sample rate, and other faults must not
        // name it.
        EXPECT_EQ(message.find("sample rate") != std::string::npos, c.blamesSampleRate) << message;
    }
}

// Covers sample rates that are zero, too large, negative or NaN, in WAV, CAF and AIFF headers, and
// a channel count of 100. It also covers a missing data chunk, a second fmt chunk before data, an
// unknown format tag, very many chunks before data, and a LIST chunk claiming far more bytes than
// the file has.
INSTANTIATE_TEST_SUITE_P(
    HostileFiles, AudioHeader,
    ::testing::Values(
        HeaderCase{"rate0", [] { return wav(fmtChunk(0) + dataChunk); },
                   "invalid header: its sample rate of 0 Hz", true},
        HeaderCase{"rate4000000000", [] { return wav(fmtChunk(4000000000u) + dataChunk); },
                   "invalid header: its sample rate of 4000000000 Hz", true},
        HeaderCase{"cafRate0", [] { return caf(0); }, "invalid header: its sample rate of 0 Hz", true,
                   ".caf"},
        HeaderCase{"cafRate1e12", [] { return caf(1e12); }, "its sample rate of 1000000000000 Hz", true,
                   ".caf"},
        HeaderCase{"cafRateNegative", [] { return caf(-44100); }, "its sample rate of -44100 Hz", true,
                   ".caf"},
        HeaderCase{"cafRateNotANumber", [] { return caf(std::nan("")); }, "its sample rate is impossible",
                   true, ".caf"},
        HeaderCase{"aiffRate0", [] { return aiff(0); }, "its sample rate of 0 Hz", true, ".aiff"},
        HeaderCase{"aiffRate4000000000", [] { return aiff(4000000000u); }, "its sample rate of 4000000000 Hz",
                   true, ".aiff"},
        HeaderCase{"rate2000000", [] { return wav(fmtChunk(2000000) + dataChunk); }, "2000000 Hz", true},
        HeaderCase{"channels100", [] { return wav(fmtChunk(16000, 100) + dataChunk); },
                   "channel count of 100", false},
        HeaderCase{"noDataChunk", [] { return wav(fmtChunk(16000)); }, "No 'data' chunk", false},
        HeaderCase{"twoFmtChunks", [] { return wav(fmtChunk(16000) + fmtChunk(16000) + dataChunk); },
                   "No 'data' chunk", false},
        HeaderCase{"unknownFormatTag", [] { return wav(fmtChunk(16000, 1, 0x1234) + dataChunk); },
                   "Malformed 'fmt ' chunk", false},
        HeaderCase{"manyJunkChunks",
                   [] {
                       // 300000 empty "junk" chunks of 8 bytes each put 2.4 MB of chunks before
                       // the data chunk.
                       std::string junk;
                       for (int i = 0; i < 300000; ++i)
                           junk += chunk("junk", {});
                       return wav(fmtChunk(16000) + junk + dataChunk);
                   },
                   "No 'data' chunk", false},
        HeaderCase{"hugeListChunk",
                   [] { return wav(fmtChunk(16000) + chunk("LIST", "INFO", 0xfffffff0u) + dataChunk); },
                   "No 'data' chunk", false}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

} // namespace
