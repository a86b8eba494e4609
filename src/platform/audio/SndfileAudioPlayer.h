#pragma once

#include "platform/AudioPlayer.h"

#include <QAudioDevice>
#include <QThread>

#include <atomic>

// Plays an audio file that libsndfile can read (CAF, WAV, FLAC …) on the default output.
// Decoding and the output run on a thread of the player's own, so no file read or device
// call happens on the caller's thread after the header was read.
class SndfileAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    // Null when the file is missing or unreadable, or no output device takes its format;
    // `reason`, when given, then says why.
    static std::unique_ptr<SndfileAudioPlayer> open(const QString &path, QString *reason = nullptr);
    ~SndfileAudioPlayer() override;

    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;

private:
    class Output;
    struct Shared
    {
        std::atomic<bool> playing = false;
        std::atomic<qint64> positionFrames = 0;
        // Counts the starts and stops asked of the output; the output acts on the latest only.
        std::atomic<quint64> request = 0;
    };

    SndfileAudioPlayer(Output *output, int sampleRate, qint64 frames);
    void startOutputAt(qint64 frame);
    void stopOutput();

    QThread m_thread;
    Output *m_output;
    int m_sampleRate;
    qint64 m_frames;
    Shared m_shared;
};

class SndfileAudioPlayerFactory : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> open(const QString &path, QString *reason) override
    {
        return SndfileAudioPlayer::open(path, reason);
    }
};
