/*
 * Builds the detail pane's three media slots as factory callbacks. Each lambda captures the audio
 * player factory or the screenshot desktop and, when called, makes one of the widgets below under
 * the given parent. The playback row wraps a NotePlayback and its PlaybackArea. The recordings
 * slot rebuilds its panel only when a note's recording list changes, and the screenshot slot keeps
 * one timeline view and feeds it each note's screenshots. Every widget lays out its single child
 * with zero margins.
 */
#include "views/detail/media/NoteMediaSlots.h"

#include "views/detail/media/NotePlayback.h"
#include "views/detail/media/PlaybackArea.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/media/SourceRecordingsPanel.h"

#include <QVBoxLayout>

namespace {

// The pane's audio area: the waveform timeline and the controls over the note's own player.
class NotePlaybackRow : public DetailPlaybackRow
{
public:
    // m_playback is declared before m_area, so it already exists when PlaybackArea receives it
    // here.
    NotePlaybackRow(AudioPlayerFactory *players, QWidget *parent)
        : DetailPlaybackRow(parent)
        , m_playback(new NotePlayback(players, this))
        , m_area(new PlaybackArea(m_playback, this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_area);
    }

    // The second argument is ignored; the area takes the note's audio path, duration and
    // screenshots from the note alone.
    void showNote(const Note &note, bool) override { m_area->setNote(note); }
    void resetForNote() override { m_playback->resetForNote(); }
    void pausePlayback() override { m_playback->pausePlayback(); }

private:
    NotePlayback *m_playback;
    PlaybackArea *m_area;
};

// The recordings of a combined note; a recording playing goes on through reloads of the note.
class SourceRecordingsSlot : public DetailNoteView
{
public:
    SourceRecordingsSlot(const Note &note, AudioPlayerFactory *players, QWidget *parent)
        : DetailNoteView(parent)
        , m_players(players)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        showNote(note);
    }

    void showNote(const Note &note) override
    {
        // An equal recording list keeps the existing panel, and with it any recording it is
        // playing. The null check makes the first call, from the constructor, always build a
        // panel.
        if (m_panel && m_recordings == note.sourceRecordings)
            return;
        m_recordings = note.sourceRecordings;
        // A different list replaces the whole panel; deleting the old widget also removes it from
        // the layout before the new one is added.
        delete m_panel;
        m_panel = new SourceRecordingsPanel(m_recordings, m_players, this);
        layout()->addWidget(m_panel);
    }

private:
    AudioPlayerFactory *m_players;
    QList<NoteSourceRecording> m_recordings;
    SourceRecordingsPanel *m_panel = nullptr;
};

// The screenshot strip; an open preview stays open when a screenshot is added.
class ScreenshotTimelineSlot : public DetailNoteView
{
public:
    ScreenshotTimelineSlot(const Note &note, ScreenshotDesktop desktop, QWidget *parent)
        : DetailNoteView(parent)
        , m_timeline(new ScreenshotTimelineView(note.screenshots, desktop, this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_timeline);
    }

    void showNote(const Note &note) override { m_timeline->setScreenshots(note.screenshots); }

private:
    ScreenshotTimelineView *m_timeline;
};

} // namespace

DetailMediaSlots makeNoteMediaSlots(AudioPlayerFactory *players, ScreenshotDesktop desktop)
{
    DetailMediaSlots slots;
    slots.playbackRow = [players](QWidget *parent) -> DetailPlaybackRow * {
        return new NotePlaybackRow(players, parent);
    };
    slots.sourceRecordingsPanel = [players](const Note &note, QWidget *parent) -> DetailNoteView * {
        return new SourceRecordingsSlot(note, players, parent);
    };
    slots.screenshotTimeline = [desktop](const Note &note, QWidget *parent) -> DetailNoteView * {
        return new ScreenshotTimelineSlot(note, desktop, parent);
    };
    return slots;
}
