#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class AudioPlayer;
class AudioPlayerFactory;

// Playback of the note shown in the detail pane: play, pause, restart and seek, with the
// position mirrored from the player every tenth of a second. The player is made on the first
// play of a note and kept until the note changes.
class NotePlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY stateChanged)
    Q_PROPERTY(double duration READ duration NOTIFY stateChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)

public:
    static constexpr int kTickMs = 100;
    // A player that stopped this close to the end counts as having played to it.
    static constexpr double kEndTolerance = 0.1;

    explicit NotePlayback(AudioPlayerFactory *players, QObject *parent = nullptr);
    ~NotePlayback() override;

    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    // Why the last play could not start, in the player's words; empty once a play starts or
    // another note is shown.
    QString failureReason() const { return m_failureReason; }

    // Plays or pauses the audio file at `audioPath`; an empty path does nothing.
    void togglePlayback(const QString &audioPath);
    void pausePlayback();
    void restartPlayback();
    // Moves the position in any state; a running player jumps there.
    void seek(double seconds);
    // Mirrors the player's position and applies the end rule; run by the timer.
    void playbackTick();
    // Another note is shown: stop and forget the player.
    void resetForNote();

Q_SIGNALS:
    void stateChanged();

private:
    AudioPlayerFactory *m_players;
    std::unique_ptr<AudioPlayer> m_player;
    QTimer m_timer;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    QString m_failureReason;
};
