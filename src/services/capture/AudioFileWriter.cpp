/*
 * Writes PCM buffers into a CAF file through libsndfile, choosing the file's subtype from the
 * device sample format at open and widening unsigned bytes on write. open() must succeed before
 * write() stores anything; close() ends the file and also runs from the destructor and from each
 * new open(). The format saved by open() drives how write() reads later buffers.
 */
#include "services/capture/AudioFileWriter.h"

#include "engine/SoundFileOpening.h"
#include "model/PrivateFiles.h"

#include <QFile>

#include <sndfile.h>

#include <vector>

AudioFileWriter::~AudioFileWriter()
{
    close();
}

bool AudioFileWriter::open(const QString &path, const QAudioFormat &format)
{
    // Closing first lets one writer serve consecutive recordings; the frame count restarts at 0
    // even when open then fails.
    close();
    m_frames = 0;
    int subtype = 0;
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        subtype = SF_FORMAT_PCM_S8; // CAF has no unsigned bytes; the writer shifts them
        break;
    case QAudioFormat::Int16:
        subtype = SF_FORMAT_PCM_16;
        break;
    case QAudioFormat::Int32:
        subtype = SF_FORMAT_PCM_32;
        break;
    case QAudioFormat::Float:
        subtype = SF_FORMAT_FLOAT;
        break;
    default:
        break;
    }
    // Formats other than the four handled ones leave subtype 0 and are refused here, so write()
    // never meets them.
    if (subtype == 0 || format.sampleRate() <= 0 || format.channelCount() <= 0) {
        m_error = QStringLiteral("The microphone reports a format that cannot be recorded.");
        return false;
    }
    SF_INFO info{};
    info.samplerate = format.sampleRate();
    info.channels = format.channelCount();
    info.format = SF_FORMAT_CAF | subtype;
    const engine::SoundFileOpening opening =
        engine::openSoundFile(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    m_file = opening.file;
    if (!m_file) {
        m_error = QString::fromStdString(opening.message);
        // Removing the path keeps the rule that a failed open leaves no file behind.
        QFile::remove(path);
        return false;
    }
    PrivateFiles::restrictFile(path);
    m_format = format;
    m_error.clear();
    return true;
}

bool AudioFileWriter::write(const QByteArray &pcm)
{
    if (!m_file)
        return false;
    const int frameBytes = m_format.bytesPerFrame();
    // Trailing bytes short of a frame are dropped: 1002 bytes of stereo Int16, 4-byte frames, give
    // 250 frames.
    const sf_count_t frames = pcm.size() / frameBytes;
    if (frames == 0)
        return true;
    sf_count_t written = 0;
    switch (m_format.sampleFormat()) {
    case QAudioFormat::UInt8: {
        // Unsigned bytes, centred on 128, as 16-bit samples; libsndfile narrows them again.
        std::vector<short> samples(size_t(frames) * size_t(m_format.channelCount()));
        const auto *in = reinterpret_cast<const unsigned char *>(pcm.constData());
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = short((int(in[i]) - 128) * 256);
        written = sf_writef_short(m_file, samples.data(), frames);
        break;
    }
    case QAudioFormat::Int16:
        written = sf_writef_short(m_file, reinterpret_cast<const short *>(pcm.constData()), frames);
        break;
    case QAudioFormat::Int32:
        written = sf_writef_int(m_file, reinterpret_cast<const int *>(pcm.constData()), frames);
        break;
    case QAudioFormat::Float:
        written = sf_writef_float(m_file, reinterpret_cast<const float *>(pcm.constData()), frames);
        break;
    default:
        break;
    }
    // A short write still counts the frames that reached the file, so framesWritten matches its
    // contents.
    if (written > 0)
        m_frames += written;
    if (written != frames) {
        const char *reason = sf_strerror(m_file);
        m_error = reason && *reason ? QString::fromLocal8Bit(reason)
                                    : QStringLiteral("The audio file could not be written.");
        return false;
    }
    return true;
}

void AudioFileWriter::close()
{
    if (m_file) {
        sf_close(m_file);
        // Nulling the handle makes later close() calls, the destructor's included, do nothing.
        m_file = nullptr;
    }
}
