#pragma once

#include "platform/AudioInput.h"

#include <QList>

// A microphone that delivers exactly the buffers a test pushes, in a format it chooses.
class FakeAudioInput : public AudioInput
{
    Q_OBJECT

public:
    explicit FakeAudioInput(QObject *parent = nullptr);

    QAudioFormat format() const override { return m_format; }
    bool start(QString *error) override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    void setFormat(const QAudioFormat &format) { m_format = format; }
    // The next starts fail with this sentence; an empty one lets them succeed again.
    void setStartError(const QString &error) { m_startError = error; }

    // Delivers one buffer, as the device would, while running; returns false when stopped.
    bool pushBuffer(const QByteArray &pcm);
    // Encodes samples (interleaved, -1...1) in the current format and delivers them.
    bool pushSamples(const QList<float> &samples);
    // The device gives up, as an unplugged microphone does.
    void fail(const QString &error);

    int startCount() const { return m_startCount; }

    static QAudioFormat makeFormat(int sampleRate, int channels, QAudioFormat::SampleFormat sampleFormat);
    static QByteArray encode(const QList<float> &samples, const QAudioFormat &format);

private:
    QAudioFormat m_format;
    QString m_startError;
    bool m_running = false;
    int m_startCount = 0;
};
