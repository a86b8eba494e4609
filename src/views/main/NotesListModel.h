#pragma once

#include "model/Note.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// The rows of the notes column: the date-filtered notes in order, which of them is open and
// which are ticked. The rows are painted by NoteRowDelegate, which reads the notes directly.
class NotesListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NoteIdRole = Qt::UserRole + 1, ActiveRole, MultiSelectedRole };

    explicit NotesListModel(QObject *parent = nullptr);

    // A list that keeps notes of the one before in their order, adding or removing a few,
    // changes the rows it changes; any other list replaces them all.
    void setNotes(const QList<Note> &notes);
    const Note &noteAt(int row) const;
    // The rows' notes in order (not while setNotes is changing them).
    const QList<Note> &notes() const { return m_notes; }
    // The open note: the row whose id this is, or the first row when none is open.
    void setSelectedNoteID(const std::optional<QUuid> &id);
    void setMultiSelectedIDs(const QSet<QUuid> &ids);

    bool isActive(int row) const;
    // The open note's row: the first row while none is open, -1 when the open note is not in
    // the list.
    int activeRow() const { return m_activeRow; }
    bool isMultiSelected(int row) const;
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    // After every new list and every change of the open row: activeRow() may be another row.
    void activeRowChanged();

private:
    // Rows first..first+count-1 of a list.
    struct RowRun
    {
        int first = 0;
        int count = 0;
    };
    // How one list becomes another: the rows of the first removed, then the rows of the
    // second inserted, each in ascending order; and the rows of the second whose notes the
    // first holds with another look.
    struct RowEdits
    {
        QList<RowRun> removed;
        QList<RowRun> inserted;
        QList<int> changed;
    };
    // None when the lists share no note, order the notes they share differently, or differ
    // in too many places to be told row by row.
    static std::optional<RowEdits> rowEdits(const QList<Note> &before, const QList<Note> &after);
    // The rows from..to of the list whose notes are not among `others`, as runs of neighbours.
    static QList<RowRun> runsMissingFrom(const QList<Note> &notes, qsizetype from, qsizetype to,
                                         const QSet<QUuid> &others);

    // Rows first..first+count-1 of one of two lists, while the rows of one are changed into
    // the other.
    struct Piece
    {
        const QList<Note> *notes = nullptr;
        qsizetype first = 0;
        qsizetype count = 0;
    };
    void cutPieces(qsizetype first, qsizetype count);
    void insertPiece(qsizetype at, const Piece &inserted);

    // Tells the view which rows changed their look (the role says which part).
    void refreshRows(const QSet<QUuid> &ids, int role);
    int findActiveRow() const;
    // Finds the open note's row again once the rows have changed.
    void followActiveRow();

    QList<Note> m_notes;
    // The rows while setNotes changes them run by run; empty when m_notes holds them.
    QList<Piece> m_pieces;
    std::optional<QUuid> m_selectedNoteID;
    int m_activeRow = -1;
    QSet<QUuid> m_multiSelectedIDs;
};
