/*
 * Records from the session's default microphone through AudioCapture while paplay plays a 440 Hz
 * sine into the "micfeed" device. It then reads the resulting file back and checks its format,
 * length, peak level and content. The test needs sox and paplay on the path and a session whose
 * default input hears what micfeed plays.
 */
#include "SoundFile.h"
#include "WaitUntil.h"

#include "platform/audio/MicrophoneInput.h"
#include "platform/x11/X11PermissionsBackend.h"
#include "services/capture/AudioCapture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// A real recording from the session's microphone, fed by the "micfeed" sink.
TEST(MicrophoneRecording, RecordsTwoSecondsOfTheDefaultMicrophone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    // The tone is 16 kHz, mono, 16-bit and half amplitude, and it lasts six seconds, longer than
    // the two-second recording, so the feed is still playing when recording stops.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                                 QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                 QStringLiteral("16"), tone, QStringLiteral("synth"), QStringLiteral("6"),
                                 QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
                                 QStringLiteral("0.5")}),
              0);

    MicrophoneInput input;
    X11PermissionsBackend permissions;
    AudioCapture capture(&input, &permissions);
    QUrl finishedUrl;
    // The URL from the callback is kept so it can be compared with currentFileURL once recording
    // stops.
    capture.setOnRecordingFinished([&](const QUrl &url) { finishedUrl = url; });
    float loudest = 0.0f;
    // Keeps the highest level emitted over the whole recording.
    QObject::connect(&capture, &AudioCapture::audioLevelChanged,
                     [&](float level) { loudest = std::max(loudest, level); });

    QProcess feed;
    feed.start(QStringLiteral("paplay"), {QStringLiteral("--device=micfeed"), tone});
    ASSERT_TRUE(feed.waitForStarted());

    const QAudioFormat format = input.format();
    // The format is checked before start, so a session without an input fails with this message
    // instead of a later one.
    ASSERT_TRUE(format.isValid()) << "no microphone in this session";
    ASSERT_FALSE(capture.start().has_value());
    // Waits up to 5000 ms for the elapsed counter to reach exactly 2.
    ASSERT_TRUE(waitUntil([&] { return capture.elapsedSeconds() == 2; }, 5000));
    capture.stop();
    feed.kill();
    feed.waitForFinished();

    ASSERT_EQ(finishedUrl, capture.currentFileURL());
    const SoundFile file = SoundFile::read(finishedUrl.toLocalFile());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.majorFormat(), SF_FORMAT_CAF);
    EXPECT_EQ(file.info.samplerate, format.sampleRate());
    EXPECT_EQ(file.info.channels, format.channelCount());
    if (format.sampleFormat() == QAudioFormat::Int16) {
        EXPECT_EQ(file.subtype(), SF_FORMAT_PCM_16);
    }
    // Length is frames divided by rate, so 32000 frames at 16000 Hz is 2.0 s. The range 1.5 to 2.6
    // leaves room for start and stop latency.
    const double seconds = double(file.info.frames) / file.info.samplerate;
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 2.6);
    EXPECT_GT(loudest, 0.5f) << "the tone at half scale is about -9 dB";

    // The tone made it into the file.
    double sum = 0.0;
    for (float s : file.samples)
        sum += double(s) * s;
    // Root mean square of the samples. A full sine at 0.5 would give about 0.35, so anything above
    // 0.1 rules out a silent file.
    EXPECT_GT(std::sqrt(sum / double(file.samples.size())), 0.1);
}
