#pragma once

#include "model/Note.h"

#include <QWidget>

#include <functional>

// The playback and waveform row of the pane's audio area. The pane keeps one for its life and
// hands it every new value of the note on display.
class DetailPlaybackRow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // A new note value (after a reload too); `hasAudio` is whether the note has an audio file.
    virtual void showNote(const Note &note, bool hasAudio) = 0;
    // Leaving the note: stop playing and forget the player.
    virtual void resetForNote() = 0;
    virtual void pausePlayback() = 0;
};

// A part of the transcript card that follows new values of the same note in place, so what
// it holds (a recording playing, an open preview) outlives a reload of the notes.
class DetailNoteView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void showNote(const Note &note) = 0;
};

// The note's media widgets, built by the media library and plugged into the pane by whoever
// creates it. An empty slot leaves its place empty.
struct DetailMediaSlots
{
    // The first two elements of the transcript card, made once per shown note and then given
    // each new value of it: the source recordings of a combined note, and the screenshot
    // timeline.
    std::function<DetailNoteView *(const Note &note, QWidget *parent)> sourceRecordingsPanel;
    std::function<DetailNoteView *(const Note &note, QWidget *parent)> screenshotTimeline;
    // Made once, for the audio area at the bottom of notes without source recordings.
    std::function<DetailPlaybackRow *(QWidget *parent)> playbackRow;
};
