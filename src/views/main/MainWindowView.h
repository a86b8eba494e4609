#pragma once

#include "model/Note.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class Clock;
class DashboardView;
class MainWindowState;
class NoteTextIndex;
class ProblemStrip;
class QLineEdit;
class QStackedWidget;
class UserProfile;
class VellicotNotesColumn;
class VellicotSidebar;

// The root of the main window: the sidebar beside one content area (the settings panel, the
// dashboard, or the notes column with the detail pane), with the search field in the toolbar
// strip above. It owns the window's selection state, narrows the store's notes for the column
// and picks the note the detail pane shows. A change of the appearance setting rebuilds the
// content (every child starts afresh) while the window's own state stays. Tab goes round its
// controls in the order they show, the search first; the Find key (Ctrl+F) goes to the search.
class MainWindowView : public QWidget
{
    Q_OBJECT

public:
    // The detail pane is made by its own view folder; the window makes one per content build
    // and hands it the note to show (none: the empty state).
    struct DetailPaneFactory
    {
        std::function<QWidget *(QWidget *parent)> create;
        std::function<void(QWidget *pane, const std::optional<Note> &note)> showNote;
    };
    // The settings panel; `close` hides it again (its own close control, if it has one).
    using SettingsPanelFactory = std::function<QWidget *(QWidget *parent, std::function<void()> close)>;
    // The control that records a named global shortcut, for the sidebar's shortcut popup.
    using ShortcutRecorderFactory = std::function<QWidget *(const QString &shortcutName, QWidget *parent)>;

    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 640;

    // profile: the window's settings object (UserProfile::shared() in the application).
    // clock: what "today" and "this week" are measured from (the AppState's clock).
    MainWindowView(AppState &appState, UserProfile &profile, const Clock &clock, QWidget *parent = nullptr);
    explicit MainWindowView(AppState &appState, QWidget *parent = nullptr);
    ~MainWindowView() override;

    void setDetailPaneFactory(DetailPaneFactory factory);
    void setSettingsPanelFactory(SettingsPanelFactory factory);
    void setShortcutRecorderFactory(ShortcutRecorderFactory factory);

    MainWindowState &state() const { return *m_state; }
    QList<Note> filteredNotes() const { return m_filtered; }
    // Whether a search of a large library is still being answered off the main thread; the
    // list shows the last answer meanwhile.
    bool isSearching() const { return m_pendingSearches > 0; }
    std::optional<Note> selectedNote() const;

    // The parts of the current content build (null when not shown), for tests and pictures.
    VellicotSidebar *sidebar() const;
    VellicotNotesColumn *notesColumn() const;
    DashboardView *dashboard() const;
    QWidget *detailPane() const { return m_detailPane; }
    QWidget *settingsPanel() const { return m_settingsPanel; }
    QLineEdit *searchField() const { return m_searchField; }
    ProblemStrip *loadProblemStrip() const { return m_loadProblem; }
    ProblemStrip *settingsTroubleStrip() const { return m_settingsTrouble; }
    NoteTextIndex &textIndex() const { return *m_texts; }

    // Builds the content again (the factories of its parts changed).
    void rebuildContent();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *buildToolbar();
    void buildContent();
    void showMode();
    void refreshNotes();
    // The category or the search changed: the list to come holds other rows.
    void filterAnew();
    void refreshFiltered();
    // An edit began or ended in the detail pane.
    void followEdit();
    void showFiltered(const QList<Note> &filtered);
    void refreshDetail();
    QWidget *makeDetailPane(QWidget *parent);
    QWidget *makeSettingsPanel(QWidget *parent);
    void reloadOnAppear();

    AppState &m_appState;
    UserProfile &m_profile;
    const Clock &m_clock;
    MainWindowState *m_state;
    NoteTextIndex *m_texts;
    QList<Note> m_filtered;
    // Counts the searches started; a background search whose number is no longer the latest
    // gives up and its answer is dropped.
    std::shared_ptr<std::atomic<quint64>> m_searchGeneration;
    int m_pendingSearches = 0;
    // The list being worked out is another one than the column shows (filterAnew); a list
    // from a change of the notes alone keeps the column's place.
    bool m_otherRows = false;
    bool m_reloaded = false;

    DetailPaneFactory m_detailFactory;
    SettingsPanelFactory m_settingsFactory;
    ShortcutRecorderFactory m_recorderFactory;

    QLineEdit *m_searchField = nullptr;
    ProblemStrip *m_loadProblem = nullptr;
    ProblemStrip *m_settingsTrouble = nullptr;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_content;
    QPointer<VellicotSidebar> m_sidebar;
    QPointer<QStackedWidget> m_modes;
    QPointer<DashboardView> m_dashboard;
    QPointer<VellicotNotesColumn> m_notesColumn;
    QPointer<QWidget> m_detailPane;
    QPointer<QWidget> m_settingsPanel;
};
