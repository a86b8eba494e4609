#pragma once

#include <QWidget>

class AppState;
class AppearanceCard;
class CaptureSection;
class CustomCategoriesSection;
class PermissionsSection;
class PillSection;
class ProfileCard;
class QScrollArea;
class QVBoxLayout;
class ShortcutsSection;
class TemplatesPanel;
class ToggleRow;
class TranscriptionSection;
class UpdatesCard;

// The settings: one vertically scrolling column of titled sections of cards, each control
// bound straight to a setting of UserProfile (or the appearance flag, a shortcut binding, a
// template, a permission). The main window makes it while its settings flag is on and
// deletes it when the flag goes off, so the panel's own state (the new-category form) starts
// afresh each time it is opened.
class VellicotSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumColumnWidth = 940;
    static constexpr int padding = 24;
    static constexpr int sectionSpacing = 28;

    explicit VellicotSettingsPanel(AppState &appState, QWidget *parent = nullptr);

    // The section titles as shown, top to bottom.
    QStringList sectionTitles() const;
    // The section's title and content, by its title as given ("Capture").
    QWidget *section(const QString &title) const;
    QWidget *contentColumn() const { return m_column; }
    QScrollArea *scrollArea() const { return m_scroll; }

    UpdatesCard *updatesCard() const { return m_updates; }
    ProfileCard *profileCard() const { return m_profile; }
    AppearanceCard *appearanceCard() const { return m_appearance; }
    ShortcutsSection *shortcutsSection() const { return m_shortcuts; }
    CaptureSection *captureSection() const { return m_capture; }
    CustomCategoriesSection *customCategoriesSection() const { return m_categories; }
    TemplatesPanel *templatesPanel() const { return m_templates; }
    ToggleRow *storageRow() const { return m_storage; }
    TranscriptionSection *transcriptionSection() const { return m_transcription; }
    PermissionsSection *permissionsSection() const { return m_permissions; }
    PillSection *pillSection() const { return m_pill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addSection(const QString &title, QWidget *content);
    QWidget *wrapTemplatesPanel();
    void refreshAppearance();

    AppState &m_appState;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_sections;
    QList<QPair<QString, QWidget *>> m_sectionWidgets;
    UpdatesCard *m_updates = nullptr;
    ProfileCard *m_profile = nullptr;
    AppearanceCard *m_appearance = nullptr;
    ShortcutsSection *m_shortcuts = nullptr;
    CaptureSection *m_capture = nullptr;
    CustomCategoriesSection *m_categories = nullptr;
    TemplatesPanel *m_templates = nullptr;
    ToggleRow *m_storage = nullptr;
    TranscriptionSection *m_transcription = nullptr;
    PermissionsSection *m_permissions = nullptr;
    PillSection *m_pill = nullptr;
};
