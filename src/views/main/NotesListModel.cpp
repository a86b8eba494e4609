#include "views/main/NotesListModel.h"

NotesListModel::NotesListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NotesListModel::setNotes(const QList<Note> &notes)
{
    beginResetModel();
    m_notes = notes;
    endResetModel();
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
