#include "views/main/MainWindowState.h"

MainWindowState::MainWindowState(QObject *parent)
    : QObject(parent)
{
}

void MainWindowState::setSelectedAnyCategory(const std::optional<AnyCategory> &category)
{
    if (m_selectedAnyCategory == category)
        return;
    m_selectedAnyCategory = category;
    // The note closes with the category it was open in: whoever hears of the new category
    // already sees no note open (the list of the category shows from its top).
    const bool noteWasOpen = m_selectedNoteID.has_value();
    m_selectedNoteID.reset();
    Q_EMIT selectedAnyCategoryChanged();
    if (noteWasOpen)
        Q_EMIT selectedNoteIDChanged();
}

void MainWindowState::setSelectedNoteID(const std::optional<QUuid> &id)
{
    if (m_selectedNoteID == id)
        return;
    m_selectedNoteID = id;
    Q_EMIT selectedNoteIDChanged();
}

void MainWindowState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (!text.isEmpty() && (m_showDashboard || m_showSettings)) {
        m_showDashboard = false;
        m_showSettings = false;
        Q_EMIT modeChanged();
    }
}

void MainWindowState::setShowSettings(bool show)
{
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    Q_EMIT modeChanged();
}

void MainWindowState::setShowDashboard(bool show)
{
    if (m_showDashboard == show)
        return;
    m_showDashboard = show;
    Q_EMIT modeChanged();
}

void MainWindowState::openDashboard()
{
    setShowDashboard(true);
    setShowSettings(false);
    setSelectedAnyCategory(std::nullopt);
}

void MainWindowState::selectCategory(const std::optional<AnyCategory> &category)
{
    setSelectedAnyCategory(category);
    setShowDashboard(false);
    setShowSettings(false);
}

void MainWindowState::toggleSettings()
{
    setShowSettings(!m_showSettings);
    if (m_showSettings)
        setShowDashboard(false);
}

void MainWindowState::openNoteFromDashboard(const QUuid &id)
{
    // The category is cleared first: its change would otherwise close the note just chosen.
    setSelectedAnyCategory(std::nullopt);
    setSelectedNoteID(id);
    setShowDashboard(false);
}

void MainWindowState::openCategoryFromDashboard(const std::optional<NoteCategory> &category)
{
    setSelectedAnyCategory(category ? std::optional<AnyCategory>(AnyCategory::system(*category))
                                    : std::nullopt);
    setShowDashboard(false);
}
