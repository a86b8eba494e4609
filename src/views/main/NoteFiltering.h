#pragma once

#include "model/AnyCategory.h"
#include "model/Note.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

class NoteTextIndex;
class NoteTextSnapshot;

// How the main window narrows the store's notes for the notes column, and which note the
// detail pane shows.
namespace NoteFiltering {

// None keeps every note; a system category keeps the notes filed under it and under no custom
// category; a custom category keeps the notes filed under it, whatever their system category.
bool matchesCategory(const Note &note, const std::optional<AnyCategory> &category);
// The search text as it is compared: trimmed at both ends, lower-cased.
QString normalizedQuery(const QString &searchText);
// Whether either stripped transcript contains the (normalized, non-empty) query.
bool matchesQuery(const Note &note, const QString &query, NoteTextIndex &texts);
// The notes in store order that pass the category and the search text. The `kept` note (the
// one being edited) passes the search text whatever it holds: a search never takes an open
// edit away from the user, who may well be looking for a word only the form holds yet.
QList<Note> filteredNotes(const QList<Note> &notes, const std::optional<AnyCategory> &category,
                          const QString &searchText, NoteTextIndex &texts,
                          const std::optional<QUuid> &kept = std::nullopt);
// The same on another thread, over a snapshot of the index. `stop` is asked now and then;
// when it answers true the search gives up and returns none.
std::optional<QList<Note>> filteredNotes(const QList<Note> &notes, const std::optional<AnyCategory> &category,
                                         const QString &searchText, const NoteTextSnapshot &texts,
                                         const std::function<bool()> &stop,
                                         const std::optional<QUuid> &kept = std::nullopt);
// The note with the chosen id when the list holds it, else the first note, else none.
std::optional<Note> selectedNote(const QList<Note> &filtered, const std::optional<QUuid> &selectedID);

// How many notes the sidebar counts under each category row, all counted in one pass.
class CategoryCounts
{
public:
    explicit CategoryCounts(const QList<Note> &notes);
    // Notes filed under a system category and under no custom category.
    int system(NoteCategory category) const { return m_system.at(std::size_t(category)); }
    // Notes filed under a custom category, whatever their system category.
    int custom(const QUuid &customCategoryId) const { return m_custom.value(customCategoryId); }

private:
    std::array<int, RawValues<NoteCategory>::table.size()> m_system{};
    QHash<QUuid, int> m_custom;
};

} // namespace NoteFiltering
