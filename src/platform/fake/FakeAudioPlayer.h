#pragma once

#include "platform/AudioPlayer.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <algorithm>

// A player whose output clock moves only when a test advances it.
class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    explicit FakeAudioPlayer(double duration)
        : m_duration(duration)
    {
    }

    double duration() const override { return m_duration; }
    double currentTime() const override { return m_position; }
    void setCurrentTime(double seconds) override { m_position = std::clamp(seconds, 0.0, m_duration); }
    void play() override
    {
        ++m_playCount;
        m_playing = true;
    }
    void pause() override { m_playing = false; }
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }

    // Plays on for this long; reaching the end stops and reports it, as a real output does.
    void advance(double seconds)
    {
        if (!m_playing)
            return;
        m_position = std::min(m_position + seconds, m_duration);
        if (m_position >= m_duration) {
            m_playing = false;
            Q_EMIT finished();
        }
    }
    int playCount() const { return m_playCount; }

private:
    double m_duration;
    double m_position = 0;
    bool m_playing = false;
    int m_playCount = 0;
};

// Opens only the files a test registered, with the length it gave them; a registered file
// that was on disk then opens only while it is still there.
class FakeAudioPlayerFactory : public AudioPlayerFactory
{
public:
    void addFile(const QString &path, double duration)
    {
        m_durations.insert(path, duration);
        if (QFileInfo::exists(path))
            m_onDisk.insert(path);
    }

    std::unique_ptr<AudioPlayer> open(const QString &path, QString *reason) override
    {
        ++m_openCount;
        if (!m_durations.contains(path) || (m_onDisk.contains(path) && !QFileInfo::exists(path))) {
            if (reason)
                *reason = QStringLiteral("the file is missing");
            return nullptr;
        }
        auto player = std::make_unique<FakeAudioPlayer>(m_durations.value(path));
        m_players.append(player.get());
        return player;
    }

    // The most recent player still alive, or null.
    FakeAudioPlayer *lastPlayer() const
    {
        for (auto it = m_players.crbegin(); it != m_players.crend(); ++it) {
            if (*it)
                return it->data();
        }
        return nullptr;
    }
    int openCount() const { return m_openCount; }

private:
    QHash<QString, double> m_durations;
    QSet<QString> m_onDisk;
    QList<QPointer<FakeAudioPlayer>> m_players;
    int m_openCount = 0;
};
