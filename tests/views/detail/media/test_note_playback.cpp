/*
 * Tests NotePlayback against a fake player factory. Each test drives playback through
 * togglePlayback, pausePlayback, restartPlayback, seek and resetForNote. It stands in for the
 * timer by advancing the fake player's clock and then calling playbackTick. The fixture registers
 * one 20-second file, so duration and end-of-file behaviour are checked against that length.
 * player() returns the factory's most recent player, so a test can read the position the player
 * itself holds as well as the one NotePlayback reports.
 */
#include "platform/fake/FakeAudioPlayer.h"
#include "views/detail/media/NotePlayback.h"

#include <gtest/gtest.h>

namespace {

const QString kAudio = QStringLiteral("/notes/a.caf");

class NotePlaybackTest : public ::testing::Test
{
protected:
    // Registers kAudio as a 20-second file before each test; no other path has an entry with the
    // factory.
    NotePlaybackTest() { m_players.addFile(kAudio, 20.0); }

    FakeAudioPlayer *player() const { return m_players.lastPlayer(); }
    // The output plays on for `seconds`, then the timer fires.
    void playFor(double seconds)
    {
        // Advancing first means the tick finds the player already moved on, as a timer firing
        // after that much playback would.
        player()->advance(seconds);
        m_playback.playbackTick();
    }

    FakeAudioPlayerFactory m_players;
    // Declared after m_players, so the factory is built before NotePlayback receives its address.
    NotePlayback m_playback{&m_players};
};

TEST_F(NotePlaybackTest, PlayPauseAndResumeKeepThePosition)
{
    m_playback.togglePlayback(kAudio);
    ASSERT_TRUE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(m_playback.duration(), 20.0);
    playFor(12.34);
    m_playback.togglePlayback(kAudio);
    EXPECT_FALSE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(m_playback.currentTime(), 12.34);

    m_playback.togglePlayback(kAudio);
    EXPECT_TRUE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(player()->currentTime(), 12.34);
    EXPECT_EQ(m_players.openCount(), 1) << "the player is made once per note";
}

TEST_F(NotePlaybackTest, PlayingToTheEndRewindsAndAPauseHalfWayDoesNot)
{
    m_playback.togglePlayback(kAudio);
    playFor(10);
    m_playback.pausePlayback();
    // A tick after a pause must leave the position at 10, not treat the stopped player as
    // finished.
    m_playback.playbackTick();
    EXPECT_DOUBLE_EQ(m_playback.currentTime(), 10.0) << "a pause never rewinds";

    m_playback.togglePlayback(kAudio);
    // 30 seconds runs past the 20-second end, so this tick finds the player done; playback stops
    // and the position returns to 0.
    playFor(30);
    EXPECT_FALSE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(m_playback.currentTime(), 0.0);
}

TEST_F(NotePlaybackTest, RestartKeepsPlayingOrPaused)
{
    m_playback.togglePlayback(kAudio);
    playFor(5);
    m_playback.restartPlayback();
    EXPECT_TRUE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(player()->currentTime(), 0.0);

    playFor(3);
    m_playback.pausePlayback();
    m_playback.restartPlayback();
    EXPECT_FALSE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(m_playback.currentTime(), 0.0);
}

TEST_F(NotePlaybackTest, SeekingWhilePausedStartsThereNext)
{
    // No player exists yet, so 7.5 is held and applied when the next toggle makes the player.
    m_playback.seek(7.5);
    m_playback.togglePlayback(kAudio);
    EXPECT_DOUBLE_EQ(player()->currentTime(), 7.5);
    m_playback.seek(2.0);
    EXPECT_DOUBLE_EQ(player()->currentTime(), 2.0) << "a running player jumps";
}

TEST_F(NotePlaybackTest, MissingFilesAndNoteChanges)
{
    // Neither the empty path nor an unregistered one yields a player, and playback stays stopped.
    m_playback.togglePlayback(QString());
    m_playback.togglePlayback(QStringLiteral("/notes/missing.caf"));
    EXPECT_FALSE(m_playback.isPlaying());
    EXPECT_EQ(player(), nullptr);

    m_playback.togglePlayback(kAudio);
    playFor(4);
    m_playback.resetForNote();
    EXPECT_FALSE(m_playback.isPlaying());
    EXPECT_DOUBLE_EQ(m_playback.currentTime(), 0.0);
    EXPECT_DOUBLE_EQ(m_playback.duration(), 0.0);
    EXPECT_EQ(player(), nullptr) << "the player is dropped with the note";
}

} // namespace
