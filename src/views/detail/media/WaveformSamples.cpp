#include "views/detail/media/WaveformSamples.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kSmallestTop = 0.001;
constexpr double kLowestBar = 0.08;
constexpr double kHighestBar = 1.0;
// Frames read at a time: the whole file is never held in memory, however long it is.
constexpr sf_count_t kChunkFrames = 1 << 16;

struct SndfileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

// Written so the compiler can vectorise it: this loop is the whole cost of a long file.
float largestMagnitude(const float *samples, sf_count_t count)
{
    float largest = 0.0f;
    for (sf_count_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        largest = magnitude > largest ? magnitude : largest;
    }
    return largest;
}

} // namespace

QList<double> loadWaveformSamples(const QString &path, int bucketCount)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file || info.frames < 1 || info.channels < 1)
        return {};

    const qint64 frames = info.frames;
    const qint64 buckets = std::max(bucketCount, 1);
    const qint64 bucketLength = buckets > frames ? 1 : frames / buckets;
    const qint64 bucketTotal = (frames + bucketLength - 1) / bucketLength;

    std::vector<float> peaks(size_t(bucketTotal), 0.0f);
    std::vector<float> chunk(size_t(kChunkFrames) * size_t(info.channels));
    qint64 frame = 0;
    while (frame < frames) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0)
            return {};
        for (sf_count_t done = 0; done < got;) {
            const qint64 bucket = std::min(frame / bucketLength, bucketTotal - 1);
            const qint64 bucketEnd = bucket == bucketTotal - 1 ? frames : (bucket + 1) * bucketLength;
            const sf_count_t run = std::min<sf_count_t>(got - done, bucketEnd - frame);
            peaks[size_t(bucket)] = std::max(peaks[size_t(bucket)], largestMagnitude(chunk.data() + done * info.channels, run * info.channels));
            done += run;
            frame += run;
        }
    }

    const double top = std::max<double>(*std::max_element(peaks.begin(), peaks.end()), kSmallestTop);
    QList<double> values;
    values.reserve(qsizetype(peaks.size()));
    for (float peak : peaks)
        values.append(std::clamp(peak / top, kLowestBar, kHighestBar));
    return values;
}
