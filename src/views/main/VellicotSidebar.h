#pragma once

#include "model/AnyCategory.h"
#include "model/Note.h"

#include <QList>
#include <QWidget>

class AppState;
class MainWindowState;
class PaintedButton;
class QVBoxLayout;
class ShortcutFooter;
class SidebarRow;
class UserProfile;

// The left column: the product header, the microphone banner, the navigation (dashboard, all
// notes, the five system categories and the user's own, each with its count), the speech
// model's state while loading or failed, the shortcut footer and the settings button. It
// keeps no state: it draws the window state and changes it through MainWindowState.
class VellicotSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 230;

    VellicotSidebar(AppState &appState, MainWindowState &windowState, UserProfile &profile,
                    QWidget *parent = nullptr);

    // Every stored note, unfiltered: the counts.
    void setNotes(const QList<Note> &notes);
    ShortcutFooter *shortcutFooter() const { return m_footer; }

    // For tests: the row of a category (none: "All Notes") and its count.
    SidebarRow *rowFor(const std::optional<AnyCategory> &category) const;
    SidebarRow *dashboardRow() const { return m_dashboardRow; }
    PaintedButton *settingsButton() const { return m_settingsButton; }
    QWidget *modelStatus() const { return m_modelStatus; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct CategoryRow
    {
        std::optional<AnyCategory> category;
        SidebarRow *row;
    };

    QWidget *buildHeader();
    QWidget *buildNavigation();
    QWidget *buildModelStatus();
    QWidget *buildSettingsButton();
    QWidget *sectionHeader(const QString &title);
    SidebarRow *addCategoryRow(QVBoxLayout *layout, const QString &symbol, const QString &title,
                               const std::optional<AnyCategory> &category);
    void rebuildCustomRows();
    void refreshCounts();
    void refreshSelection();
    void refreshModelStatus();

    AppState &m_appState;
    MainWindowState &m_windowState;
    UserProfile &m_profile;
    QList<Note> m_notes;

    SidebarRow *m_dashboardRow = nullptr;
    QList<CategoryRow> m_rows;
    QList<CategoryRow> m_customRows;
    QWidget *m_customSection = nullptr;
    QVBoxLayout *m_customLayout = nullptr;
    QWidget *m_modelStatus = nullptr;
    QWidget *m_loadingRow = nullptr;
    QWidget *m_failedRow = nullptr;
    ShortcutFooter *m_footer = nullptr;
    PaintedButton *m_settingsButton = nullptr;
};
