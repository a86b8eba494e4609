/*
 * A scripted microphone for tests. start counts every attempt and fails with the configured error
 * while one is set. Buffers reach bufferReady only between a successful start and stop or fail.
 * encode turns interleaved float samples into the raw bytes of the chosen format.
 */
#include "platform/fake/FakeAudioInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FakeAudioInput::FakeAudioInput(QObject *parent)
    : AudioInput(parent)
    , m_format(makeFormat(48000, 1, QAudioFormat::Float))
{
}

QAudioFormat FakeAudioInput::makeFormat(int sampleRate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

bool FakeAudioInput::start(QString *error)
{
    // Counted before the error check, so failed attempts are counted too.
    ++m_startCount;
    if (!m_startError.isEmpty()) {
        if (error)
            *error = m_startError;
        return false;
    }
    m_running = true;
    return true;
}

void FakeAudioInput::stop()
{
    m_running = false;
}

bool FakeAudioInput::pushBuffer(const QByteArray &pcm)
{
    // Buffers pushed while stopped are dropped, and the false return tells the test so.
    if (!m_running)
        return false;
    Q_EMIT bufferReady(pcm);
    return true;
}

bool FakeAudioInput::pushSamples(const QList<float> &samples)
{
    return pushBuffer(encode(samples, m_format));
}

void FakeAudioInput::fail(const QString &error)
{
    m_running = false;
    Q_EMIT failed(error);
}

QByteArray FakeAudioInput::encode(const QList<float> &samples, const QAudioFormat &format)
{
    // Each sample takes one slot: 3 samples in Int16 make 6 bytes, whatever the channel count.
    QByteArray out(samples.size() * format.bytesPerSample(), Qt::Uninitialized);
    char *p = out.data();
    for (float s : samples) {
        // Out-of-range samples are clamped, so 1.5 encodes as 1.0.
        const double v = std::clamp<double>(s, -1.0, 1.0);
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            *reinterpret_cast<quint8 *>(p) = quint8(std::lround(v * 127.0) + 128);
            break;
        case QAudioFormat::Int16: {
            // Example: 0.5 gives lround(16383.5), which is 16384.
            const qint16 x = qint16(std::lround(v * 32767.0));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case QAudioFormat::Int32: {
            const qint32 x = qint32(std::llround(v * 2147483647.0));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case QAudioFormat::Float: {
            const float x = float(v);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        default:
            break;
        }
        p += format.bytesPerSample();
    }
    return out;
}
