#pragma once

#include "model/Note.h"

#include <QWidget>

class Clock;
class UserProfile;

// A compact card of one note: its system category, how long ago it was captured, three lines
// of its text, its length in seconds and, unless the note is synchronised or the user keeps
// everything local, an "Unsynced" marker. Drawn in the desktop palette's own colours.
class NoteCardView : public QWidget
{
    Q_OBJECT

public:
    NoteCardView(const Note &note, UserProfile &profile, const Clock &clock, QWidget *parent = nullptr);

    void setNote(const Note &note);
    bool showsUnsynced() const;
    QString durationText() const;
    QString relativeDateText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Note m_note;
    QString m_preview;
    UserProfile &m_profile;
    const Clock &m_clock;
};
