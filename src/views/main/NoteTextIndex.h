#pragma once

#include "model/Note.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

// What the list, the search and the statistics read of a note's transcripts, worked out once
// per note text rather than on every keystroke or repaint: stripping the noise markers is a
// handful of regular expressions per transcript, too slow to repeat over thousands of notes.
struct NoteTexts
{
    // The stripped clean transcript, or the stripped raw one when that is empty.
    QString displayText;
    // Both stripped transcripts, lower-cased, as the search compares them.
    QString searchClean;
    QString searchRaw;
    // Pieces of the display text between spaces.
    int wordCount = 0;

    static NoteTexts of(const Note &note);
};

// The texts of every note of the store, keyed by note id. A new list of notes is worked out
// on a worker thread; until it is done, a note that is asked for is worked out at once.
class NoteTextIndex : public QObject
{
    Q_OBJECT

public:
    explicit NoteTextIndex(QObject *parent = nullptr);

    // The texts of this note (worked out now when the index has none or stale ones).
    const NoteTexts &texts(const Note &note);
    // The texts of this note when the index already has them, else null (nothing is worked out).
    const NoteTexts *cached(const Note &note) const;
    // Starts working out the notes the index lacks, off the main thread.
    void prepare(const QList<Note> &notes);
    // Works out the notes the index lacks, here and now.
    void prepareNow(const QList<Note> &notes);
    bool isPreparing() const { return m_preparing > 0; }

Q_SIGNALS:
    // A background preparation has been merged.
    void prepared();

private:
    struct Entry
    {
        QString clean;
        QString raw;
        NoteTexts texts;
    };
    using Entries = QHash<QUuid, Entry>;

    static bool matches(const Entry &entry, const Note &note);
    bool isCurrent(const Note &note) const;
    static Entry entryFor(const Note &note);
    QList<Note> missing(const QList<Note> &notes) const;

    Entries m_entries;
    int m_preparing = 0;
};
