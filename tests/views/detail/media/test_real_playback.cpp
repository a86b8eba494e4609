#include "AudioFixture.h"
#include "platform/audio/SndfileAudioPlayer.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringList>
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
    double secondsOfSound() const { return secondsOfSoundSince(0); }
    // The same, counting from the sample at `from` on.
    double secondsOfSoundSince(qsizetype from) const { return double(loudSamples(from)) / kRate; }
    // Seconds recorded after the last loud sample.
    double secondsSinceSound() const
    {
        const qsizetype last = soundEnd();
        return last == 0 ? 0.0 : double(samples() - last) / kRate;
    }
    // Samples recorded so far: where the recording stands now, as a place to measure from.
    qsizetype samples() const { return m_audio.size() / 2; }
    // The sample after the last loud one; 0 before any sound.
    qsizetype soundEnd() const
    {
        qsizetype last = samples();
        while (last > 0 && !loud(last - 1))
            --last;
        return last;
    }
    // The first loud sample at or after `from`; -1 when none came.
    qsizetype soundStart(qsizetype from) const
    {
        for (qsizetype i = from; i < samples(); ++i)
            if (loud(i))
                return i;
        return -1;
    }

private:
    // A 440 Hz tone crosses zero every 18 samples here; a quiet stretch longer than that is
    // silence.
    static constexpr qsizetype kLongestQuietInASound = 40;

    bool loud(qsizetype i) const
    {
        return std::abs(int(reinterpret_cast<const qint16 *>(m_audio.constData())[i])) > 1000;
    }
    qsizetype loudSamples(qsizetype from) const
    {
        qsizetype total = 0;
        qsizetype stretchStart = -1;
        qsizetype lastLoud = -1;
        for (qsizetype i = from; i < samples(); ++i) {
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

// How late the sound may start after Play, and the end be shown after the last frame was heard:
// half a second, and a quarter more for a busy machine.
constexpr double kLatestSeconds = 0.75;
constexpr int kRounds = 20;

double secondsBetween(qsizetype from, qsizetype to)
{
    return double(to - from) / SpeakerRecording::kRate;
}

// A player that has played before plays again every time, at once and whole, and shows its end
// soon after the last frame was heard.
TEST(RealPlaybackAgain, EveryReplayIsHeardWholeAndItsEndShownSoonAfter)
{
    QTemporaryDir dir;
    std::unique_ptr<SndfileAudioPlayer> player = SndfileAudioPlayer::open(writeTone(dir, 1.0));
    ASSERT_TRUE(player);
    SpeakerRecording speaker;
    ASSERT_TRUE(speaker.running());
    QSignalSpy finished(player.get(), &AudioPlayer::finished);

    QStringList faults;
    for (int round = 1; round <= kRounds; ++round) {
        finished.clear();
        speaker.collect();
        const qsizetype pressed = speaker.samples();
        player->play();
        const bool ended = waitUntil(
            [&] {
                speaker.collect();
                return !finished.isEmpty();
            },
            8000);
        const qsizetype endShown = speaker.samples();
        waitUntil(
            [&] {
                speaker.collect();
                return speaker.secondsSinceSound() > 0.3;
            },
            2000);
        const qsizetype start = speaker.soundStart(pressed);
        const QString play = QStringLiteral("play %1: ").arg(round);
        if (start < 0) {
            faults << play + QStringLiteral("nothing heard");
        } else {
            if (secondsBetween(pressed, start) > kLatestSeconds)
                faults << play + QStringLiteral("heard %1 s after Play").arg(secondsBetween(pressed, start));
            if (std::abs(speaker.secondsOfSoundSince(pressed) - 1.0) > 0.03)
                faults << play +
                        QStringLiteral("%1 s of 1 s heard").arg(speaker.secondsOfSoundSince(pressed));
        }
        if (!ended) {
            faults << play + QStringLiteral("no end");
            player->pause();
        } else if (start >= 0 && secondsBetween(speaker.soundEnd(), endShown) > kLatestSeconds) {
            faults << play +
                    QStringLiteral("end shown %1 s after the last sound")
                        .arg(secondsBetween(speaker.soundEnd(), endShown));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Ways of going on with a player that has been playing; each must be heard at once. `halt`, when
// set, runs first and the speaker falls silent before `goOn` runs.
struct GoingOnCase
{
    const char *name;
    void (*halt)(AudioPlayer &player, int round);
    void (*goOn)(AudioPlayer &player, int round);
};

std::ostream &operator<<(std::ostream &out, const GoingOnCase &c)
{
    return out << c.name;
}

class RealPlaybackGoingOn : public ::testing::TestWithParam<GoingOnCase>
{
};

TEST_P(RealPlaybackGoingOn, IsHeardEveryTime)
{
    // Long enough for every round of a resume to play a little further.
    constexpr double kToneSeconds = 8.0;
    // What a round must hear: more than the monitor's tail of the sound before it.
    constexpr double kHeardSeconds = 0.2;
    const GoingOnCase &c = GetParam();
    QTemporaryDir dir;
    std::unique_ptr<SndfileAudioPlayer> player = SndfileAudioPlayer::open(writeTone(dir, kToneSeconds));
    ASSERT_TRUE(player);
    SpeakerRecording speaker;
    ASSERT_TRUE(speaker.running());

    player->play();
    QStringList faults;
    for (int round = 1; round <= kRounds; ++round) {
        if (c.halt) {
            c.halt(*player, round);
            waitUntil(
                [&] {
                    speaker.collect();
                    return speaker.secondsSinceSound() > 0.1;
                },
                2000);
        }
        speaker.collect();
        const qsizetype from = speaker.samples();
        c.goOn(*player, round);
        const bool heard = waitUntil(
            [&] {
                speaker.collect();
                return speaker.secondsOfSoundSince(from) >= kHeardSeconds;
            },
            3000);
        const double late = secondsBetween(from, speaker.soundStart(from));
        if (!heard)
            faults << QStringLiteral("round %1: nothing heard at %2 s").arg(round).arg(player->currentTime());
        else if (late > kLatestSeconds)
            faults << QStringLiteral("round %1: heard %2 s late").arg(round).arg(late);
    }
    player->pause();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rounds, RealPlaybackGoingOn,
                         ::testing::Values(GoingOnCase{"resumeAfterPause",
                                                       [](AudioPlayer &player, int) { player.pause(); },
                                                       [](AudioPlayer &player, int) { player.play(); }},
                                           GoingOnCase{"seekWhilePlaying", nullptr,
                                                       [](AudioPlayer &player, int round) {
                                                           player.setCurrentTime(0.5 * (round % 6));
                                                       }},
                                           GoingOnCase{"seekWhilePausedThenPlay",
                                                       [](AudioPlayer &player, int round) {
                                                           player.pause();
                                                           player.setCurrentTime(6.0 - 0.5 * (round % 6));
                                                       },
                                                       [](AudioPlayer &player, int) { player.play(); }}),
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
