/*
 * Builds the fixed-width left column from top to bottom: a logo header, a microphone-access
 * banner, a scrolling list of Dashboard, All Notes, the system categories and any custom
 * categories, a speech-model status strip, a shortcut footer and a Settings toggle. Row and button
 * clicks only call MainWindowState (selectCategory, openDashboard, toggleSettings), and that
 * state's change signals come back through refreshSelection, which marks the chosen row. setNotes
 * keeps the notes so refreshCounts can write each row's count. Custom rows are torn down and
 * rebuilt whenever the profile's custom categories change, and the status strip follows the
 * transcriber's status signal.
 */
#include "views/main/VellicotSidebar.h"

#include "app/AppState.h"
#include "app/VellicotLogoMark.h"
#include "model/UserProfile.h"
#include "services/capture/PermissionsManager.h"
#include "services/speech/Transcriber.h"
#include "views/common/DividerLine.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/TabOrder.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/BusyIndicator.h"
#include "views/main/MainWindowState.h"
#include "views/main/MicPermissionBanner.h"
#include "views/main/NoteFiltering.h"
#include "views/main/ShortcutFooter.h"
#include "views/main/SidebarRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using Weight = ViewFont::Weight;

namespace {

constexpr int logoSize = 34;
constexpr qreal sectionTracking = 1.1;
constexpr int settingsButtonHeight = 40;

// Order of the system category rows, top to bottom, placed under All Notes.
const NoteCategory sidebarSystemCategories[] = {NoteCategory::idea, NoteCategory::task, NoteCategory::meeting,
                                                NoteCategory::journal, NoteCategory::reference};

// Wraps a widget in a plain box whose layout supplies the margins, so the child gets padding
// without changing its own margins; the box owns the child through its layout.
QWidget *padded(QWidget *child, const QMargins &margins)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

} // namespace

VellicotSidebar::VellicotSidebar(AppState &appState, MainWindowState &windowState, UserProfile &profile,
                                 QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_windowState(windowState)
    , m_profile(profile)
{
    setFixedWidth(sidebarWidth);
    auto *layout = new QVBoxLayout(this);
    // The trailing dividing line is painted by the sidebar itself.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new DividerLine);
    // Made in the sidebar, as it shows itself at once while access is missing.
    auto *banner = new MicPermissionBanner(*m_appState.permissionsManager(), this);
    banner->setObjectName(QStringLiteral("micPermissionBanner"));
    auto *bannerBox = padded(banner, QMargins(12, 8, 12, 0));
    layout->addWidget(bannerBox);
    // The banner takes no space at all while it hides itself.
    bannerBox->setVisible(!banner->isHidden());
    // The lambda uses bannerBox as its context object, so the connection ends when the box is
    // destroyed.
    connect(m_appState.permissionsManager(), &PermissionsManager::micStatusChanged, bannerBox,
            [bannerBox, banner] { bannerBox->setVisible(!banner->isHidden()); });
    // The navigation takes the room between the header and the footer and scrolls when the
    // categories need more (a short window, many custom categories).
    auto *navigation = new QScrollArea;
    navigation->setObjectName(QStringLiteral("sidebarNavigation"));
    navigation->setFrameShape(QFrame::NoFrame);
    navigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navigation->setWidgetResizable(true);
    navigation->setMinimumHeight(0);
    navigation->viewport()->setAutoFillBackground(false);
    // buildNavigation sets m_dashboardRow, m_rows, m_customSection and m_customLayout, so it must
    // run before rebuildCustomRows and refreshSelection at the end of the constructor.
    navigation->setWidget(buildNavigation());
    // The sidebar paints the background behind the rows (setWidget turns the fill on).
    navigation->widget()->setAutoFillBackground(false);
    FocusFollowingScroll::install(navigation);
    // Stretch factor 1 gives the navigation all spare height, and the zero minimum height lets it
    // shrink below its content so it scrolls instead of pushing the footer off.
    layout->addWidget(navigation, 1);
    layout->addWidget(buildModelStatus());
    layout->addWidget(new DividerLine);
    m_footer = new ShortcutFooter(m_appState.globalShortcuts());
    layout->addWidget(padded(m_footer, QMargins(14, 12, 14, 12)));
    layout->addWidget(new DividerLine);
    layout->addWidget(buildSettingsButton());

    // Connected only after every widget exists, since each slot touches rows or the settings
    // button.
    connect(&m_windowState, &MainWindowState::selectedAnyCategoryChanged, this,
            &VellicotSidebar::refreshSelection);
    connect(&m_windowState, &MainWindowState::modeChanged, this, &VellicotSidebar::refreshSelection);
    connect(&m_profile, &UserProfile::customCategoriesChanged, this, &VellicotSidebar::rebuildCustomRows);
    // The sidebar watches the speech model itself: the coordinator does not pass its changes on.
    connect(m_appState.transcriber(), &Transcriber::statusChanged, this,
            &VellicotSidebar::refreshModelStatus);
    // Initial fill. rebuildCustomRows already refreshes counts and selection, and refreshSelection
    // also sets the Settings button's symbol and text, so it must run at least once. Counts are
    // zero until setNotes is called, since m_notes starts empty.
    rebuildCustomRows();
    refreshSelection();
    refreshModelStatus();
}

// Paints the whole background, then the 1-pixel divider on the last column left free by the layout
// margin.
void VellicotSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::sidebarBackground.color());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), ViewColors::divider.color());
}

