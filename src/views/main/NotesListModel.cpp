#include "views/main/NotesListModel.h"

#include <algorithm>

NotesListModel::NotesListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

namespace {

// Past so many runs of inserted or removed rows the new list is another list (another
// category, date filter or search) rather than the same list changed here and there, and a
// new list costs the views less than every run told one by one.
constexpr qsizetype maximumRowRuns = 64;

// What a row shows of its note. The store hands unchanged notes over with their texts shared,
// so comparing them costs next to nothing.
bool sameLook(const Note &a, const Note &b)
{
    return a.createdAt == b.createdAt && a.title == b.title && a.category == b.category &&
        a.customCategoryId == b.customCategoryId && a.transcriptClean == b.transcriptClean &&
        a.transcriptRaw == b.transcriptRaw;
}

QSet<QUuid> idsOf(const QList<Note> &notes, qsizetype from, qsizetype to)
{
    QSet<QUuid> ids;
    ids.reserve(to - from);
    for (qsizetype row = from; row < to; ++row)
        ids.insert(notes.at(row).id);
    return ids;
}

} // namespace

QList<NotesListModel::RowRun> NotesListModel::runsMissingFrom(const QList<Note> &notes, qsizetype from,
                                                              qsizetype to, const QSet<QUuid> &others)
{
    QList<RowRun> runs;
    for (qsizetype row = from; row < to; ++row) {
        if (others.contains(notes.at(row).id))
            continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().count == row)
            ++runs.last().count;
        else
            runs.append({int(row), 1});
    }
    return runs;
}

std::optional<NotesListModel::RowEdits> NotesListModel::rowEdits(const QList<Note> &before,
                                                                 const QList<Note> &after)
{
    // Only the stretch between the rows both lists start and end with is compared by note.
    // The walk that finds those rows also finds which of them changed: one pass over a long
    // list, not two.
    RowEdits edits;
    QList<int> changedAtEnd;
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype head = 0;
    for (; head < shorter && before.at(head).id == after.at(head).id; ++head) {
        if (!sameLook(before.at(head), after.at(head)))
            edits.changed.append(int(head));
    }
    qsizetype tail = 0;
    for (; tail < shorter - head; ++tail) {
        const Note &was = before.at(before.size() - 1 - tail);
        const Note &is = after.at(after.size() - 1 - tail);
        if (was.id != is.id)
            break;
        if (!sameLook(was, is))
            changedAtEnd.prepend(int(after.size() - 1 - tail));
    }
    const qsizetype beforeEnd = before.size() - tail;
    const qsizetype afterEnd = after.size() - tail;
    const QSet<QUuid> beforeIds = idsOf(before, head, beforeEnd);
    const QSet<QUuid> afterIds = idsOf(after, head, afterEnd);
    edits.removed = runsMissingFrom(before, head, beforeEnd, afterIds);
    edits.inserted = runsMissingFrom(after, head, afterEnd, beforeIds);
    qsizetype kept = before.size();
    for (const RowRun &run : std::as_const(edits.removed))
        kept -= run.count;
    const bool anotherList = kept == 0 && !(before.isEmpty() && after.isEmpty());
    if (anotherList || edits.removed.size() + edits.inserted.size() > maximumRowRuns)
        return std::nullopt;
    // The notes both lists hold must stand in the same order: a note that moved (an earlier
    // date saved) makes it a new list.
    qsizetype left = head;
    qsizetype right = head;
    for (;; ++left, ++right) {
        while (left < beforeEnd && !afterIds.contains(before.at(left).id))
            ++left;
        while (right < afterEnd && !beforeIds.contains(after.at(right).id))
            ++right;
        if (left == beforeEnd || right == afterEnd)
            break;
        if (before.at(left).id != after.at(right).id)
            return std::nullopt;
        if (!sameLook(before.at(left), after.at(right)))
            edits.changed.append(int(right));
    }
    if (left != beforeEnd || right != afterEnd)
        return std::nullopt;
    edits.changed.append(changedAtEnd);
    return edits;
}

