#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>

// The default microphone as a stream of PCM buffers. Each start opens the device that is
// the default at that moment, so a microphone plugged in between recordings is picked up.
class AudioInput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The format of the current default input device, as the device reports it; an
    // invalid format when there is no input device.
    virtual QAudioFormat format() const = 0;

    // Starts delivering buffers in format(). On failure returns false and sets *error
    // to a sentence for the user.
    virtual bool start(QString *error) = 0;

    // Stops delivering; no buffer is emitted after it returns.
    virtual void stop() = 0;

    virtual bool isRunning() const = 0;

Q_SIGNALS:
    // Interleaved frames in the format that was current at start().
    void bufferReady(const QByteArray &pcm);

    // The device stopped on its own (unplugged, server gone). The input is stopped.
    void failed(const QString &error);
};