QWidget *VellicotSidebar::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 18, 16, 18);
    layout->setSpacing(10);
    layout->addWidget(new VellicotLogoMark(logoSize));
    layout->addWidget(
        new KitLabel(QStringLiteral("Vellicot"), ViewFont::font(17, Weight::heavy), ViewColors::primaryText));
    layout->addStretch();
    return header;
}

// Muted, tracked caption indented 14 pixels and spaced 10 pixels above, used for "Categories" and
// "Custom".
QWidget *VellicotSidebar::sectionHeader(const QString &title)
{
    auto *label =
        new KitLabel(title, ViewFont::caption(10, Weight::bold, sectionTracking), ViewColors::mutedText);
    label->setContentsMargins(14, 10, 0, 0);
    return label;
}

// A nullopt category stands for All Notes, and selecting it clears the category filter. The
// category is captured by value, so each row keeps its own. Object names follow the title, as in
// "sidebarRow-All Notes".
SidebarRow *VellicotSidebar::addCategoryRow(QVBoxLayout *layout, const QString &symbol, const QString &title,
                                            const std::optional<AnyCategory> &category)
{
    auto *row = new SidebarRow(symbol, title, true);
    row->setObjectName(QStringLiteral("sidebarRow-") + title);
    connect(row, &SidebarRow::clicked, this, [this, category] { m_windowState.selectCategory(category); });
    layout->addWidget(row);
    return row;
}

QWidget *VellicotSidebar::buildNavigation()
{
    auto *navigation = new QWidget;
    auto *layout = new QVBoxLayout(navigation);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);

    m_dashboardRow =
        new SidebarRow(QStringLiteral("square.grid.2x2.fill"), QStringLiteral("Dashboard"), false);
    m_dashboardRow->setObjectName(QStringLiteral("sidebarRow-Dashboard"));
    connect(m_dashboardRow, &SidebarRow::clicked, this, [this] { m_windowState.openDashboard(); });
    layout->addWidget(m_dashboardRow);
    layout->addWidget(padded(new DividerLine, QMargins(0, 4, 0, 4)));

    // All Notes is the first entry of m_rows and the only one without a category: refreshCounts
    // gives it the total note count, and refreshSelection lights it when no category is selected.
    m_rows.append(
        {std::nullopt,
         addCategoryRow(layout, QStringLiteral("tray.2.fill"), QStringLiteral("All Notes"), std::nullopt)});
    layout->addWidget(sectionHeader(QStringLiteral("Categories")));
    for (const NoteCategory category : sidebarSystemCategories) {
        const AnyCategory any = AnyCategory::system(category);
        m_rows.append({any, addCategoryRow(layout, any.sfSymbol(), any.displayName(), any)});
    }

    // Left empty here; rebuildCustomRows fills it. Its place in the layout keeps custom rows below
    // the system rows.
    m_customSection = new QWidget;
    m_customLayout = new QVBoxLayout(m_customSection);
    m_customLayout->setContentsMargins(0, 0, 0, 0);
    m_customLayout->setSpacing(4);
    layout->addWidget(m_customSection);
    // Pushes the rows to the top when the navigation is taller than its content.
    layout->addStretch(1);
    return navigation;
}