void NotesListModel::setNotes(const QList<Note> &notes)
{
    const std::optional<RowEdits> edits = rowEdits(m_notes, notes);
    if (!edits) {
        beginResetModel();
        m_notes = notes;
        endResetModel();
        followActiveRow();
        return;
    }
    // A re-read of the same list with notes added or removed tells the view each run of rows,
    // so it lays out those alone instead of every row anew. Removed from the bottom up and
    // inserted from the top down, each run's rows stand where the run says. Meanwhile the
    // rows are pieces of the two lists: a list of a hundred thousand notes is not copied.
    const QList<Note> before = m_notes;
    m_pieces = {{&before, 0, before.size()}};
    for (auto run = edits->removed.crbegin(); run != edits->removed.crend(); ++run) {
        beginRemoveRows(QModelIndex(), run->first, run->first + run->count - 1);
        cutPieces(run->first, run->count);
        endRemoveRows();
    }
    for (const RowRun &run : edits->inserted) {
        beginInsertRows(QModelIndex(), run.first, run.first + run.count - 1);
        insertPiece(run.first, {&notes, run.first, run.count});
        endInsertRows();
    }
    m_notes = notes;
    m_pieces.clear();
    // Only the rows whose content changed are told, so the view measures and paints them
    // alone.
    for (const int row : std::as_const(edits->changed))
        Q_EMIT dataChanged(index(row), index(row));
    followActiveRow();
}

int NotesListModel::findActiveRow() const
{
    // The first row stands for the open note while none is chosen.
    if (m_selectedNoteID)
        return rowOf(*m_selectedNoteID);
    return rowCount() > 0 ? 0 : -1;
}

void NotesListModel::followActiveRow()
{
    m_activeRow = findActiveRow();
    // Told even when the number stays: the rows around it may be others now.
    Q_EMIT activeRowChanged();
}

void NotesListModel::cutPieces(qsizetype first, qsizetype count)
{
    QList<Piece> kept;
    qsizetype start = 0;
    for (const Piece &piece : std::as_const(m_pieces)) {
        const qsizetype head = qBound(qsizetype(0), first - start, piece.count);
        const qsizetype tailFrom = qBound(qsizetype(0), first + count - start, piece.count);
        if (head > 0)
            kept.append({piece.notes, piece.first, head});
        if (tailFrom < piece.count)
            kept.append({piece.notes, piece.first + tailFrom, piece.count - tailFrom});
        start += piece.count;
    }
    m_pieces = kept;
}

void NotesListModel::insertPiece(qsizetype at, const Piece &inserted)
{
    QList<Piece> pieces;
    qsizetype start = 0;
    bool placed = false;
    for (const Piece &piece : std::as_const(m_pieces)) {
        if (!placed && at < start + piece.count) {
            const qsizetype head = at - start;
            if (head > 0)
                pieces.append({piece.notes, piece.first, head});
            pieces.append(inserted);
            pieces.append({piece.notes, piece.first + head, piece.count - head});
            placed = true;
        } else {
            pieces.append(piece);
        }
        start += piece.count;
    }
    if (!placed)
        pieces.append(inserted);
    m_pieces = pieces;
}

const Note &NotesListModel::noteAt(int row) const
{
    if (m_pieces.isEmpty())
        return m_notes.at(row);
    qsizetype offset = row;
    for (const Piece &piece : m_pieces) {
        if (offset < piece.count)
            return piece.notes->at(piece.first + offset);
        offset -= piece.count;
    }
    Q_UNREACHABLE();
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
    const int before = m_activeRow;
    m_selectedNoteID = id;
    m_activeRow = findActiveRow();
    if (m_activeRow == before)
        return;
    for (const int row : {before, m_activeRow}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ActiveRole});
    }
    Q_EMIT activeRowChanged();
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
    if (row < 0 || row >= rowCount())
        return false;
    if (m_selectedNoteID)
        return noteAt(row).id == *m_selectedNoteID;
    return row == 0;
}

bool NotesListModel::isMultiSelected(int row) const
{
    return row >= 0 && row < rowCount() && m_multiSelectedIDs.contains(noteAt(row).id);
}

int NotesListModel::rowOf(const QUuid &id) const
{
    const QList<Piece> pieces = m_pieces.isEmpty() ? QList<Piece>{{&m_notes, 0, m_notes.size()}} : m_pieces;
    int row = 0;
    for (const Piece &piece : pieces) {
        for (qsizetype at = piece.first; at < piece.first + piece.count; ++at, ++row) {
            if (piece.notes->at(at).id == id)
                return row;
        }
    }
    return -1;
}

int NotesListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_pieces.isEmpty())
        return int(m_notes.size());
    qsizetype rows = 0;
    for (const Piece &piece : m_pieces)
        rows += piece.count;
    return int(rows);
}

QVariant NotesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Note &note = noteAt(index.row());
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
