#include "views/main/NoteTextIndex.h"

#include "services/text/Cleaner.h"

#include <QFutureWatcher>
#include <QtConcurrent>
#include <QThreadPool>

namespace {

// A pool of its own: Qt's painting borrows threads of the global pool and waits for them, so
// a long text job there would stall the window's repaints.
QThreadPool &textPool()
{
    static QThreadPool *pool = [] {
        auto *result = new QThreadPool;
        result->setMaxThreadCount(1);
        result->setThreadPriority(QThread::LowPriority);
        return result;
    }();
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
    result.displayText = clean.isEmpty() ? raw : clean;
    result.searchClean = clean.toLower();
    result.searchRaw = raw.toLower();
    result.wordCount = countWords(result.displayText);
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

// Notes handed around are copies of the store's list, so their texts usually share storage
// with the entry's and compare by address; a reload makes new copies, compared in full once.
bool NoteTextEntry::matches(const Note &note) const
{
    const auto same = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() || a == b;
    };
    return same(clean, note.transcriptClean) && same(raw, note.transcriptRaw);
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

bool NoteTextIndex::isCurrent(const Note &note) const
{
    const auto found = m_entries.constFind(note.id);
    return found != m_entries.constEnd() && found->matches(note);
}

const NoteTexts *NoteTextIndex::cached(const Note &note) const
{
    const auto found = m_entries.constFind(note.id);
    return found != m_entries.constEnd() && found->matches(note) ? &found->texts : nullptr;
}

const NoteTexts &NoteTextIndex::texts(const Note &note)
{
    auto found = m_entries.find(note.id);
    if (found == m_entries.end() || !found->matches(note)) {
        found = m_entries.insert(note.id, Entry::of(note));
    } else if (found->clean.constData() != note.transcriptClean.constData() ||
               found->raw.constData() != note.transcriptRaw.constData()) {
        // Equal texts in new storage: keep the note's, so the next look-up compares addresses.
        found->clean = note.transcriptClean;
        found->raw = note.transcriptRaw;
    }
    return found->texts;
}

QList<Note> NoteTextIndex::missing(const QList<Note> &notes) const
{
    // A first list is taken as it is: copying a large one note by note costs the main thread.
    if (m_entries.isEmpty() && m_pending.isEmpty())
        return notes;
    QList<Note> result;
    for (const Note &note : notes) {
        if (isCurrent(note))
            continue;
        // Already being worked out: a new list of the same notes is not worked out twice.
        const auto pending = m_pending.constFind(note.id);
        if (pending != m_pending.constEnd() && pending->matches(note))
            continue;
        result.append(note);
    }
    return result;
}

void NoteTextIndex::prepareNow(const QList<Note> &notes)
{
    for (const Note &note : notes)
        texts(note);
}

void NoteTextIndex::prepare(const QList<Note> &notes)
{
    const QList<Note> work = missing(notes);
    if (work.isEmpty())
        return;
    m_pending.reserve(m_pending.size() + work.size());
    for (const Note &note : work)
        m_pending.insert(note.id, Entry{note.transcriptClean, note.transcriptRaw, {}});
    ++m_preparing;
    auto *watcher = new QFutureWatcher<Entries>(this);
    connect(watcher, &QFutureWatcher<Entries>::finished, this, [this, watcher] {
        --m_preparing;
        // Taken, not copied: the table then has one owner and is not copied again when added to.
        merge(watcher->future().takeResult());
        watcher->deleteLater();
        Q_EMIT prepared();
    });
    watcher->setFuture(QtConcurrent::run(&textPool(), [work] {
        Entries result;
        result.reserve(work.size());
        for (const Note &note : work)
            result.insert(note.id, Entry::of(note));
        return result;
    }));
}

// A worked-out text wins over one worked out meanwhile on demand. The smaller table goes into
// the larger, so the first preparation of a large list costs the main thread next to nothing.
void NoteTextIndex::merge(Entries done)
{
    if (m_preparing == 0) {
        m_pending.clear();
    } else {
        for (auto it = done.constBegin(); it != done.constEnd(); ++it) {
            const auto pending = m_pending.find(it.key());
            if (pending != m_pending.end() && pending->clean.constData() == it->clean.constData() &&
                pending->raw.constData() == it->raw.constData())
                m_pending.erase(pending);
        }
    }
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
