#include "AudioFixture.h"
#include "platform/audio/SndfileAudioPlayer.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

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
