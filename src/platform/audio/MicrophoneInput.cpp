/*
 * Reads the default microphone through Qt Multimedia, in the device's own preferred format. start
 * opens a QAudioSource and connects its readable device to readAvailable, which emits bufferReady
 * with whole frames, and its state changes to handleStateChange, which reports an error through
 * failed. stop tears everything down; start, a failed open, a failed state and the destructor all
 * go through it.
 */
#include "platform/audio/MicrophoneInput.h"

#include <QAudioSource>
#include <QMediaDevices>

MicrophoneInput::MicrophoneInput(QObject *parent)
    : AudioInput(parent)
{
}

MicrophoneInput::~MicrophoneInput()
{
    stop();
}

QAudioFormat MicrophoneInput::format() const
{
    // While running, the format is the source's own; otherwise it is the format start would choose
    // now, or an empty one without an input device.
    if (m_source)
        return m_source->format();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return {};
    return device.preferredFormat();
}

bool MicrophoneInput::start(QString *error)
{
    // Starting again first releases any earlier source, so at most one source runs at a time.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (error)
            *error = tr("No microphone is connected.");
        return false;
    }
    m_source = new QAudioSource(device, device.preferredFormat(), this);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        if (error)
            *error = tr("The microphone \"%1\" could not be opened.").arg(device.description());
        // Releases the half-opened source so that isRunning reports false after a failed start.
        stop();
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &MicrophoneInput::readAvailable);
    connect(m_source, &QAudioSource::stateChanged, this, &MicrophoneInput::handleStateChange);
    return true;
}

void MicrophoneInput::stop()
{
    if (!m_source)
        return;
    // Drop the source's signals first: its final state change is ours, not a failure.
    m_source->disconnect(this);
    if (m_device)
        m_device->disconnect(this);
    m_source->stop();
    m_source->deleteLater();
    m_source.clear();
    m_device.clear();
}

bool MicrophoneInput::isRunning() const
{
    return m_source != nullptr;
}

void MicrophoneInput::readAvailable()
{
    if (!m_device)
        return;
    // Partial frames are cut off: with 4-byte frames (two Int16 channels), 10 bytes read become 8.
    const int frameBytes = m_source->format().bytesPerFrame();
    QByteArray data = m_device->readAll();
    // Qt hands over whole frames; keep the guarantee for the writer anyway.
    if (frameBytes > 0)
        data.truncate(data.size() - data.size() % frameBytes);
    if (!data.isEmpty())
        Q_EMIT bufferReady(data);
}

void MicrophoneInput::handleStateChange()
{
    if (!m_source)
        return;
    // Only a stop that carries an error counts as a failure.
    if (m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError) {
        const QString reason = m_source->error() == QAudio::FatalError
            ? tr("The microphone stopped working.")
            : tr("The microphone could not be read.");
        // Stopping before the signal means listeners already see isRunning as false.
        stop();
        Q_EMIT failed(reason);
    }
}
