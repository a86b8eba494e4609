/*
 * Tests AudioCapture with a fake audio input and fake permissions, so buffers arrive only when a
 * test pushes them. The fixture empties the recordings directory and collects the finished and
 * failed callbacks into lists, which tests compare with the current file URL. Written files are
 * read back through SoundFile to check format, contents and length. The tests cover file
 * permissions, the level meter, idempotent start, stop and cancel, the duration limit and seconds
 * counter, and recordings that end in error through device failure, silent input or a full disk.
 */
#include "SoundFile.h"
#include "WaitUntil.h"

#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakePermissionsBackend.h"
#include "services/capture/AudioCapture.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <thread>

namespace {

// Produces count copies of value, for buffers with a known constant level.
QList<float> constant(float value, int count)
{
    return QList<float>(count, value);
}

QStringList audioFiles()
{
    return QDir(AudioCapture::audioDirectory()).entryList(QDir::Files);
}

class AudioCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting from an empty directory lets tests count files and makes leftovers from earlier
        // tests invisible.
        QDir(AudioCapture::audioDirectory()).removeRecursively();
        capture.setOnRecordingFinished([this](const QUrl &url) { finished.append(url); });
        capture.setOnRecordingFailed([this](const QUrl &url, const AudioError &error) {
            failed.append(url);
            errors.append(error);
        });
    }

    // Declared before capture, so both exist when capture receives their addresses and are
    // destroyed after it.
    FakeAudioInput input;
    FakePermissionsBackend permissions;
    AudioCapture capture{&input, &permissions};
    QList<QUrl> finished;
    QList<QUrl> failed;
    // Parallel to failed: entry i is the error reported with failed[i].
    QList<AudioError> errors;
};

} // namespace

TEST_F(AudioCaptureTest, StopHandsOverACompleteFileInTheDeviceFormat)
{
    input.setFormat(FakeAudioInput::makeFormat(44100, 2, QAudioFormat::Float));
    ASSERT_FALSE(capture.start().has_value());
    EXPECT_TRUE(capture.isRecording());
    EXPECT_TRUE(input.isRunning());
    // Kept from before the stop, to show that stopping leaves the URL unchanged.
    const QString path = capture.currentFileURL().toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), AudioCapture::audioDirectory());
    EXPECT_TRUE(path.endsWith(QStringLiteral(".caf")));
    // The name is an upper-case UUID.
    const QString stem = QFileInfo(path).completeBaseName();
    EXPECT_FALSE(QUuid::fromString(stem).isNull());
    EXPECT_EQ(stem, stem.toUpper());

    // Two stereo buffers of 2 and 1 frames must end up in the file as 3 frames, in push order.
    ASSERT_TRUE(input.pushSamples({0.5f, -0.5f, 0.25f, -0.25f}));
    ASSERT_TRUE(input.pushSamples({0.125f, -0.125f}));
    capture.stop();

    EXPECT_FALSE(capture.isRecording());
    EXPECT_FALSE(input.isRunning());
    // The meter drops to 0 once recording stops.
    EXPECT_EQ(capture.audioLevel(), 0.0f);
    ASSERT_EQ(finished, QList<QUrl>{capture.currentFileURL()});
    EXPECT_EQ(capture.currentFileURL().toLocalFile(), path);

    const SoundFile file = SoundFile::read(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.majorFormat(), SF_FORMAT_CAF);
    EXPECT_EQ(file.subtype(), SF_FORMAT_FLOAT);
    EXPECT_EQ(file.info.samplerate, 44100);
    EXPECT_EQ(file.info.channels, 2);
    // Float input is stored as float, so exact equality holds.
    EXPECT_EQ(file.samples, (std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f}));
}

