#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

typedef struct sf_private_tag SNDFILE;

// Appends PCM buffers in a device format to a Core Audio Format file, keeping the
// device's sample rate, channel count and sample format.
class AudioFileWriter
{
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter &) = delete;
    AudioFileWriter &operator=(const AudioFileWriter &) = delete;

    // Creates (or replaces) the file; false with errorString() on failure, leaving no file.
    bool open(const QString &path, const QAudioFormat &format);
    // Writes whole frames; false when the file took less than all of them.
    bool write(const QByteArray &pcm);
    // Finishes the header so the file is complete on disk.
    void close();

    bool isOpen() const { return m_file != nullptr; }
    QString errorString() const { return m_error; }
    qint64 framesWritten() const { return m_frames; }

private:
    SNDFILE *m_file = nullptr;
    QAudioFormat m_format;
    QString m_error;
    qint64 m_frames = 0;
};
