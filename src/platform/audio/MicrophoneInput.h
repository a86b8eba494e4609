#pragma once

#include "platform/AudioInput.h"

#include <QAudioDevice>
#include <QPointer>

class QAudioSource;
class QIODevice;

// The default microphone through Qt Multimedia, in the device's own preferred format.
class MicrophoneInput : public AudioInput
{
    Q_OBJECT

public:
    explicit MicrophoneInput(QObject *parent = nullptr);
    ~MicrophoneInput() override;

    QAudioFormat format() const override;
    bool start(QString *error) override;
    void stop() override;
    bool isRunning() const override;

private:
    void readAvailable();
    void handleStateChange();

    // Released with deleteLater: stop() may run inside one of the source's own signals.
    QPointer<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
};
