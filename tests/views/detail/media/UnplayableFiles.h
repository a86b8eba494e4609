#pragma once

#include "AudioFixture.h"

#include "platform/audio/SndfileAudioPlayer.h"
#include "platform/fake/FakeAudioPlayer.h"

#include <QFile>
#include <QSet>

#include <functional>
#include <ostream>

// Plays the files a test made playable on fake outputs, which need no sound device; every
// other file goes to the real player, so its refusal and its reason are the real ones.
class RealRefusals : public AudioPlayerFactory
{
public:
    void addPlayable(const QString &path, double duration)
    {
        m_playable.insert(path);
        m_fakes.addFile(path, duration);
    }
    FakeAudioPlayer *lastPlayer() const { return m_fakes.lastPlayer(); }

    std::unique_ptr<AudioPlayer> open(const QString &path, QString *reason) override
    {
        if (m_playable.contains(path))
            return m_fakes.open(path, reason);
        return m_real.open(path, reason);
    }

private:
    QSet<QString> m_playable;
    FakeAudioPlayerFactory m_fakes;
    SndfileAudioPlayerFactory m_real;
};

// A recording's file as the player may meet it, and the reason the player gives for not
// playing it.
struct UnplayableFile
{
    const char *name;
    // Writes the file at the path; none leaves it missing.
    std::function<void(const QString &path)> write;
    QString reason;
};

inline void PrintTo(const UnplayableFile &file, std::ostream *out)
{
    *out << file.name;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline std::vector<UnplayableFile> unplayableFiles()
{
    return {
        {"missing", nullptr, QStringLiteral("the file is missing")},
        {"text", [](const QString &path) { writeBytes(path, "We should ship the beta on Friday.\n"); },
         QStringLiteral("the file is not audio")},
        {"empty", [](const QString &path) { writeBytes(path, QByteArray()); },
         QStringLiteral("the file is not audio")},
        // A recording whose writing stopped inside its header.
        {"cut_short",
         [](const QString &path) {
             writeCaf(path, std::vector<float>(16000, 0.1f), 1, 16000);
             QFile(path).resize(100);
         },
         QStringLiteral("the audio file is damaged")},
    };
}
