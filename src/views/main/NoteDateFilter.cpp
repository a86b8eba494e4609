/*
 * Turns a date filter into the earliest creation time it admits, then keeps the notes created from
 * then on plus one kept note.
 */
#include "views/main/NoteDateFilter.h"

namespace NoteDateFilter {

std::optional<QDateTime> threshold(NoteFilter filter, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    switch (filter) {
    case NoteFilter::all:
        return std::nullopt;
    case NoteFilter::today:
        return local.date().startOfDay();
    case NoteFilter::thisWeek: {
        constexpr int daysInWeek = 7;
        const QDateTime weekAgo = local.addDays(-daysInWeek);
        // If stepping back seven days does not give a valid time, now itself becomes the
        // threshold.
        return weekAgo.isValid() ? weekAgo : local;
    }
    }
    // Reached only for a value outside the enum's three cases.
    return std::nullopt;
}

QList<Note> apply(const QList<Note> &notes, NoteFilter filter, const QDateTime &now,
                  const std::optional<QUuid> &kept)
{
    const std::optional<QDateTime> from = threshold(filter, now);
    // "All" hands back the list as given.
    if (!from)
        return notes;
    QList<Note> result;
    for (const Note &note : notes) {
        if (note.createdAt >= *from || note.id == kept)
            result.append(note);
    }
    return result;
}

} // namespace NoteDateFilter
