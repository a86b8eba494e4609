#pragma once

#include "model/AnyCategory.h"
#include "model/NoteCategory.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The selection state of the whole main window: the chosen category, the open note, the
// search text, and whether the dashboard or the settings panel takes the place of the notes.
// Every transition of the window goes through one operation here, so the rules hold in one
// place whichever view triggers them. A new window shows the dashboard with all notes.
class MainWindowState : public QObject
{
    Q_OBJECT

public:
    explicit MainWindowState(QObject *parent = nullptr);

    std::optional<AnyCategory> selectedAnyCategory() const { return m_selectedAnyCategory; }
    std::optional<QUuid> selectedNoteID() const { return m_selectedNoteID; }
    QString searchText() const { return m_searchText; }
    bool showSettings() const { return m_showSettings; }
    bool showDashboard() const { return m_showDashboard; }

    // Plain setters; a changed category clears the open note, a non-empty search closes the
    // dashboard and the settings panel.
    void setSelectedAnyCategory(const std::optional<AnyCategory> &category);
    void setSelectedNoteID(const std::optional<QUuid> &id);
    void setSearchText(const QString &text);
    void setShowSettings(bool show);
    void setShowDashboard(bool show);

    // The sidebar's controls.
    void openDashboard();
    void selectCategory(const std::optional<AnyCategory> &category);
    void toggleSettings();
    // The dashboard's callbacks.
    void openNoteFromDashboard(const QUuid &id);
    void openCategoryFromDashboard(const std::optional<NoteCategory> &category);

Q_SIGNALS:
    void selectedAnyCategoryChanged();
    void selectedNoteIDChanged();
    void searchTextChanged();
    // The content area changes between settings, dashboard and notes.
    void modeChanged();

private:
    std::optional<AnyCategory> m_selectedAnyCategory;
    std::optional<QUuid> m_selectedNoteID;
    QString m_searchText;
    bool m_showSettings = false;
    bool m_showDashboard = true;
};
