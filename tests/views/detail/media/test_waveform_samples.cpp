/*
 * Tests loadWaveformSamples, which reduces an audio file to one peak value per bucket of frames.
 * Each test writes a 16 kHz CAF file of chosen float samples with writeCaf, then checks the
 * returned list. The checks cover the number of buckets, each peak normalised to the loudest one,
 * the 0.08 floor, the loudest channel counting in multi-channel files, a file long enough to be
 * read in parts, and an empty result for unreadable input.
 */
#include "AudioFixture.h"
#include "views/detail/media/WaveformSamples.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace {

class WaveformSamplesTest : public ::testing::Test
{
protected:
    QString write(const std::vector<float> &samples, int channels = 1)
    {
        // Numbers each file, so that files written within one test never overwrite each other.
        const QString path = m_dir.filePath(QStringLiteral("a%1.caf").arg(++m_count));
        EXPECT_TRUE(writeCaf(path, samples, channels, 16000));
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(WaveformSamplesTest, BucketCountFollowsTheFrameCount)
{
    struct Row
    {
        const char *name;
        int frames;
        int expectedValues;
    };
    // 1600 frames give 10 per bucket and 160 values. 1000 frames give 6 per bucket with 4 left
    // over, so 167. Below twice 160 frames, each frame is its own bucket.
    const Row rows[] = {
        {"multiple of the buckets", 1600, 160},
        {"remainder makes more buckets", 1000, 167},
        {"fewer than twice the buckets", 300, 300},
        {"fewer frames than buckets", 100, 100},
    };
    for (const Row &row : rows) {
        std::vector<float> samples(size_t(row.frames), 0.5f);
        EXPECT_EQ(loadWaveformSamples(write(samples), 160).size(), row.expectedValues) << row.name;
    }
}

TEST_F(WaveformSamplesTest, PeaksAreNormalisedToTheLoudestAndKeptAboveTheFloor)
{
    // Four buckets of four frames: loud, half, quiet, negative loud.
    const std::vector<float> samples = {0.1f,  0.8f, 0.2f, 0.0f, 0.4f, 0.1f, 0.0f,  0.0f,
                                        0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.8f, 0.3f};
    // Absolute peaks are 0.8, 0.4, 0.01 and 0.8. Dividing by 0.8 gives 1, 0.5, 0.0125 and 1; the
    // 0.0125 is raised to the 0.08 floor, and the negative -0.8 counts as fully loud.
    const QList<double> values = loadWaveformSamples(write(samples), 4);
    ASSERT_EQ(values.size(), 4);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_NEAR(values[1], 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(values[2], 0.08);
    EXPECT_DOUBLE_EQ(values[3], 1.0);
}

TEST_F(WaveformSamplesTest, TheLoudestChannelCounts)
{
    // Stereo: the right channel carries the peak of the second bucket.
    const std::vector<float> samples = {0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f};
    // Two frames per bucket: the first bucket peaks at 0.6 on the left, the second at 0.3 on the
    // right, and 0.3/0.6 gives 0.5.
    const QList<double> values = loadWaveformSamples(write(samples, 2), 2);
    ASSERT_EQ(values.size(), 2);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_NEAR(values[1], 0.5, 1e-6);
}

TEST_F(WaveformSamplesTest, SilenceGivesTheLowestBars)
{
    // With no sound at all, every bucket shows the floor value.
    const QList<double> values = loadWaveformSamples(write(std::vector<float>(640, 0.0f)), 160);
    ASSERT_EQ(values.size(), 160);
    for (double value : values)
        EXPECT_DOUBLE_EQ(value, 0.08);
}

TEST_F(WaveformSamplesTest, ALongRecordingReadInPartsKeepsEveryBucket)
{
    // Long enough to be read in parallel parts; each bucket's peak tells its index.
    constexpr int kBuckets = 160;
    // 9,000,001 / 160 gives buckets of 56,250 frames and one frame over, so a 161st bucket. Each
    // bucket gets a single spike of (b+1)/160 at its middle, and the extra bucket's spike is
    // clamped onto the last frame with a value of 1.
    constexpr qint64 kFrames = 9'000'001;
    const qint64 bucketLength = kFrames / kBuckets;
    std::vector<float> samples(size_t(kFrames), 0.0f);
    for (int b = 0; b <= kBuckets; ++b) {
        const qint64 at = std::min<qint64>(qint64(b) * bucketLength + bucketLength / 2, kFrames - 1);
        samples[size_t(at)] = float(std::min(b, kBuckets - 1) + 1) / kBuckets;
    }
    const QList<double> values = loadWaveformSamples(write(samples), kBuckets);
    ASSERT_EQ(values.size(), kBuckets + 1) << "one frame over makes a last short bucket";
    // The loudest spike is 1, so each value equals its spike, except b = 0 to 11, where (b+1)/160
    // is below 0.08 and the floor applies.
    for (int b = 0; b < kBuckets; ++b)
        EXPECT_NEAR(values[b], std::max((b + 1.0) / kBuckets, 0.08), 1e-6) << b;
}

TEST_F(WaveformSamplesTest, UnreadableFilesGiveNothing)
{
    const QString text = m_dir.filePath(QStringLiteral("notes.caf"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not audio");
    file.close();
    // A file with no audio header and a path with no file both yield an empty list.
    EXPECT_TRUE(loadWaveformSamples(text, 160).isEmpty());
    EXPECT_TRUE(loadWaveformSamples(m_dir.filePath(QStringLiteral("missing.caf")), 160).isEmpty());
}

} // namespace
