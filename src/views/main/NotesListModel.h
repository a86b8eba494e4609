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

    void setNotes(const QList<Note> &notes);
    const QList<Note> &notes() const { return m_notes; }
    const Note &noteAt(int row) const { return m_notes.at(row); }
    // The open note: the row whose id this is, or the first row when none is open.
    void setSelectedNoteID(const std::optional<QUuid> &id);
    void setMultiSelectedIDs(const QSet<QUuid> &ids);

    bool isActive(int row) const;
    bool isMultiSelected(int row) const;
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Tells the view which rows changed their look (the role says which part).
    void refreshRows(const QSet<QUuid> &ids, int role);

    QList<Note> m_notes;
    std::optional<QUuid> m_selectedNoteID;
    QSet<QUuid> m_multiSelectedIDs;
};
