#include "views/main/NotesListModel.h"

#include <algorithm>

NotesListModel::NotesListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

namespace {

bool sameRows(const QList<Note> &before, const QList<Note> &after)
{
    return std::equal(before.cbegin(), before.cend(), after.cbegin(), after.cend(),
                      [](const Note &a, const Note &b) { return a.id == b.id; });
}

// What a row shows of its note. The store hands unchanged notes over with their texts shared,
// so comparing them costs next to nothing.
bool sameLook(const Note &a, const Note &b)
{
    return a.createdAt == b.createdAt && a.title == b.title && a.category == b.category &&
        a.customCategoryId == b.customCategoryId && a.transcriptClean == b.transcriptClean &&
        a.transcriptRaw == b.transcriptRaw;
}

} // namespace

void NotesListModel::setNotes(const QList<Note> &notes)
{
    if (!sameRows(m_notes, notes)) {
        beginResetModel();
        m_notes = notes;
        endResetModel();
        return;
    }
    // The same notes again (a save re-reads the whole list): only the rows that changed are
    // told, so the view measures and paints them alone instead of laying out every row anew.
    QList<int> changed;
    for (int row = 0; row < notes.size(); ++row) {
        if (!sameLook(m_notes.at(row), notes.at(row)))
            changed.append(row);
    }
    m_notes = notes;
    for (const int row : std::as_const(changed))
        Q_EMIT dataChanged(index(row), index(row));
}

void NotesListModel::refreshRows(const QSet<QUuid> &ids, int role)
{
    for (const QUuid &id : ids) {
        const int row = rowOf(id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {role});
    }
}

void NotesListModel::setSelectedNoteID(const std::optional<QUuid> &id)
{
    if (m_selectedNoteID == id)
        return;
    // The first row stands for the open note while none is chosen.
    QSet<QUuid> touched;
    if (!m_notes.isEmpty())
        touched.insert(m_notes.first().id);
    if (m_selectedNoteID)
        touched.insert(*m_selectedNoteID);
    if (id)
        touched.insert(*id);
    m_selectedNoteID = id;
    refreshRows(touched, ActiveRole);
}

void NotesListModel::setMultiSelectedIDs(const QSet<QUuid> &ids)
{
    if (m_multiSelectedIDs == ids)
        return;
    const QSet<QUuid> touched = (m_multiSelectedIDs - ids) + (ids - m_multiSelectedIDs);
    m_multiSelectedIDs = ids;
    refreshRows(touched, MultiSelectedRole);
}

bool NotesListModel::isActive(int row) const
{
    if (row < 0 || row >= m_notes.size())
        return false;
    if (m_selectedNoteID)
        return m_notes.at(row).id == *m_selectedNoteID;
    return row == 0;
}

bool NotesListModel::isMultiSelected(int row) const
{
    return row >= 0 && row < m_notes.size() && m_multiSelectedIDs.contains(m_notes.at(row).id);
}

int NotesListModel::rowOf(const QUuid &id) const
{
    for (int row = 0; row < m_notes.size(); ++row) {
        if (m_notes.at(row).id == id)
            return row;
    }
    return -1;
}

int NotesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant NotesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_notes.size())
        return {};
    const Note &note = m_notes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return note.title.value_or(QString());
    case NoteIdRole:
        return note.id;
    case ActiveRole:
        return isActive(index.row());
    case MultiSelectedRole:
        return isMultiSelected(index.row());
    default:
        return {};
    }
}