// Recordings are the user's alone, whatever the umask.
TEST_F(AudioCaptureTest, RecordingsArePrivate)
{
    // Under umask 022, new files would default to 0644 and directories to 0755. The stricter modes
    // expected below can only come from the capture setting them itself.
    const mode_t previous = ::umask(022);
    const auto modeOf = [](const QString &path) {
        // Zero-initialised, so a failed stat reads as mode 0 and fails the check.
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    ASSERT_FALSE(capture.start().has_value());
    ASSERT_TRUE(input.pushSamples({0.5f, -0.5f}));
    capture.stop();
    ::umask(previous);
    EXPECT_EQ(modeOf(AudioCapture::audioDirectory()), 0700u);
    // The parent of the audio directory must be private too.
    EXPECT_EQ(modeOf(QFileInfo(AudioCapture::audioDirectory()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(capture.currentFileURL().toLocalFile()), 0600u);
}

struct FormatRow
{
    const char *name;
    QAudioFormat::SampleFormat sampleFormat;
    int subtype;
    // Allowed error after a round trip. An 8-bit step is 1/128 ≈ 0.0078, so 0.02 allows about two
    // steps. A 16-bit step is 1/32768 ≈ 3e-5, under 1e-4.
    double tolerance;
};

using testsupport::PrintTo;

class AudioCaptureFormatTest : public AudioCaptureTest, public ::testing::WithParamInterface<FormatRow>
{
};

TEST_P(AudioCaptureFormatTest, KeepsTheSampleFormat)
{
    const FormatRow row = GetParam();
    input.setFormat(FakeAudioInput::makeFormat(16000, 1, row.sampleFormat));
    ASSERT_FALSE(capture.start().has_value());
    const QList<float> samples{0.0f, 0.5f, -0.5f, 0.75f};
    input.pushSamples(samples);
    capture.stop();

    const SoundFile file = SoundFile::read(capture.currentFileURL().toLocalFile());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.subtype(), row.subtype);
    EXPECT_EQ(file.info.samplerate, 16000);
    // ASSERT before indexing, so a short file cannot be read past its end.
    ASSERT_EQ(file.samples.size(), size_t(samples.size()));
    for (size_t i = 0; i < file.samples.size(); ++i)
        EXPECT_NEAR(file.samples[i], samples[qsizetype(i)], row.tolerance) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioCaptureFormatTest,
                         ::testing::Values(FormatRow{"UInt8", QAudioFormat::UInt8, SF_FORMAT_PCM_S8, 0.02},
                                           FormatRow{"Int16", QAudioFormat::Int16, SF_FORMAT_PCM_16, 1e-4},
                                           FormatRow{"Int32", QAudioFormat::Int32, SF_FORMAT_PCM_32, 1e-6},
                                           FormatRow{"Float", QAudioFormat::Float, SF_FORMAT_FLOAT, 0.0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct LevelRow
{
    const char *name;
    QAudioFormat::SampleFormat sampleFormat;
    float amplitude; // a constant signal has this RMS
    // Expected audioLevel on a 0…1 scale. The rows pin 0 at −55 dB and below, 1/3 at −40 dB, and 1
    // from −10 dB to full scale.
    float meter;
};

class AudioCaptureLevelTest : public AudioCaptureTest, public ::testing::WithParamInterface<LevelRow>
{
};

TEST_P(AudioCaptureLevelTest, PublishesTheMeterValueOfEachBuffer)
{
    const LevelRow row = GetParam();
    input.setFormat(FakeAudioInput::makeFormat(48000, 1, row.sampleFormat));
    ASSERT_FALSE(capture.start().has_value());
    // Something else first, so a level of 0 is a change too.
    input.pushSamples(constant(0.1f, 1024));
    input.pushSamples(constant(row.amplitude, 1024));
    // 0.01 leaves room for float rounding in the dB conversion.
    EXPECT_NEAR(capture.audioLevel(), row.meter, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AudioCaptureLevelTest,
    ::testing::Values(
        LevelRow{"SilenceFloat", QAudioFormat::Float, 0.0f, 0.0f},
        LevelRow{"Minus40dBFloat", QAudioFormat::Float, 0.01f, 1.0f / 3.0f},
        LevelRow{"FullScaleFloat", QAudioFormat::Float, 1.0f, 1.0f},
        LevelRow{"Minus55dBFloat", QAudioFormat::Float, float(std::pow(10.0, -55.0 / 20.0)), 0.0f},
        LevelRow{"Minus10dBFloat", QAudioFormat::Float, float(std::pow(10.0, -10.0 / 20.0)), 1.0f},
        LevelRow{"SilenceInt16", QAudioFormat::Int16, 0.0f, 0.0f},
        LevelRow{"Minus40dBInt16", QAudioFormat::Int16, 0.01f, 1.0f / 3.0f},
        LevelRow{"Minus40dBInt32", QAudioFormat::Int32, 0.01f, 1.0f / 3.0f},
        LevelRow{"SilenceUInt8", QAudioFormat::UInt8, 0.0f, 0.0f}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AudioCaptureLevel, EmptyOrUnreadableBuffersCountAsSilence)
{
    const QAudioFormat mono = FakeAudioInput::makeFormat(48000, 1, QAudioFormat::Float);
    // rmsLevel returns dBFS, with −160 as the floor for empty input.
    EXPECT_EQ(AudioCapture::rmsLevel({}, mono), -160.0f);
    // Three bytes cannot hold one 4-byte float frame.
    EXPECT_EQ(AudioCapture::rmsLevel(QByteArray(3, '\1'), mono), -160.0f); // less than one frame
    // A default-constructed QAudioFormat is invalid, so it is treated as unreadable.
    EXPECT_EQ(AudioCapture::rmsLevel(QByteArray(64, '\1'), QAudioFormat()), -160.0f);
    // Only the first channel counts.
    const QAudioFormat stereo = FakeAudioInput::makeFormat(48000, 2, QAudioFormat::Float);
    // Channel 0 is silent and channel 1 is at full scale; the result is −160, which shows channel
    // 1 is ignored.
    EXPECT_EQ(AudioCapture::rmsLevel(FakeAudioInput::encode({0.0f, 1.0f, 0.0f, 1.0f}, stereo), stereo),
              -160.0f);
    // Channel 0 at 0.1 gives 20·log10(0.1) = −20 dB.
    EXPECT_NEAR(AudioCapture::rmsLevel(FakeAudioInput::encode({0.1f, 0.0f, 0.1f, 0.0f}, stereo), stereo),
                -20.0f, 1e-4);
}

TEST_F(AudioCaptureTest, StartWhileRecordingAndStopOrCancelWhileIdleDoNothing)
{
    capture.stop();
    capture.cancel();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(input.startCount(), 0);

    ASSERT_FALSE(capture.start().has_value());
    const QUrl first = capture.currentFileURL();
    // A second start reports no error but keeps the first file and does not restart the input.
    EXPECT_FALSE(capture.start().has_value());
    EXPECT_EQ(capture.currentFileURL(), first);
    EXPECT_EQ(input.startCount(), 1);
    // The file exists from the moment recording starts.
    EXPECT_EQ(audioFiles().size(), 1);

    capture.stop();
    capture.stop();
    capture.cancel();
    EXPECT_EQ(finished.size(), 1);
    // A cancel after a finished stop leaves the saved file alone.
    EXPECT_TRUE(QFileInfo::exists(first.toLocalFile()));
}

TEST_F(AudioCaptureTest, CancelDeletesTheFileWithoutCallback)
{
    ASSERT_FALSE(capture.start().has_value());
    const QString path = capture.currentFileURL().toLocalFile();
    input.pushSamples(constant(0.3f, 256));
    // The level must be non-zero before the cancel, so the 0 after it shows a reset.
    EXPECT_GT(capture.audioLevel(), 0.0f);
    capture.cancel();

    EXPECT_FALSE(capture.isRecording());
    EXPECT_TRUE(capture.currentFileURL().isEmpty());
    EXPECT_EQ(capture.audioLevel(), 0.0f);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(input.isRunning());
}

TEST_F(AudioCaptureTest, TwoRecordingsWriteTwoFiles)
{
    ASSERT_FALSE(capture.start().has_value());
    capture.stop();
    ASSERT_FALSE(capture.start().has_value());
    capture.stop();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_NE(finished[0], finished[1]);
    EXPECT_EQ(audioFiles().size(), 2);
}

TEST_F(AudioCaptureTest, BuffersArrivingAfterTheEndAreDropped)
{
    ASSERT_FALSE(capture.start().has_value());
    input.pushSamples(constant(0.5f, 10));
    capture.stop();
    // A buffer that was already on its way when the input stopped.
    Q_EMIT input.bufferReady(FakeAudioInput::encode(constant(0.5f, 10), input.format()));
    EXPECT_EQ(capture.audioLevel(), 0.0f);
    EXPECT_EQ(SoundFile::read(capture.currentFileURL().toLocalFile()).info.frames, 10);
}

TEST_F(AudioCaptureTest, DeniedMicrophoneChangesNothing)
{
    for (auto status :
         {MicAuthorization::denied, MicAuthorization::restricted, MicAuthorization::notDetermined}) {
        // The status is shown in the failure report, so each iteration's failure can be told
        // apart.
        SCOPED_TRACE(int(status));
        permissions.micStatus = status;
        const auto error = capture.start();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, AudioError::Code::micPermissionDenied);
        EXPECT_FALSE(capture.isRecording());
        EXPECT_TRUE(capture.currentFileURL().isEmpty());
        EXPECT_EQ(input.startCount(), 0);
        // Every iteration rechecks that no earlier denial left a file or started the input.
        EXPECT_TRUE(audioFiles().isEmpty());
    }
}

TEST_F(AudioCaptureTest, FailedStartLeavesNoFile)
{
    input.setStartError(QStringLiteral("The microphone could not be opened."));
    const auto error = capture.start();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, AudioError::Code::noInput);
    // The input's own message is passed through unchanged.
    EXPECT_EQ(error->description, QStringLiteral("The microphone could not be opened."));
    EXPECT_FALSE(capture.isRecording());
    EXPECT_TRUE(capture.currentFileURL().isEmpty());
    EXPECT_TRUE(audioFiles().isEmpty());

    // No timer runs after a failed start.
    capture.setMaxDurationSeconds(0.01);
    input.setStartError({});
    // An invalid format makes start fail after the input itself has opened.
    input.setFormat(QAudioFormat());
    ASSERT_TRUE(capture.start().has_value());
    EXPECT_FALSE(input.isRunning()) << "the microphone is released again";
    EXPECT_TRUE(audioFiles().isEmpty());
    // 50 ms is five times the 0.01 s limit. No finished callback means no duration timer survived
    // the failed start.
    QTest::qWait(50);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(capture.elapsedSeconds(), 0);
}

TEST_F(AudioCaptureTest, MaximumDurationStopsLikeAManualStop)
{
    capture.setMaxDurationSeconds(0.2);
    ASSERT_FALSE(capture.start().has_value());
    input.pushSamples(constant(0.5f, 100));
    // The limit is 0.2 s, and waitUntil allows up to 5 s for the automatic stop.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 5000));
    EXPECT_FALSE(capture.isRecording());
    EXPECT_FALSE(input.isRunning());
    EXPECT_EQ(finished.first(), capture.currentFileURL());
    EXPECT_EQ(SoundFile::read(finished.first().toLocalFile()).info.frames, 100);
}

TEST_F(AudioCaptureTest, CountsWholeSecondsAndRestartsTheCount)
{
    capture.setMaxDurationSeconds(60);
    // A "second" lasts 50 ms, so reaching 2 takes about 100 ms.
    capture.setSecondLength(std::chrono::milliseconds(50));
    ASSERT_FALSE(capture.start().has_value());
    EXPECT_EQ(capture.elapsedSeconds(), 0);
    ASSERT_TRUE(waitUntil([&] { return capture.elapsedSeconds() == 2; }, 5000));
    capture.stop();
    // The count stays after the end and restarts with the next recording.
    EXPECT_EQ(capture.elapsedSeconds(), 2);
    ASSERT_FALSE(capture.start().has_value());
    EXPECT_EQ(capture.elapsedSeconds(), 0);
    capture.cancel();
}

// A busy machine runs the event loop late and its timers fire fewer times than the time that
// passed: the count is what the clock says, from the first refresh after the stall.
TEST_F(AudioCaptureTest, TheCountFollowsTheClockThroughAStalledEventLoop)
{
    constexpr int secondMs = 100;
    capture.setMaxDurationSeconds(60);
    capture.setSecondLength(std::chrono::milliseconds(secondMs));
    ASSERT_FALSE(capture.start().has_value());
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The main thread is held, as a busy machine holds it: no timer of the capture runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * secondMs));
    // With 100 ms seconds, a 1000 ms stall gives about 10.
    const qint64 stalledSeconds = sinceStart.elapsed() / secondMs;

    // Created after the stall, so the first value it records is the first refresh once the event
    // loop runs again.
    QSignalSpy shown(&capture, &AudioCapture::elapsedSecondsChanged);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 10000));
    const int firstShown = shown.first().first().toInt();
    // A counter that only counted timer ticks would show about 1 here.
    EXPECT_GE(firstShown, stalledSeconds) << "ticks were counted instead of the time";
    // The capture's clock started a moment before this one: one second more at most.
    EXPECT_LE(firstShown, sinceStart.elapsed() / secondMs + 1);
    capture.cancel();
}

TEST_F(AudioCaptureTest, DeviceFailureEndsTheRecordingAndKeepsTheAudio)
{
    ASSERT_FALSE(capture.start().has_value());
    input.pushSamples(constant(0.5f, 480));
    const QUrl url = capture.currentFileURL();
    // The input failure must reach the failed callback, not the finished one.
    input.fail(QStringLiteral("The microphone stopped working."));

    EXPECT_FALSE(capture.isRecording());
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_EQ(failed, QList<QUrl>{url});
    EXPECT_EQ(errors.first().code, AudioError::Code::deviceError);
    EXPECT_EQ(capture.currentFileURL(), url);
    EXPECT_EQ(SoundFile::read(url.toLocalFile()).info.frames, 480);
}

TEST_F(AudioCaptureTest, AMicrophoneThatFallsSilentEndsTheRecording)
{
    // After one buffer nothing more arrives, so 100 ms of silence must end the recording with a
    // device error.
    capture.setSilentInputLimit(std::chrono::milliseconds(100));
    ASSERT_FALSE(capture.start().has_value());
    input.pushSamples(constant(0.5f, 480));
    const QUrl url = capture.currentFileURL();
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }, 5000));
    EXPECT_FALSE(capture.isRecording());
    EXPECT_FALSE(input.isRunning());
    EXPECT_EQ(failed.first(), url);
    EXPECT_EQ(errors.first().code, AudioError::Code::deviceError);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(SoundFile::read(url.toLocalFile()).info.frames, 480);
}

