#pragma once

#include <QObject>
#include <QString>

#include <memory>

// One audio file played on the default output device. Positions are in seconds of the file.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual double duration() const = 0;
    // Where playback stands; it follows the output, so it trails the decoder.
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    // Playback ran to the end of the file; the player is no longer playing.
    void finished();
};

// Opens players, so views can be tested without an output device.
class AudioPlayerFactory
{
public:
    virtual ~AudioPlayerFactory() = default;
    // Null when the file is missing or is not audio that can be decoded; `reason`, when given,
    // then always says why, in a few words for the user ("the file is missing").
    virtual std::unique_ptr<AudioPlayer> open(const QString &path, QString *reason) = 0;
};
