#include "views/detail/media/WaveformSamples.h"

#include "engine/SoundFileOpening.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double kSmallestTop = 0.001;
constexpr double kLowestBar = 0.08;
constexpr double kHighestBar = 1.0;
// Frames read at a time: the whole file is never held in memory, however long it is.
constexpr sf_count_t kChunkFrames = 1 << 16;
// Recordings longer than this many frames are read in parallel parts, at most kMostParts.
constexpr qint64 kFramesPerPart = 1 << 22;
constexpr qint64 kMostParts = 4;

struct SndfileCloser
{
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

namespace {

SNDFILE *openForReading(const QString &path, SF_INFO *info)
{
    return engine::openSoundFile(QFile::encodeName(path).constData(), SFM_READ, info).file;
}

// Peaks of buckets [firstBucket, endBucket) read through a handle of its own; false on a read
// error.
bool readPeaks(const QString &path, qint64 frames, qint64 bucketLength, qint64 firstBucket, qint64 endBucket,
               float *peaks)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(openForReading(path, &info));
    if (!file)
        return false;
    const qint64 bucketTotal = (frames + bucketLength - 1) / bucketLength;
    qint64 frame = firstBucket * bucketLength;
    const qint64 endFrame = endBucket == bucketTotal ? frames : endBucket * bucketLength;
    if (frame > 0 && sf_seek(file.get(), frame, SEEK_SET) != frame)
        return false;
    std::vector<float> chunk(size_t(kChunkFrames) * size_t(info.channels));
    while (frame < endFrame) {
        const sf_count_t got =
            sf_readf_float(file.get(), chunk.data(), std::min<qint64>(kChunkFrames, endFrame - frame));
        if (got <= 0)
            return false;
        for (sf_count_t done = 0; done < got;) {
            const qint64 bucket = std::min(frame / bucketLength, bucketTotal - 1);
            const qint64 bucketEnd = bucket == bucketTotal - 1 ? frames : (bucket + 1) * bucketLength;
            const sf_count_t run = std::min<sf_count_t>(got - done, bucketEnd - frame);
            float &peak = peaks[bucket - firstBucket];
            peak = std::max(peak, largestMagnitude(chunk.data() + done * info.channels, run * info.channels));
            done += run;
            frame += run;
        }
    }
    return true;
}

} // namespace

QList<double> loadWaveformSamples(const QString &path, int bucketCount)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(openForReading(path, &info));
    if (!file || info.frames < 1 || info.channels < 1)
        return {};
    file.reset();

    const qint64 frames = info.frames;
    const qint64 buckets = std::max(bucketCount, 1);
    const qint64 bucketLength = buckets > frames ? 1 : frames / buckets;
    const qint64 bucketTotal = (frames + bucketLength - 1) / bucketLength;

    // A long recording is read in parts side by side, each part a run of whole buckets.
    const qint64 parts =
        std::clamp<qint64>(frames / kFramesPerPart, 1, std::min<qint64>(kMostParts, bucketTotal));
    std::vector<float> peaks(size_t(bucketTotal), 0.0f);
    std::vector<char> succeeded(size_t(parts), 0);
    std::vector<std::thread> readers;
    const auto partStart = [&](qint64 part) { return bucketTotal * part / parts; };
    for (qint64 part = 1; part < parts; ++part) {
        readers.emplace_back([&, part] {
            succeeded[size_t(part)] = readPeaks(path, frames, bucketLength, partStart(part),
                                                partStart(part + 1), peaks.data() + partStart(part));
        });
    }
    succeeded[0] = readPeaks(path, frames, bucketLength, 0, partStart(1), peaks.data());
    for (std::thread &reader : readers)
        reader.join();
    if (std::find(succeeded.begin(), succeeded.end(), 0) != succeeded.end())
        return {};

    const double top = std::max<double>(*std::max_element(peaks.begin(), peaks.end()), kSmallestTop);
    QList<double> values;
    values.reserve(qsizetype(peaks.size()));
    for (float peak : peaks)
        values.append(std::clamp(peak / top, kLowestBar, kHighestBar));
    return values;
}