TEST_F(AudioCaptureTest, FullDiskEndsTheRecordingAndKeepsWhatWasWritten)
{
    // A file-size limit makes the disk "full" for this process only.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // At 2 bytes per mono Int16 frame, 64 KiB holds about 32768 frames. Each push of 1600 frames
    // adds 3200 bytes, so about 20 pushes fill it.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    input.setFormat(FakeAudioInput::makeFormat(16000, 1, QAudioFormat::Int16));
    ASSERT_FALSE(capture.start().has_value());
    const QUrl url = capture.currentFileURL();
    int pushed = 0;
    // The cap of 200 pushes ends the loop even if the capture never stops.
    while (capture.isRecording() && pushed < 200) {
        input.pushSamples(constant(0.25f, 1600));
        ++pushed;
    }
    // The limit and signal handler are restored before any expectation, so later tests can write
    // normally.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(capture.isRecording());
    EXPECT_FALSE(input.isRunning());
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_EQ(failed, QList<QUrl>{url});
    EXPECT_EQ(errors.first().code, AudioError::Code::writeError);
    // What fitted is still a readable recording.
    const SoundFile file = SoundFile::read(url.toLocalFile());
    ASSERT_TRUE(file.ok);
    // More than one second at 16 kHz must have fitted, below the roughly 32768-frame limit, and
    // fewer frames than were pushed.
    EXPECT_GT(file.info.frames, 16000);
    EXPECT_LT(file.info.frames, 1600 * pushed);
}
