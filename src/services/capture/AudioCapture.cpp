/*
 * Records from an AudioInput into a file kept by AudioFileWriter, driven by the input's
 * bufferReady and failed signals. start() checks permission, folder, input and file in that order,
 * and stops the input again if the file cannot be opened. On success three single-shot timers run:
 * one publishes elapsed seconds, a safety timer calls stop() at the duration limit, and a watchdog
 * rearmed by each buffer fails the recording when input goes quiet. finish() is the shared
 * teardown; stop(), cancel() and failWith() differ only in what they do with the file afterwards
 * and which callback they call.
 */
#include "services/capture/AudioCapture.h"

#include "model/AppPaths.h"
#include "model/AssignAndNotify.h"
#include "model/PrivateFiles.h"
#include "platform/AudioInput.h"
#include "platform/PermissionsBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

AudioCapture::AudioCapture(AudioInput *input, PermissionsBackend *permissions, QObject *parent)
    : QObject(parent)
    , m_input(input)
    , m_permissions(permissions)
{
    // Each timer is single-shot and rearmed by hand: the elapsed timer by showElapsedTime, the
    // watchdog by each buffer, the safety timer once per start.
    m_elapsedTimer.setSingleShot(true);
    m_elapsedTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_elapsedTimer, &QTimer::timeout, this, &AudioCapture::showElapsedTime);
    m_safetyTimer.setSingleShot(true);
    m_safetyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_safetyTimer, &QTimer::timeout, this, &AudioCapture::stop);
    m_inputWatchdog.setSingleShot(true);
    // The default gap of 5 seconds without a buffer; setSilentInputLimit replaces it.
    m_inputWatchdog.setInterval(std::chrono::seconds(5));
    connect(&m_inputWatchdog, &QTimer::timeout, this, [this] {
        failWith({AudioError::Code::deviceError, tr("The microphone stopped sending sound.")});
    });
    // Connected for the object's whole life; both handlers ignore signals that arrive while no
    // recording runs.
    connect(m_input, &AudioInput::bufferReady, this, &AudioCapture::handleBuffer);
    connect(m_input, &AudioInput::failed, this, &AudioCapture::handleInputFailure);
}

AudioCapture::~AudioCapture()
{
    // A recording still running at destruction is stopped and its file closed and kept, but
    // neither onRecordingFinished nor onRecordingFailed is called.
    if (m_isRecording) {
        m_input->stop();
        m_file.close();
    }
}

QString AudioCapture::audioDirectory()
{
    const QString path = AppPaths::audioDirectory();
    // The parent folder is made first, then the audio folder itself; if either fails, the empty
    // string makes start() report a file error.
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath()) || !PrivateFiles::makeFolder(path))
        return {};
    return path;
}

std::optional<AudioError> AudioCapture::start()
{
    // A second start while recording returns no error, so the caller cannot tell it from a fresh
    // start.
    if (m_isRecording)
        return std::nullopt;
    // Permission is checked before anything touches the disk or the device, so a denial creates no
    // folder and opens no input.
    if (m_permissions->micAuthorizationStatus() != MicAuthorization::authorized)
        return AudioError{AudioError::Code::micPermissionDenied, tr("Microphone access is not authorised.")};

    const QString directory = audioDirectory();
    if (directory.isEmpty())
        return AudioError{AudioError::Code::fileError, tr("The audio folder could not be created.")};

    QString inputError;
    // The input starts before the file is created because the file's format is read from the
    // running stream.
    if (!m_input->start(&inputError))
        return AudioError{AudioError::Code::noInput, inputError};
    // The file takes the format of the stream that actually runs, so a default device
    // that changed a moment ago cannot mismatch it.
    const QAudioFormat format = m_input->format();
    const QString path = directory + QLatin1Char('/') +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf");
    if (!m_file.open(path, format)) {
        // Stopping the input keeps a failed start from leaving anything running; the writer
        // removes the file it could not open.
        m_input->stop();
        return AudioError{AudioError::Code::fileError,
                          tr("The audio file could not be created: %1").arg(m_file.errorString())};
    }

    // State changes only after every step succeeded, so a failure above leaves isRecording, the
    // URL and the timers as they were.
    m_format = format;
    setCurrentFileURL(QUrl::fromLocalFile(path));
    setRecording(true);
    startTimers();
    return std::nullopt;
}

void AudioCapture::stop()
{
    if (!m_isRecording)
        return;
    // finish() runs before the callback, so the handler sees isRecording false and a closed,
    // complete file.
    finish();
    if (!m_currentFileURL.isEmpty() && m_onRecordingFinished)
        m_onRecordingFinished(m_currentFileURL);
}

void AudioCapture::cancel()
{
    if (!m_isRecording)
        return;
    // The URL is copied before it is cleared, and the file is removed only after finish() has
    // closed it.
    const QUrl url = m_currentFileURL;
    finish();
    setCurrentFileURL(QUrl());
    if (!url.isEmpty())
        QFile::remove(url.toLocalFile());
}

void AudioCapture::finish()
{
    m_input->stop();
    invalidateTimers();
    setRecording(false);
    setAudioLevel(0.0f);
    m_file.close();
}

void AudioCapture::failWith(const AudioError &error)
{
    // currentFileURL is not cleared here, so the handler and later readers still find the partial
    // file.
    finish();
    if (m_onRecordingFailed)
        m_onRecordingFailed(m_currentFileURL, error);
}

