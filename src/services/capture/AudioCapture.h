#pragma once

#include "services/capture/AudioError.h"
#include "services/capture/AudioFileWriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

class AudioInput;
class PermissionsBackend;

// Records the default microphone into one new file per recording, "Audio/<UUID>.caf" under
// the data folder, in the device's own format. Publishes the input level and the whole
// seconds elapsed by the clock, stops itself at the maximum duration and hands the finished
// file on.
class AudioCapture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QUrl currentFileURL READ currentFileURL NOTIFY currentFileURLChanged)
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)

public:
    // Neither object is owned; both must outlive the capture.
    AudioCapture(AudioInput *input, PermissionsBackend *permissions, QObject *parent = nullptr);
    ~AudioCapture() override;

    bool isRecording() const { return m_isRecording; }
    QUrl currentFileURL() const { return m_currentFileURL; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    float audioLevel() const { return m_audioLevel; }
    // The length of the audio in the current file: the frames written over the sample rate,
    // whatever the event loop ran meanwhile. It stays after the end, until the next start.
    double recordedSeconds() const;

    // Set by the owner before each start; a running recording keeps the limit it began with.
    double maxDurationSeconds() const { return m_maxDurationSeconds; }
    void setMaxDurationSeconds(double seconds) { m_maxDurationSeconds = seconds; }

    // Called by stop() (and by the maximum duration) with the complete file.
    void setOnRecordingFinished(std::function<void(const QUrl &)> handler)
    {
        m_onRecordingFinished = std::move(handler);
    }
    // Called instead when the recording ended by itself on an error: the disk is full, or
    // the microphone went away or stopped sending. The file keeps everything written
    // before the error; currentFileURL still names it.
    void setOnRecordingFailed(std::function<void(const QUrl &, const AudioError &)> handler)
    {
        m_onRecordingFailed = std::move(handler);
    }

    // How long a running microphone may send nothing before the recording counts as
    // failed. A working device delivers every few tens of milliseconds.
    void setSilentInputLimit(std::chrono::milliseconds limit) { m_inputWatchdog.setInterval(limit); }
    // The length of one counted second, shorter in tests.
    void setSecondLength(std::chrono::milliseconds length)
    {
        m_secondLength = std::max(length, std::chrono::milliseconds(1));
    }

    // Starts a recording; does nothing while one runs. On failure nothing is left behind:
    // no file, no timers, and the state is unchanged.
    [[nodiscard]] std::optional<AudioError> start();
    // Ends the recording and calls onRecordingFinished with the file.
    void stop();
    // Ends the recording and deletes its file, without a callback.
    void cancel();

    // "Audio" under the data folder, created when missing; empty when it cannot be made.
    static QString audioDirectory();

    // The level of one buffer's first channel in dB; -160 for no samples or silence.
    static float rmsLevel(const QByteArray &pcm, const QAudioFormat &format);
    // The meter value in 0...1 for a level: -55 dB and below give 0, -10 dB and above 1.
    static float meterValue(float decibels);

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);
    void currentFileURLChanged(const QUrl &url);
    void elapsedSecondsChanged(int seconds);
    void audioLevelChanged(float level);

private:
    void handleBuffer(const QByteArray &pcm);
    void handleInputFailure(const QString &error);
    void startTimers();
    void showElapsedTime();
    void invalidateTimers();
    void finish();
    void failWith(const AudioError &error);
    void setRecording(bool recording);
    void setCurrentFileURL(const QUrl &url);
    void setElapsedSeconds(int seconds);
    void setAudioLevel(float level);

    AudioInput *m_input;
    PermissionsBackend *m_permissions;
    AudioFileWriter m_file;
    QAudioFormat m_format;
    QElapsedTimer m_sinceStart;
    QTimer m_elapsedTimer;
    std::chrono::milliseconds m_secondLength{1000};
    QTimer m_safetyTimer;
    QTimer m_inputWatchdog;
    double m_maxDurationSeconds = 1800.0;
    std::function<void(const QUrl &)> m_onRecordingFinished;
    std::function<void(const QUrl &, const AudioError &)> m_onRecordingFailed;
    bool m_isRecording = false;
    QUrl m_currentFileURL;
    int m_elapsedSeconds = 0;
    float m_audioLevel = 0.0f;
};
