#pragma once

#include <QFile>
#include <QString>

#include <sndfile.h>

#include <vector>

// Writes interleaved float samples as a CAF file, as the recorder stores them.
inline bool writeCaf(const QString &path, const std::vector<float> &samples, int channels, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}
