/*
 * Test helper that reads a recorded file back through libsndfile, keeping its header info and
 * every frame as interleaved floats.
 */
#pragma once

#include <QFile>
#include <QString>

#include <sndfile.h>

#include <vector>

// What libsndfile reads back from a recorded file.
struct SoundFile {
    bool ok = false;
    SF_INFO info{};
    std::vector<float> samples; // interleaved, -1...1

    static SoundFile read(const QString &path)
    {
        SoundFile result;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &result.info);
        // If the open fails, ok stays false and samples stay empty.
        if (!file)
            return result;
        // One float per channel per frame: for example, 3 stereo frames need 6 floats.
        result.samples.resize(size_t(result.info.frames) * size_t(result.info.channels));
        // libsndfile converts any stored subtype to float, scaling integer PCM to the −1…1 range.
        sf_readf_float(file, result.samples.data(), result.info.frames);
        sf_close(file);
        result.ok = true;
        return result;
    }

    // The type mask keeps the container format, and the sub mask keeps the sample encoding.
    int majorFormat() const { return info.format & SF_FORMAT_TYPEMASK; }
    int subtype() const { return info.format & SF_FORMAT_SUBMASK; }
};
