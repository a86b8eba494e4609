/*
 * Narrows note lists by category and search text, picks the note to show and counts notes per
 * category. Both filteredNotes overloads apply the same two tests in order: category first, then
 * the search text unless the note is the kept one. The second overload reads a snapshot instead of
 * the live index and can be cancelled through stop.
 */
#include "views/main/NoteFiltering.h"

#include "views/main/NoteTextIndex.h"

namespace NoteFiltering {

bool matchesCategory(const Note &note, const std::optional<AnyCategory> &category)
{
    if (!category)
        return true;
    // A system category excludes notes that also carry a custom category. Each note therefore
    // falls under the system kind or the custom kind, never both.
    if (category->isSystem())
        return !note.customCategoryId && note.category == category->systemCategory();
    return note.customCategoryId == category->customCategory().id;
}

QString normalizedQuery(const QString &searchText)
{
    return searchText.trimmed().toLower();
}

namespace {

bool textsMatch(const NoteTexts &texts, const QString &query)
{
    return texts.searchClean.contains(query) || texts.searchRaw.contains(query);
}

} // namespace

bool matchesQuery(const Note &note, const QString &query, NoteTextIndex &texts)
{
    return textsMatch(texts.texts(note), query);
}

QList<Note> filteredNotes(const QList<Note> &notes, const std::optional<AnyCategory> &category,
                          const QString &searchText, NoteTextIndex &texts, const std::optional<QUuid> &kept)
{
    const QString query = normalizedQuery(searchText);
    // With no category and an empty query, the input list is returned as is rather than rebuilt
    // note by note.
    if (!category && query.isEmpty())
        return notes;
    QList<Note> result;
    result.reserve(notes.size());
    for (const Note &note : notes) {
        if (!matchesCategory(note, category))
            continue;
        if (!query.isEmpty() && note.id != kept && !matchesQuery(note, query, texts))
            continue;
        result.append(note);
    }
    return result;
}

std::optional<QList<Note>> filteredNotes(const QList<Note> &notes, const std::optional<AnyCategory> &category,
                                         const QString &searchText, const NoteTextSnapshot &texts,
                                         const std::function<bool()> &stop, const std::optional<QUuid> &kept)
{
    constexpr qsizetype notesBetweenStops = 512;
    const QString query = normalizedQuery(searchText);
    QList<Note> result;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // stop is asked at indices 0, 512, 1024 and so on, so even the first note is not examined
        // once it has answered true.
        if (i % notesBetweenStops == 0 && stop())
            return std::nullopt;
        const Note &note = notes.at(i);
        if (!matchesCategory(note, category))
            continue;
        if (!query.isEmpty() && note.id != kept && !textsMatch(texts.textsOf(note), query))
            continue;
        result.append(note);
    }
    return result;
}

std::optional<Note> selectedNote(const QList<Note> &filtered, const std::optional<QUuid> &selectedID)
{
    if (selectedID) {
        for (const Note &note : filtered) {
            if (note.id == *selectedID)
                return note;
        }
    }
    if (filtered.isEmpty())
        return std::nullopt;
    // For example, a chosen id that a search has filtered out falls back to the first remaining
    // note.
    return filtered.first();
}

CategoryCounts::CategoryCounts(const QList<Note> &notes)
{
    for (const Note &note : notes) {
        // A custom category wins: the note adds to that count only, the same split matchesCategory
        // makes.
        if (note.customCategoryId)
            ++m_custom[*note.customCategoryId];
        else
            ++m_system.at(std::size_t(note.category));
    }
}

} // namespace NoteFiltering
