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

// One note's texts with the transcripts they were worked out from.
struct NoteTextEntry
{
    QString clean;
    QString raw;
    NoteTexts texts;

    static NoteTextEntry of(const Note &note);
    // Whether the entry was worked out from this note's transcripts.
    bool matches(const Note &note) const;
};

// The index as it was when taken, for a search on another thread: it shares the index's
// storage (nothing is copied until the index changes) and works out what it lacks itself.
class NoteTextSnapshot
{
public:
    NoteTexts textsOf(const Note &note) const;

private:
    friend class NoteTextIndex;
    QHash<QUuid, NoteTextEntry> m_entries;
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
    NoteTextSnapshot snapshot() const;

Q_SIGNALS:
    // A background preparation has been merged.
    void prepared();

private:
    using Entry = NoteTextEntry;
    using Entries = QHash<QUuid, Entry>;

    bool isCurrent(const Note &note) const;
    QList<Note> missing(const QList<Note> &notes) const;
    void merge(Entries done);

    Entries m_entries;
    // The transcripts being worked out on the worker thread (their texts not yet known).
    Entries m_pending;
    int m_preparing = 0;
};
