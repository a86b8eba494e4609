#include "views/main/NoteTextIndex.h"

#include "model/LongTextPool.h"
#include "model/NoiseMarkers.h"
#include "model/TextPreview.h"
#include "services/text/Cleaner.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <utility>

namespace {

QThreadPool &textPool()
{
    static QThreadPool *const pool = newLongTextPool();
    return *pool;
}

} // namespace

namespace {

// Every noise marker opens with a bracket; a text without one only has its white space folded,
// which is far cheaper than running the marker patterns over it.
QString stripped(const QString &text)
{
    for (const QChar opening : {u'[', u'<', u'('}) {
        if (text.contains(opening))
            return Cleaner::stripNoise(text);
    }
    return text.simplified();
}

constexpr qsizetype previewLength = TextPreview::length(NoteTexts::previewLines);

// Notes handed around are copies of the store's list, so their texts usually share storage
// with what was worked out from them and compare by address; a reload makes new copies,
// compared in full once.
bool sameTranscripts(const QString &clean, const QString &raw, const Note &note)
{
    const auto same = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() || a == b;
    };
    return same(clean, note.transcriptClean) && same(raw, note.transcriptRaw);
}

// The non-empty pieces between spaces, counted without making them.
int countWords(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c == u' ';
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

} // namespace

NoteTexts NoteTexts::of(const Note &note)
{
    NoteTexts result;
    const QString clean = stripped(note.transcriptClean);
    const QString raw = stripped(note.transcriptRaw);
    const QString displayText = clean.isEmpty() ? raw : clean;
    result.preview = displayText.left(previewLength);
    result.searchClean = clean.toLower();
    result.searchRaw = raw.toLower();
    result.wordCount = countWords(displayText);
    return result;
}

NoteTextIndex::NoteTextIndex(QObject *parent)
    : QObject(parent)
{
}

NoteTextEntry NoteTextEntry::of(const Note &note)
{
    return NoteTextEntry{note.transcriptClean, note.transcriptRaw, NoteTexts::of(note)};
}

bool NoteTextEntry::matches(const Note &note) const
{
    return sameTranscripts(clean, raw, note);
}

NoteTexts NoteTextSnapshot::textsOf(const Note &note) const
{
    const auto found = m_entries.constFind(note.id);
    if (found != m_entries.constEnd() && found->matches(note))
        return found->texts;
    return NoteTexts::of(note);
}

NoteTextSnapshot NoteTextIndex::snapshot() const
{
    NoteTextSnapshot result;
    result.m_entries = m_entries;
    return result;
}

const NoteTexts *NoteTextIndex::cached(const Note &note) const
{
    const auto found = m_entries.constFind(note.id);
    if (found != m_entries.constEnd() && found->matches(note))
        return &found->texts;
    const auto meanwhile = m_onDemand.constFind(note.id);
    return meanwhile != m_onDemand.constEnd() && meanwhile->matches(note) ? &meanwhile->texts : nullptr;
}

QString NoteTextIndex::preview(const Note &note)
{
    if (const NoteTexts *known = cached(note))
        return known->preview;
    const auto early = m_earlyPreviews.constFind(note.id);
    if (early != m_earlyPreviews.constEnd() && sameTranscripts(early->clean, early->raw, note))
        return early->preview;
    const QString preview =
        NoiseMarkers::displayTextPreview(note.transcriptClean, note.transcriptRaw, previewLength);
    m_earlyPreviews.insert(note.id, {note.transcriptClean, note.transcriptRaw, preview});
    return preview;
}

