#pragma once

#include "model/Note.h"
#include "model/RawValue.h"

#include <QDateTime>
#include <QList>

// The notes column's date filter; the raw values are the chips' texts.
enum class NoteFilter { all, today, thisWeek };

template<>
struct RawValues<NoteFilter>
{
    static constexpr std::array<std::pair<NoteFilter, const char *>, 3> table{{
        {NoteFilter::all, "All"},
        {NoteFilter::today, "Today"},
        {NoteFilter::thisWeek, "This Week"},
    }};
};

inline size_t qHash(NoteFilter value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}

namespace NoteDateFilter {

// The earliest creation time the filter lets through at `now`: the start of the local day
// for today, the same local time seven calendar days back for this week; none for all.
std::optional<QDateTime> threshold(NoteFilter filter, const QDateTime &now);
// The notes created at or after the threshold, in their order, and the `kept` note (the one
// being edited) whenever it was created: a filter never takes an open edit's row away.
QList<Note> apply(const QList<Note> &notes, NoteFilter filter, const QDateTime &now,
                  const std::optional<QUuid> &kept = std::nullopt);

} // namespace NoteDateFilter
