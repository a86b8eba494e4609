#include "AudioFixture.h"
#include "platform/audio/SndfileAudioPlayer.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>

namespace {

QString writeTone(const QTemporaryDir &dir, double seconds)
{
    constexpr int kRate = 48000;
    std::vector<float> samples(size_t(seconds * kRate) * 2);
    for (size_t i = 0; i < samples.size(); i += 2)
        samples[i] = samples[i + 1] =
            0.2f * float(std::sin(2 * std::numbers::pi * 440 * double(i / 2) / kRate));
    const QString path = dir.filePath(QStringLiteral("tone.caf"));
    EXPECT_TRUE(writeCaf(path, samples, 2, kRate));
    return path;
}

TEST(RealPlayback, PositionAdvancesOnTheSoundServerAndTheEndIsReported)
{
    QTemporaryDir dir;
    std::unique_ptr<SndfileAudioPlayer> player = SndfileAudioPlayer::open(writeTone(dir, 0.8));
    ASSERT_TRUE(player) << "the test session has an output device";
    EXPECT_NEAR(player->duration(), 0.8, 1e-9);

    QSignalSpy finished(player.get(), &AudioPlayer::finished);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 0.2; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 5000));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.8, 1e-9);
}

// What the session's "speaker" sink plays, recorded from its monitor as 16-bit mono samples.
// A silent stream keeps the sink running meanwhile: an idle sink's monitor sends nothing, so
// the recording could not be known to run before the sound starts.
class SpeakerRecording
{
public:
    static constexpr int kRate = 16000;

    SpeakerRecording()
    {
        m_silence.setStandardInputFile(QStringLiteral("/dev/zero"));
        m_silence.start(QStringLiteral("pacat"),
                        {QStringLiteral("--playback"), QStringLiteral("--device=speaker"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--device=speaker.monitor"), QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                          QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
    }
    ~SpeakerRecording()
    {
        for (QProcess *process : {&m_recorder, &m_silence}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    // True once the recording runs, a tenth of a second of it recorded.
    bool running()
    {
        return m_silence.waitForStarted(5000) && m_recorder.waitForStarted(5000) && waitUntil([this] {
                   collect();
                   return m_audio.size() >= 2 * kRate / 10;
               });
    }
    void collect() { m_audio += m_recorder.readAllStandardOutput(); }

    // Seconds of sound heard: the loud stretches added up, so a pause of the output while the
    // machine is busy counts as nothing rather than as sound.
    double secondsOfSound() const { return double(loudSamples()) / kRate; }
    // Seconds recorded after the last loud sample.
    double secondsSinceSound() const
    {
        const qsizetype count = samples();
        qsizetype last = count;
        while (last > 0 && !loud(last - 1))
            --last;
        return last == 0 ? 0.0 : double(count - last) / kRate;
    }

private:
    // A 440 Hz tone crosses zero every 18 samples here; a quiet stretch longer than that is
    // silence.
    static constexpr qsizetype kLongestQuietInASound = 40;

    qsizetype samples() const { return m_audio.size() / 2; }
    bool loud(qsizetype i) const
    {
        return std::abs(int(reinterpret_cast<const qint16 *>(m_audio.constData())[i])) > 1000;
    }
    qsizetype loudSamples() const
    {
        qsizetype total = 0;
        qsizetype stretchStart = -1;
        qsizetype lastLoud = -1;
        for (qsizetype i = 0; i < samples(); ++i) {
            if (!loud(i))
                continue;
            if (stretchStart < 0 || i - lastLoud > kLongestQuietInASound) {
                if (stretchStart >= 0)
                    total += lastLoud - stretchStart + 1;
                stretchStart = i;
            }
            lastLoud = i;
        }
        return stretchStart < 0 ? 0 : total + lastLoud - stretchStart + 1;
    }

    QProcess m_silence;
    QProcess m_recorder;
    QByteArray m_audio;
};

// The speaker plays every frame from where playback starts to the end of the file before the
// end is reported, however much the output holds back: short recordings and their last words
// too.
struct HeardCase
{
    const char *name;
    double toneSeconds;
    double startSeconds;
    // What the output buffers, as a slow server or a wireless headset does; 0 for the session's
    // own.
    int outputLatencyMs;
};

std::ostream &operator<<(std::ostream &out, const HeardCase &c)
{
    return out << c.name;
}

class RealPlaybackHeard : public ::testing::TestWithParam<HeardCase>
{
};

TEST_P(RealPlaybackHeard, TheSpeakerPlaysToTheLastFrame)
{
    const HeardCase &c = GetParam();
    QTemporaryDir dir;
    std::unique_ptr<SndfileAudioPlayer> player = SndfileAudioPlayer::open(writeTone(dir, c.toneSeconds));
    ASSERT_TRUE(player);
    SpeakerRecording speaker;
    ASSERT_TRUE(speaker.running());

    // Read by the sound library whenever a stream connects; the recorder above started without it.
    if (c.outputLatencyMs > 0)
        qputenv("PULSE_LATENCY_MSEC", QByteArray::number(c.outputLatencyMs));
    const auto restoreLatency = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
    QSignalSpy finished(player.get(), &AudioPlayer::finished);
    player->setCurrentTime(c.startSeconds);
    player->play();
    ASSERT_TRUE(waitUntil([&] {
        speaker.collect();
        return !finished.isEmpty();
    }));
    // The monitor hands on what the sink played a moment later.
    waitUntil(
        [&] {
            speaker.collect();
            return speaker.secondsSinceSound() > 0.3;
        },
        2000);

    const double expected = c.toneSeconds - c.startSeconds;
    EXPECT_NEAR(speaker.secondsOfSound(), expected, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Tones, RealPlaybackHeard,
                         ::testing::Values(HeardCase{"wholeSecond", 1.0, 0.0, 0},
                                           HeardCase{"shorterThanTheOutputBuffer", 0.1, 0.0, 0},
                                           HeardCase{"fromASeekToTheEnd", 2.0, 1.2, 0},
                                           HeardCase{"outputHoldingASecond", 1.0, 0.0, 1000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RealPlayback, PauseHoldsThePositionAndSeekMovesIt)
{
    QTemporaryDir dir;
    std::unique_ptr<SndfileAudioPlayer> player = SndfileAudioPlayer::open(writeTone(dir, 3.0));
    ASSERT_TRUE(player);
    player->setCurrentTime(1.5);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 1.6; }, 5000));
    player->pause();
    const double held = player->currentTime();
    QTest::qWait(200);
    EXPECT_DOUBLE_EQ(player->currentTime(), held);
    EXPECT_FALSE(player->isPlaying());
}

TEST(RealPlayback, FilesThatAreNotAudioCannotBeOpened)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("a.caf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();
    EXPECT_EQ(SndfileAudioPlayer::open(text.fileName()), nullptr);
    EXPECT_EQ(SndfileAudioPlayer::open(dir.filePath(QStringLiteral("missing.caf"))), nullptr);
}

} // namespace
