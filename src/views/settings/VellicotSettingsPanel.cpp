/*
 * Builds the settings window as one scrolling column of titled sections, each a card or section
 * widget placed under a heading by addSection, in the fixed order the constructor gives. Updates,
 * Shortcuts and Templates appear only when the AppState provides their service; otherwise their
 * accessor stays null. The panel paints its own background through a transparent scroll area and
 * repaints every child when the shared appearance changes. addSection records each title with its
 * section, so lookups by title follow display order.
 */
#include "views/settings/VellicotSettingsPanel.h"

#include "app/Appearance.h"
#include "app/AppState.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "views/common/CardFrame.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/KitLabel.h"
#include "views/settings/AppearanceCard.h"
#include "views/settings/CaptureSection.h"
#include "views/settings/CustomCategoriesSection.h"
#include "views/settings/PermissionsSection.h"
#include "views/settings/PillSection.h"
#include "views/settings/ProfileCard.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/ShortcutsSection.h"
#include "views/settings/TemplatesPanel.h"
#include "views/settings/ToggleRow.h"
#include "views/settings/TranscriptionSection.h"
#include "views/settings/UpdatesCard.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

VellicotSettingsPanel::VellicotSettingsPanel(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_scroll(new QScrollArea(this))
    , m_column(new QWidget)
    , m_sections(new QVBoxLayout(m_column))
{
    // The toggle lambdas below capture this profile object by reference, so it must outlive the
    // storage row.
    UserProfile &profile = appState.profile();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the frame follows the viewport's width; with the horizontal bar off, the
    // column narrows instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);

    // The column keeps at most 940 points at the left; the background shows to its right.
    auto *frame = new QWidget;
    auto *frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->setSpacing(0);
    m_column->setMaximumWidth(maximumColumnWidth);
    // The column takes up to its maximum width and the zero stretch takes the rest: in a 1200 wide
    // viewport the column gets 940 and 260 of background shows to its right.
    frameRow->addWidget(m_column, 1, Qt::AlignTop);
    frameRow->addStretch(0);
    m_sections->setContentsMargins(padding, padding, padding, padding);
    m_sections->setSpacing(sectionSpacing);
    m_scroll->setWidget(frame);
    // Both stay unfilled so the panel's own paintEvent fill shows behind the sections.
    m_scroll->viewport()->setAutoFillBackground(false);
    frame->setAutoFillBackground(false);
    FocusFollowingScroll::install(m_scroll);

    // Without an update manager no Updates section exists and updatesCard() returns null.
    if (UpdateManager *updates = appState.updateManager()) {
        m_updates = new UpdatesCard(*updates, appState.platform().urlOpener);
        addSection(QStringLiteral("Updates"), m_updates);
    }
    m_profile = new ProfileCard(profile);
    addSection(QStringLiteral("Your Profile"), m_profile);
    // The flag the appearance is read from lives in the shared settings.
    m_appearance = new AppearanceCard(Settings::shared());
    addSection(QStringLiteral("Appearance"), m_appearance);
    if (GlobalShortcuts *shortcuts = appState.globalShortcuts()) {
        m_shortcuts = new ShortcutsSection(*shortcuts, profile);
        addSection(QStringLiteral("Shortcuts"), m_shortcuts);
    }
    m_capture = new CaptureSection(profile);
    addSection(QStringLiteral("Capture"), m_capture);
    m_categories = new CustomCategoriesSection(profile);
    addSection(QStringLiteral("Custom Categories"), m_categories);
    if (appState.templateStore())
        addSection(QStringLiteral("Templates"), wrapTemplatesPanel());
    m_storage = new ToggleRow(
        QStringLiteral("externaldrive"), QStringLiteral("Local-only storage"),
        QStringLiteral("Keep notes on this computer and skip cloud sync"),
        [&profile] { return profile.localOnly(); }, [&profile](bool on) { profile.setLocalOnly(on); });
    // Refreshing on the profile's signal keeps the toggle right when local-only storage is changed
    // from elsewhere.
    connect(&profile, &UserProfile::localOnlyChanged, m_storage, &ToggleRow::refresh);
    addSection(QStringLiteral("Storage"), m_storage);
    m_transcription = new TranscriptionSection(appState, profile);
    addSection(QStringLiteral("Transcription"), m_transcription);
    m_permissions = new PermissionsSection(appState);
    addSection(QStringLiteral("Permissions"), m_permissions);
    m_pill = new PillSection(profile);
    addSection(QStringLiteral("Pill"), m_pill);
    // The trailing stretch keeps the sections packed at the top when they are shorter than the
    // viewport.
    m_sections->addStretch(1);

    connect(&Appearance::shared(), &Appearance::changed, this, &VellicotSettingsPanel::refreshAppearance);
    // Applies the current appearance once, since the signal fires only on later changes.
    refreshAppearance();
}

void VellicotSettingsPanel::addSection(const QString &title, QWidget *content)
{
    // The section becomes the content's parent, and the list keeps insertion order, which is
    // display order.
    auto *section = new QWidget(m_column);
    QVBoxLayout *column = SettingsSection::itemColumn(section);
    column->addWidget(SettingsSection::title(title, section));
    content->setParent(section);
    column->addWidget(content);
    m_sections->addWidget(section);
    m_sectionWidgets.append({title, section});
}

QWidget *VellicotSettingsPanel::wrapTemplatesPanel()
{
    auto *card = new CardFrame;
    card->setFill(SettingsPalette::cardFill);
    card->setOutline(SettingsPalette::cardOutline);
    card->setCornerRadius(SettingsCard::cornerRadius);
    auto *layout = new QVBoxLayout(card);
    // Inside the outline, so the list and editor never paint over it.
    layout->setContentsMargins(1, 1, 1, 1);
    // Called only after the constructor checked that templateStore() is non-null.
    m_templates = new TemplatesPanel(*m_appState.templateStore(), card);
    m_templates->setRunningApplications(m_appState.platform().runningApplications);
    // One pixel less than the card's radius, matching the one-pixel inset, so the panel's corners
    // sit inside the outline.
    m_templates->setCornerRadius(SettingsCard::cornerRadius - 1);
    layout->addWidget(m_templates);
    return card;
}

QStringList VellicotSettingsPanel::sectionTitles() const
{
    QStringList titles;
    // Reads the text from the first KitLabel found under the section, not the stored title, so it
    // reports what is on screen.
    for (const auto &[title, widget] : m_sectionWidgets)
        titles << widget->findChild<KitLabel *>()->text();
    return titles;
}

QWidget *VellicotSettingsPanel::section(const QString &title) const
{
    for (const auto &[sectionTitle, widget] : m_sectionWidgets) {
        // Exact, case-sensitive match on the title passed to addSection; the first match wins, and
        // null comes back when none matches.
        if (sectionTitle == title)
            return widget;
    }
    return nullptr;
}

void VellicotSettingsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole panel with the palette colour taken at paint time, so a change of appearance
    // shows on the next draw.
    painter.fillRect(rect(), SettingsPalette::panelBackground.color());
}

void VellicotSettingsPanel::refreshAppearance()
{
    SettingsControls::refreshColors(this);
    // Painted widgets choose their colours as they paint: draw everything again.
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
    update();
}
