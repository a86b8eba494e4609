#pragma once

#include "model/Note.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/NoteDateFilter.h"
#include "views/main/NotesListView.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppState;
class Clock;
class KitLabel;
class MainWindowState;
class NoteRowDelegate;
class NotesListModel;
class NoteTextIndex;
class PaintedButton;
class QStackedWidget;
class UserProfile;

// The middle column: the notes the main window has narrowed by category and search, narrowed
// once more by a date filter of its own, as rows with checkboxes; a selection bar deletes the
// ticked notes (after a confirmation) or combines them through the combine sheet. Empty
// states tell why nothing is listed. A ticked note stays ticked while a filter or the search
// hides it; the counts, the confirmation and the sheet then name every ticked note, shown or
// not, since each of them is acted on.
class VellicotNotesColumn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 320;

    VellicotNotesColumn(AppState &appState, MainWindowState &windowState, NoteTextIndex &texts,
                        const Clock &clock, UserProfile &profile, QWidget *parent = nullptr);
    ~VellicotNotesColumn() override;

    // Whether a new list holds the rows of the one before, some added, removed or changed (a
    // new note, a save, a deletion), or other rows (a search, a category).
    enum class Rows { same, other };

    // The main window's filtered notes, newest first. A list of other rows shows the open note,
    // or its top; one of the same rows keeps the place the user scrolled to.
    void setNotes(const QList<Note> &notes, Rows rows = Rows::same);

    QList<Note> dateFilteredNotes() const;
    // Every ticked note, shown or hidden by a filter, oldest first.
    QList<Note> selectedNotes() const;
    QString defaultCombinedTitle() const;
    QSet<QUuid> multiSelectedIDs() const { return m_multiSelectedIDs; }
    NoteFilter activeFilter() const { return m_activeFilter; }
    bool isCombining() const { return m_isCombining; }
    QString combineTitle() const { return m_combineTitle; }

    void setActiveFilter(NoteFilter filter);
    void toggleSelectAll();
    void toggleSelection(const QUuid &id);
    // Shows the confirmation alert; its Delete button runs deleteSelectedNotes.
    void confirmDeleteSelection();
    QCoro::Task<> deleteSelectedNotes();
    void beginCombine();
    QCoro::Task<> combineSelectedNotes();

    // For tests and pictures: the open alert and sheet, when shown.
    QMessageBox *deleteAlert() const { return m_deleteAlert; }
    CombineNotesConfirmationSheet *combineSheet() const { return m_combineSheet; }
    NotesListView *listView() const { return m_list; }

Q_SIGNALS:
    void multiSelectionChanged();
    // A deletion or a combination has ended.
    void operationFinished();

private:
    enum class Body { emptyStore, noMatch, list, emptyFilter };

    QWidget *buildHeader();
    QWidget *buildChips();
    QWidget *buildEmptyStore();
    QWidget *buildNoMatch();
    QWidget *buildListPage();
    QWidget *buildEmptyFilter();
    Body body() const;
    void refresh();
    void refreshHeader();
    void refreshSelectionBar();
    void setMultiSelectedIDs(const QSet<QUuid> &ids);
    void dropVanishedSelection();
    void closeCombineSheet();

    AppState &m_appState;
    MainWindowState &m_windowState;
    NoteTextIndex &m_texts;
    const Clock &m_clock;
    UserProfile &m_profile;

    QList<Note> m_notes;
    QList<Note> m_dateFiltered;
    QSet<QUuid> m_multiSelectedIDs;
    QString m_combineTitle;
    bool m_isCombining = false;
    NoteFilter m_activeFilter = NoteFilter::all;

    KitLabel *m_title = nullptr;
    KitLabel *m_count = nullptr;
    PaintedButton *m_selectAllButton = nullptr;
    QList<PaintedButton *> m_chips;
    QStackedWidget *m_body = nullptr;
    KitLabel *m_emptyStoreTitle = nullptr;
    KitLabel *m_noMatchText = nullptr;
    KitLabel *m_emptyFilterText = nullptr;
    NotesListModel *m_model = nullptr;
    NoteRowDelegate *m_delegate = nullptr;
    NotesListView *m_list = nullptr;
    QWidget *m_selectionBar = nullptr;
    KitLabel *m_selectedCount = nullptr;
    PaintedButton *m_combineButton = nullptr;
    QPointer<QMessageBox> m_deleteAlert;
    QPointer<CombineNotesConfirmationSheet> m_combineSheet;
};
