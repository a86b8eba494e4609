#pragma once

#include "model/CustomCategory.h"

#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <QUuid>

struct Note;
class NotesListModel;
class NoteTextIndex;

// Paints one note row of the notes column (checkbox, date, category badge, title, preview)
// and turns clicks into the two row actions: the checkbox toggles the note's tick, anywhere
// else opens the note. Heights are worked out once per note text and width.
class NoteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int checkboxAreaWidth = 44;

    NoteRowDelegate(const NotesListModel &model, NoteTextIndex &texts, QObject *parent = nullptr);

    // The height of the shortest row: no title, one line of preview.
    static int minimumRowHeight();

    void setCustomCategories(const QList<CustomCategory> &categories);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The tooltip at a point of a row laid out in `rowRect`: the checkbox's action, or a title
    // or category name the row shows cut short; empty elsewhere.
    QString tipAt(const QRect &rowRect, int row, const QPoint &pos) const;

Q_SIGNALS:
    void checkboxClicked(const QUuid &id);
    void rowClicked(const QUuid &id);

private:
    struct Layout
    {
        QString preview;
        int textWidth = 0;
        int lines = 0;
    };
    static bool hasTitle(const Note &note);
    static bool showsTitleLine(const Note &note);
    const Layout &layoutFor(const Note &note, int textWidth) const;
    int rowHeight(const Note &note, int rowWidth) const;

    const NotesListModel &m_model;
    NoteTextIndex &m_texts;
    QList<CustomCategory> m_customCategories;
    mutable QHash<QUuid, Layout> m_layouts;
};
