#pragma once

#include "model/Note.h"

#include <QWidget>

class AudioWaveformTimelineView;
class KitLabel;
class NotePlayback;
class PaintedButton;

// The audio area at the foot of the detail pane: the waveform timeline over the play/pause and
// restart controls. Shown for notes without source recordings.
class PlaybackArea : public QWidget
{
    Q_OBJECT

public:
    PlaybackArea(NotePlayback *playback, QWidget *parent = nullptr);

    // The note shown; the waveform loads again when its audio file differs.
    void setNote(const Note &note);

    AudioWaveformTimelineView *timeline() const { return m_timeline; }
    PaintedButton *playButton() const { return m_play; }
    PaintedButton *restartButton() const { return m_restart; }
    bool audioAvailable() const { return !m_audioPath.isEmpty(); }

private:
    void refresh();
    // "Audio not available", why the last play failed, or nothing.
    QString statusText() const;

    NotePlayback *m_playback;
    QString m_audioPath;
    qint64 m_noteDuration = 0;
    AudioWaveformTimelineView *m_timeline;
    PaintedButton *m_play;
    PaintedButton *m_restart;
    KitLabel *m_status;
};
