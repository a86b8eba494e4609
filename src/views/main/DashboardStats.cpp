/*
 * Works out the dashboard's figures from a list of notes that it holds by reference, and asks a
 * word-count index for the words, so an object must not outlive that list. Totals are summed again
 * on each call. The category tally is counted once and kept in a mutable cache, so later calls,
 * including topCategory, which builds on it, return that first result.
 */
#include "views/main/DashboardStats.h"

#include "views/main/NoteTextIndex.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint64 secondsPerMinute = 60;
constexpr qint64 secondsPerHour = 3600;
constexpr int recentNoteCount = 3;

} // namespace

DashboardStats::DashboardStats(const QList<Note> &notes, NoteTextIndex &texts)
    : m_notes(notes)
    , m_texts(texts)
{
}

std::optional<int> DashboardStats::totalWordCount() const
{
    return m_texts.wordCount(m_notes);
}

qint64 DashboardStats::totalRecordedSeconds() const
{
    qint64 total = 0;
    for (const Note &note : m_notes)
        total += note.durationSeconds;
    return total;
}

QString DashboardStats::recordingTimeText() const
{
    return recordingTimeText(totalRecordedSeconds());
}

// Hours drop the seconds: 45 gives "45s", 125 gives "2m 5s" and 3725 gives "1h 2m".
QString DashboardStats::recordingTimeText(qint64 t)
{
    if (t < secondsPerMinute)
        return QStringLiteral("%1s").arg(t);
    if (t < secondsPerHour)
        return QStringLiteral("%1m %2s").arg(t / secondsPerMinute).arg(t % secondsPerMinute);
    return QStringLiteral("%1h %2m").arg(t / secondsPerHour).arg((t % secondsPerHour) / secondsPerMinute);
}

// Never rolls into hours: 125 gives "2 min, 5 sec" and 3725 gives "62 min, 5 sec".
QString DashboardStats::recentDurationText(qint64 s)
{
    if (s < secondsPerMinute)
        return QStringLiteral("%1 sec").arg(s);
    return QStringLiteral("%1 min, %2 sec").arg(s / secondsPerMinute).arg(s % secondsPerMinute);
}

QList<DashboardStats::CategoryCount> DashboardStats::categoryCounts() const
{
    if (m_categoryCounts)
        return *m_categoryCounts;
    // One pass over the notes for every category: a large library is walked once, not once
    // per category.
    constexpr auto categories = allCases<NoteCategory>();
    std::array<int, categories.size()> tally{};
    for (const Note &note : m_notes) {
        // A note whose category is not among the listed cases is not counted anywhere.
        const auto at = std::find(categories.cbegin(), categories.cend(), note.category);
        if (at != categories.cend())
            ++tally[std::size_t(at - categories.cbegin())];
    }
    QList<CategoryCount> counts;
    for (std::size_t at = 0; at < categories.size(); ++at) {
        if (tally[at] > 0)
            counts.append({categories[at], tally[at]});
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const CategoryCount &a, const CategoryCount &b) { return a.count > b.count; });
    m_categoryCounts = counts;
    return counts;
}

std::optional<NoteCategory> DashboardStats::topCategory() const
{
    const QList<CategoryCount> counts = categoryCounts();
    if (counts.isEmpty() || counts.first().count < 1)
        return std::nullopt;
    // The counts are sorted most first, so a tie for first sits in the first two places: counts 5,
    // 5, 2 give none.
    if (counts.size() > 1 && counts.at(1).count == counts.first().count)
        return std::nullopt;
    return counts.first().category;
}

QList<Note> DashboardStats::recentNotes() const
{
    // mid returns the whole list when it holds fewer than three notes, and an empty list when
    // there are none.
    return m_notes.mid(0, recentNoteCount);
}