void AudioCapture::handleBuffer(const QByteArray &pcm)
{
    // Buffers still queued when the recording ended are dropped.
    if (!m_isRecording || !m_file.isOpen())
        return;
    // Every buffer rearms the watchdog; only a gap longer than its interval fails the recording.
    m_inputWatchdog.start();
    const bool written = m_file.write(pcm);
    // The level is published even for a failed write; failWith then resets it to 0 through
    // finish().
    setAudioLevel(meterValue(rmsLevel(pcm, m_format)));
    if (!written)
        failWith({AudioError::Code::writeError,
                  tr("The recording could not be saved: %1").arg(m_file.errorString())});
}

void AudioCapture::handleInputFailure(const QString &error)
{
    if (m_isRecording)
        failWith({AudioError::Code::deviceError, error});
}

void AudioCapture::startTimers()
{
    m_sinceStart.start();
    // Reset to 0 at each start; the first timer run comes one counted second later.
    setElapsedSeconds(0);
    m_elapsedTimer.start(m_secondLength);
    m_inputWatchdog.start();
    // QTimer counts in int milliseconds: limits beyond about 24 days wait that long.
    const double limitMs = std::isnan(m_maxDurationSeconds) ? 0.0 : m_maxDurationSeconds * 1000.0;
    m_safetyTimer.start(int(std::clamp(limitMs, 0.0, double(INT_MAX))));
}

// A busy event loop runs this late and fewer times than seconds pass: the count is read from
// the clock, and the next run is set for the moment the next second begins.
void AudioCapture::showElapsedTime()
{
    const qint64 second = m_secondLength.count();
    const qint64 elapsed = m_sinceStart.elapsed();
    setElapsedSeconds(int(std::min<qint64>(elapsed / second, INT_MAX)));
    // Example with 1000 ms seconds: a run at 2350 ms publishes 2 and rearms for 650 ms, so the
    // next run lands at 3000 ms.
    m_elapsedTimer.start(std::chrono::milliseconds(second - elapsed % second));
}

void AudioCapture::invalidateTimers()
{
    m_elapsedTimer.stop();
    m_safetyTimer.stop();
    m_inputWatchdog.stop();
}

double AudioCapture::recordedSeconds() const
{
    const int sampleRate = m_format.sampleRate();
    // Before the first successful start the format has no rate and this gives 0. Example: 96000
    // frames at 48000 Hz give 2.0 s.
    return sampleRate > 0 ? double(m_file.framesWritten()) / sampleRate : 0.0;
}

float AudioCapture::rmsLevel(const QByteArray &pcm, const QAudioFormat &format)
{
    const int channels = format.channelCount();
    const int sampleBytes = format.bytesPerSample();
    // A format without channels or sample size, and a buffer shorter than one frame, both count as
    // silence.
    if (channels <= 0 || sampleBytes <= 0)
        return -160.0f;
    const qsizetype frames = pcm.size() / (qsizetype(channels) * sampleBytes);
    if (frames == 0)
        return -160.0f;
    double sum = 0.0;
    const char *p = pcm.constData();
    // Only the first sample of each frame is read; the pointer jumps a whole frame each step.
    for (qsizetype i = 0; i < frames; ++i, p += qsizetype(channels) * sampleBytes) {
        double v = 0.0;
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            // Unsigned bytes are centred on 128; every format is scaled to about -1...1 before
            // squaring.
            v = (double(*reinterpret_cast<const quint8 *>(p)) - 128.0) / 128.0;
            break;
        case QAudioFormat::Int16: {
            qint16 x;
            // memcpy reads the sample without depending on the buffer's alignment.
            std::memcpy(&x, p, sizeof x);
            v = x / 32768.0;
            break;
        }
        case QAudioFormat::Int32: {
            qint32 x;
            std::memcpy(&x, p, sizeof x);
            v = x / 2147483648.0;
            break;
        }
        case QAudioFormat::Float: {
            float x;
            std::memcpy(&x, p, sizeof x);
            v = x;
            break;
        }
        default:
            return -160.0f;
        }
        sum += v * v;
    }
    const double mean = sum / double(frames);
    // The negated comparison also catches a NaN mean from float samples.
    if (!(mean > 0.0))
        return -160.0f;
    // Example: an RMS of 0.1 gives 20 * log10(0.1) = -20 dB.
    return float(20.0 * std::log10(std::sqrt(mean)));
}

float AudioCapture::meterValue(float decibels)
{
    // Maps -55...-10 dB linearly: -32.5 dB gives 22.5 / 45 = 0.5, and the silence value -160 dB
    // clamps to 0.
    const float v = (decibels + 55.0f) / 45.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

void AudioCapture::setRecording(bool recording)
{
    assignAndNotify(this, m_isRecording, recording, &AudioCapture::isRecordingChanged);
}

void AudioCapture::setCurrentFileURL(const QUrl &url)
{
    assignAndNotify(this, m_currentFileURL, url, &AudioCapture::currentFileURLChanged);
}

void AudioCapture::setElapsedSeconds(int seconds)
{
    assignAndNotify(this, m_elapsedSeconds, seconds, &AudioCapture::elapsedSecondsChanged);
}

void AudioCapture::setAudioLevel(float level)
{
    assignAndNotify(this, m_audioLevel, level, &AudioCapture::audioLevelChanged);
}