const NoteTexts &NoteTextIndex::texts(const Note &note)
{
    // Looked up without writing first: a worker may share the table, and a write copies it.
    const auto known = m_entries.constFind(note.id);
    if (known != m_entries.constEnd() && known->clean.constData() == note.transcriptClean.constData() &&
        known->raw.constData() == note.transcriptRaw.constData())
        return known->texts;
    if (m_preparing) {
        // The worker shares the table, and a write would copy all of it (a changed note asked
        // for after a save, at a hundred thousand notes): what is worked out meanwhile waits
        // beside the table until the worker is done.
        if (known != m_entries.constEnd() && known->matches(note))
            return known->texts;
        auto meanwhile = m_onDemand.find(note.id);
        if (meanwhile == m_onDemand.end() || !meanwhile->matches(note))
            meanwhile = m_onDemand.insert(note.id, Entry::of(note));
        return meanwhile->texts;
    }
    auto found = m_entries.find(note.id);
    if (found == m_entries.end() || !found->matches(note)) {
        found = m_entries.insert(note.id, Entry::of(note));
    } else {
        // Equal texts in new storage: keep the note's, so the next look-up compares addresses.
        found->clean = note.transcriptClean;
        found->raw = note.transcriptRaw;
    }
    return found->texts;
}

void NoteTextIndex::prepareNow(const QList<Note> &notes)
{
    for (const Note &note : notes)
        texts(note);
}

std::optional<int> NoteTextIndex::wordCount(const QList<Note> &notes) const
{
    if (m_countedNotes.isSharedWith(notes) && m_countedNotes.size() == notes.size())
        return m_countedWords;
    int total = 0;
    for (const Note &note : notes) {
        const NoteTexts *found = cached(note);
        if (!found)
            return std::nullopt;
        total += found->wordCount;
    }
    return total;
}

void NoteTextIndex::prepare(const QList<Note> &notes)
{
    if (m_preparing)
        m_waiting = notes;
    else
        start(notes);
}

void NoteTextIndex::start(const QList<Note> &notes)
{
    m_preparing = true;
    auto *watcher = new QFutureWatcher<Preparation>(this);
    connect(watcher, &QFutureWatcher<Preparation>::finished, this, [this, watcher] {
        // Taken, not copied: the table then has one owner and is not copied again when added to.
        finish(watcher->future().takeResult());
        watcher->deleteLater();
    });
    // The worker compares every note with a snapshot of the index: sharing the table costs
    // nothing until the main thread changes it, and the snapshot is let go before the answer
    // comes back, so the merge does not copy the table either.
    watcher->setFuture(QtConcurrent::run(&textPool(), [notes, known = m_entries]() mutable {
        Preparation result;
        result.notes = std::move(notes);
        {
            const Entries snapshot = std::move(known);
            for (const Note &note : std::as_const(result.notes)) {
                const auto found = snapshot.constFind(note.id);
                if (found != snapshot.constEnd() && found->matches(note)) {
                    result.wordCount += found->texts.wordCount;
                    continue;
                }
                const auto added = result.found.insert(note.id, Entry::of(note));
                result.wordCount += added->texts.wordCount;
            }
        }
        return result;
    }));
}

void NoteTextIndex::finish(Preparation done)
{
    for (auto it = done.found.constBegin(); it != done.found.constEnd(); ++it)
        m_onDemand.remove(it.key());
    merge(std::move(done.found));
    // What was worked out on demand meanwhile joins the table, which no worker shares now.
    for (auto it = m_onDemand.constBegin(); it != m_onDemand.constEnd(); ++it)
        m_entries.insert(it.key(), it.value());
    m_onDemand.clear();
    // The notes of the list have their texts now, previews included; any other note's preview
    // is worked out again from its start when it is asked for.
    m_earlyPreviews.clear();
    // The list counted before is often the last hold on a library the store has replaced:
    // it is let go on the worker, where freeing every note of it does not hold up the window.
    textPool().start([replaced = std::exchange(m_countedNotes, std::move(done.notes))] {});
    m_countedWords = done.wordCount;
    if (m_waiting) {
        const QList<Note> next = std::move(*m_waiting);
        m_waiting.reset();
        start(next);
        return;
    }
    m_preparing = false;
    Q_EMIT prepared();
}

// A worked-out text wins over one worked out meanwhile on demand. The smaller table goes into
// the larger, so the first preparation of a large list costs the main thread next to nothing.
void NoteTextIndex::merge(Entries done)
{
    if (done.size() >= m_entries.size()) {
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
            if (!done.contains(it.key()))
                done.insert(it.key(), it.value());
        }
        m_entries = std::move(done);
    } else {
        for (auto it = done.constBegin(); it != done.constEnd(); ++it)
            m_entries.insert(it.key(), it.value());
    }
}
