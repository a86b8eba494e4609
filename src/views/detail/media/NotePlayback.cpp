/*
 * Drives one note's audio through an AudioPlayer opened lazily on the first play. The toggle,
 * restart and seek calls change the player and the stored position. A 100 ms timer copies the
 * player's position back and detects the end. Each change emits stateChanged, through which views
 * learn of it.
 */
#include "views/detail/media/NotePlayback.h"

#include "platform/AudioPlayer.h"

NotePlayback::NotePlayback(AudioPlayerFactory *players, QObject *parent)
    : QObject(parent)
    , m_players(players)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &NotePlayback::playbackTick);
}

NotePlayback::~NotePlayback() = default;

void NotePlayback::togglePlayback(const QString &audioPath)
{
    if (audioPath.isEmpty())
        return;
    if (m_isPlaying) {
        pausePlayback();
        return;
    }
    // The player is kept between plays, so a paused note resumes at m_currentTime, including any
    // seek made while paused.
    if (!m_player) {
        QString reason;
        std::unique_ptr<AudioPlayer> player = m_players->open(audioPath, &reason);
        if (!player) {
            // Nothing plays, but the user learns why rather than meeting a button that does nothing.
            m_failureReason = reason;
            Q_EMIT stateChanged();
            return;
        }
        m_player = std::move(player);
        m_duration = m_player->duration();
    }
    m_failureReason.clear();
    m_player->setCurrentTime(m_currentTime);
    m_player->play();
    m_isPlaying = true;
    m_timer.start();
    Q_EMIT stateChanged();
}

void NotePlayback::pausePlayback()
{
    if (m_player)
        m_player->pause();
    m_isPlaying = false;
    m_timer.stop();
    Q_EMIT stateChanged();
}

void NotePlayback::restartPlayback()
{
    m_currentTime = 0;
    if (m_player) {
        m_player->setCurrentTime(0);
        if (m_isPlaying)
            m_player->play();
    }
    Q_EMIT stateChanged();
}

void NotePlayback::seek(double seconds)
{
    m_currentTime = seconds;
    if (m_player)
        m_player->setCurrentTime(seconds);
    Q_EMIT stateChanged();
}

void NotePlayback::playbackTick()
{
    if (!m_player)
        return;
    m_currentTime = m_player->currentTime();
    // With a 12 s duration, a player found stopped at 11.95 s counts as finished: the position
    // rewinds to 0 and the timer stops. One stopped earlier only has its position mirrored.
    if (!m_player->isPlaying() && m_currentTime >= m_duration - kEndTolerance) {
        m_isPlaying = false;
        m_currentTime = 0;
        m_timer.stop();
    }
    Q_EMIT stateChanged();
}

void NotePlayback::resetForNote()
{
    if (m_player)
        m_player->pause();
    // Dropping the player makes the next togglePlayback open the new note's file instead of
    // reusing the old one.
    m_player.reset();
    m_timer.stop();
    m_isPlaying = false;
    m_currentTime = 0;
    m_duration = 0;
    m_failureReason.clear();
    Q_EMIT stateChanged();
}
