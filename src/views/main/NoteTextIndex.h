#pragma once

#include "model/Note.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// What the list, the search and the statistics read of a note's transcripts, worked out once
// per note text rather than on every keystroke or repaint: stripping the noise markers is a
// handful of regular expressions per transcript, too slow to repeat over thousands of notes.
struct NoteTexts
{
    // The most lines a view shows of a note's display text (the stripped clean transcript, or
    // the stripped raw one when that is empty).
    static constexpr int previewLines = 3;

    // The start of the display text those lines can show at any width: the whole of it is
    // laid out nowhere, and kept nowhere, however long the note.
    QString preview;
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
// on a worker thread, which also finds what the index lacks, so handing over a list of any
// size costs the main thread next to nothing; until it is done, a note that is asked for is
// worked out at once.
class NoteTextIndex : public QObject
{
    Q_OBJECT

public:
    explicit NoteTextIndex(QObject *parent = nullptr);

    // The texts of this note (worked out now when the index has none or stale ones).
    const NoteTexts &texts(const Note &note);
    // The texts of this note when the index already has them, else null (nothing is worked out).
    const NoteTexts *cached(const Note &note) const;
    // The preview of this note's display text; until the index has the note's texts, worked
    // out from the start of its transcripts, never from the whole of them.
    QString preview(const Note &note);
    // The words of all these notes' display texts; none while some of them are not worked out.
    std::optional<int> wordCount(const QList<Note> &notes) const;
    // Starts working out the notes the index lacks, off the main thread. A list handed over
    // while one is being worked out waits for it; only the latest such list is worked out.
    void prepare(const QList<Note> &notes);
    // Works out the notes the index lacks, here and now.
    void prepareNow(const QList<Note> &notes);
    bool isPreparing() const { return m_preparing; }
    NoteTextSnapshot snapshot() const;

Q_SIGNALS:
    // Every list handed to prepare has been worked out and merged.
    void prepared();

private:
    using Entry = NoteTextEntry;
    using Entries = QHash<QUuid, Entry>;
    // What a worker found for one list: the entries the index lacked, and the list's words.
    struct Preparation
    {
        QList<Note> notes;
        Entries found;
        int wordCount = 0;
    };

    void start(const QList<Note> &notes);
    void finish(Preparation done);
    void merge(Entries done);

    // A preview asked for before the note's texts are worked out, with the transcripts it
    // comes from.
    struct EarlyPreview
    {
        QString clean;
        QString raw;
        QString preview;
    };

    Entries m_entries;
    // Worked out on demand while a worker shares m_entries.
    Entries m_onDemand;
    QHash<QUuid, EarlyPreview> m_earlyPreviews;
    bool m_preparing = false;
    // The list handed over while another was being worked out.
    std::optional<QList<Note>> m_waiting;
    // The word count of the list worked out last: a list shared with it has the same words,
    // so the dashboard need not look up every note again.
    QList<Note> m_countedNotes;
    int m_countedWords = 0;
};
