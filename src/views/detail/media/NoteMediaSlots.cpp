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
    NotePlaybackRow(AudioPlayerFactory *players, QWidget *parent)
        : DetailPlaybackRow(parent)
        , m_playback(new NotePlayback(players, this))
        , m_area(new PlaybackArea(m_playback, this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_area);
    }

    void showNote(const Note &note, bool) override { m_area->setNote(note); }
    void resetForNote() override { m_playback->resetForNote(); }
    void pausePlayback() override { m_playback->pausePlayback(); }

private:
    NotePlayback *m_playback;
    PlaybackArea *m_area;
};

} // namespace

DetailMediaSlots makeNoteMediaSlots(AudioPlayerFactory *players, ScreenshotDesktop desktop)
{
    DetailMediaSlots slots;
    slots.playbackRow = [players](QWidget *parent) -> DetailPlaybackRow * {
        return new NotePlaybackRow(players, parent);
    };
    slots.sourceRecordingsPanel = [players](const Note &note, QWidget *parent) -> QWidget * {
        if (note.sourceRecordings.isEmpty())
            return nullptr;
        return new SourceRecordingsPanel(note.sourceRecordings, players, parent);
    };
    slots.screenshotTimeline = [desktop](const Note &note, QWidget *parent) -> QWidget * {
        return new ScreenshotTimelineView(note.screenshots, desktop, parent);
    };
    return slots;
}