void VellicotSidebar::rebuildCustomRows()
{
    // Taking item 0 until none is left removes every item, the "Custom" caption included, and
    // deletes both each widget and its layout item. For a non-widget item, widget() is null and
    // deleting it does nothing.
    while (QLayoutItem *item = m_customLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_customRows.clear();
    const QList<CustomCategory> categories = m_profile.customCategories();
    // With no custom categories, the section and its caption are hidden, so no empty heading
    // shows.
    m_customSection->setVisible(!categories.isEmpty());
    if (!categories.isEmpty())
        m_customLayout->addWidget(sectionHeader(QStringLiteral("Custom")));
    QList<QWidget *> rows;
    for (const CustomCategory &category : categories) {
        const AnyCategory any = AnyCategory::custom(category);
        SidebarRow *row = addCategoryRow(m_customLayout, category.sfSymbol, category.name, any);
        rows.append(row);
        m_customRows.append({any, row});
    }
    // New rows would come after the settings button in the Tab order: they follow the system
    // rows, as they show.
    TabOrder::placeAfter(m_rows.last().row, rows);
    // New rows start with no count and unselected, so both are applied again here.
    refreshCounts();
    refreshSelection();
}

QWidget *VellicotSidebar::buildModelStatus()
{
    m_modelStatus = new QWidget;
    m_modelStatus->setObjectName(QStringLiteral("modelStatus"));
    auto *layout = new QVBoxLayout(m_modelStatus);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_loadingRow = new QWidget;
    auto *loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(16, 8, 16, 8);
    loading->setSpacing(7);
    loading->addWidget(new BusyIndicator(ViewColors::brandOrange));
    loading->addWidget(
        new KitLabel(QStringLiteral("Loading AI model\u2026"), ViewFont::font(11), ViewColors::mutedText));
    loading->addStretch();
    layout->addWidget(m_loadingRow);

    m_failedRow = new QWidget;
    auto *failed = new QHBoxLayout(m_failedRow);
    failed->setContentsMargins(16, 8, 16, 8);
    failed->setSpacing(7);
    failed->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, ViewColors::brandRed));
    failed->addWidget(
        new KitLabel(QStringLiteral("Model failed to load"), ViewFont::font(11), ViewColors::brandRed));
    failed->addStretch();
    layout->addWidget(m_failedRow);
    layout->addWidget(new DividerLine);
    return m_modelStatus;
}

QWidget *VellicotSidebar::buildSettingsButton()
{
    m_settingsButton = new PaintedButton;
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setSymbolPixelSize(13);
    m_settingsButton->setTextFont(ViewFont::font(12, Weight::semibold));
    m_settingsButton->setSpacing(8);
    m_settingsButton->setPadding(QMargins(14, 0, 14, 0));
    m_settingsButton->setContentAlignment(PaintedButton::ContentAlignment::leading);
    m_settingsButton->setContentHeight(settingsButtonHeight);
    m_settingsButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_settingsButton, &PaintedButton::clicked, this, [this] { m_windowState.toggleSettings(); });
    return m_settingsButton;
}

void VellicotSidebar::setNotes(const QList<Note> &notes)
{
    m_notes = notes;
    refreshCounts();
}

void VellicotSidebar::refreshCounts()
{
    // Counts are computed once per refresh from m_notes. Each system row looks up its own
    // category, and the row with no category shows the size of the whole list.
    const NoteFiltering::CategoryCounts counts(m_notes);
    for (const CategoryRow &entry : std::as_const(m_rows))
        entry.row->setCount(entry.category ? counts.system(entry.category->systemCategory())
                                           : int(m_notes.size()));
    for (const CategoryRow &entry : std::as_const(m_customRows))
        entry.row->setCount(counts.custom(entry.category->customCategory().id));
}

void VellicotSidebar::refreshSelection()
{
    const bool dashboard = m_windowState.showDashboard();
    const std::optional<AnyCategory> selected = m_windowState.selectedAnyCategory();
    m_dashboardRow->setSelected(dashboard);
    // A row is selected only while the dashboard is hidden and its category equals the selected
    // one. Two nullopts compare equal, so All Notes lights when no category is chosen. While the
    // dashboard shows, no category row is selected.
    for (const QList<CategoryRow> *rows : {&m_rows, &m_customRows}) {
        for (const CategoryRow &entry : *rows)
            entry.row->setSelected(!dashboard && entry.category == selected);
    }
    const bool settings = m_windowState.showSettings();
    // The same button opens and closes settings: the orange "Close Settings" label with a close
    // symbol while they show, the gear and "Settings" otherwise.
    m_settingsButton->setSymbol(settings ? QStringLiteral("xmark.circle") : QStringLiteral("gearshape"));
    m_settingsButton->setText(settings ? QStringLiteral("Close Settings") : QStringLiteral("Settings"));
    m_settingsButton->setContentColor(settings ? ViewColors::brandOrange : ViewColors::secondaryText);
}

// Returns the first row, system or custom, whose category equals the argument. A nullopt gives the
// All Notes row, and an unknown category gives nullptr.
SidebarRow *VellicotSidebar::rowFor(const std::optional<AnyCategory> &category) const
{
    for (const QList<CategoryRow> *rows : {&m_rows, &m_customRows}) {
        for (const CategoryRow &entry : *rows) {
            if (entry.category == category)
                return entry.row;
        }
    }
    return nullptr;
}

// The strip, with its own divider, shows only while the model is loading or has failed. Any other
// status hides it entirely, and at most one of the two rows is visible.
void VellicotSidebar::refreshModelStatus()
{
    const Transcriber::Status status = m_appState.transcriber()->status();
    const bool loading = status.is(Transcriber::Status::Kind::loading);
    const bool failed = status.is(Transcriber::Status::Kind::failed);
    m_loadingRow->setVisible(loading);
    m_failedRow->setVisible(failed);
    m_modelStatus->setVisible(loading || failed);
}
