#include "views/main/MainWindowView.h"

#include "app/AppState.h"
#include "model/NoiseMarkers.h"
#include "model/TextPreview.h"
#include "model/UserProfile.h"
#include "services/capture/PermissionsManager.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaletteRoles.h"
#include "views/common/ProblemStrip.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowState.h"
#include "views/main/NoteFiltering.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/ShortcutFooter.h"
#include "views/main/VellicotNotesColumn.h"
#include "views/main/VellicotSidebar.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QtConcurrent>
#include <QThreadPool>
#include <QVBoxLayout>

#include <utility>

using Weight = ViewFont::Weight;

namespace {

// Up to this many notes, holding up to this many characters of transcripts, a search is
// answered at once on the main thread, working out any texts the index still lacks (a few
// milliseconds); a larger library, or one with a very long note, is searched on a thread of
// its own, so typing never waits for a pass over every transcript.
constexpr qsizetype synchronousSearchLimit = 2000;
constexpr qsizetype synchronousSearchCharacters = 4 * 1000 * 1000;

bool searchesAtOnce(const QList<Note> &notes)
{
    if (notes.size() > synchronousSearchLimit)
        return false;
    qsizetype characters = 0;
    for (const Note &note : notes)
        characters += note.transcriptClean.size() + note.transcriptRaw.size();
    return characters <= synchronousSearchCharacters;
}

// One search at a time, apart from the text index's pool so a search never waits behind the
// index being built.
QThreadPool &searchPool()
{
    static QThreadPool *pool = [] {
        auto *result = new QThreadPool;
        result->setMaxThreadCount(1);
        return result;
    }();
    return *pool;
}

constexpr int toolbarHeight = 44;
constexpr int searchFieldWidth = 240;
constexpr int placeholderLines = 12;

// The search field's own well. The style draws a field's frame in a shade of the window's
// colour, which on the dark look is lost against the toolbar: the field looked like no field.
const ColorPair searchFill{QStringLiteral("2a2620"), QStringLiteral("ffffff")};
const ColorPair searchOutline{QStringLiteral("4d453a"), QStringLiteral("d9c8ae")};
constexpr qreal searchCornerRadius = 6;

class SearchField : public QLineEdit
{
public:
    SearchField()
    {
        setFrame(false);
        setTextMargins(6, 0, 2, 0);
        // The well is drawn below the text; the style's panel would cover it.
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The focus shows in the outline, as the style's frame showed it.
            const QColor outline = hasFocus() ? palette().color(QPalette::Highlight) : searchOutline.color();
            painter.setPen(QPen(outline, 1));
            painter.setBrush(searchFill.color());
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), searchCornerRadius,
                                    searchCornerRadius);
        }
        QLineEdit::paintEvent(event);
    }
};

// Stands in for the detail pane until its own view is plugged in: the open note's title and
// text, or a word that nothing is open.
class DetailPlaceholder : public QWidget
{
public:
    explicit DetailPlaceholder(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(28, 28, 28, 28);
        layout->setSpacing(10);
        m_title = new KitLabel(QString(), ViewFont::font(20, Weight::heavy), ViewColors::primaryText);
        m_text = new KitLabel(QString(), ViewFont::font(13), ViewColors::secondaryText);
        m_text->setMaximumLines(placeholderLines);
        layout->addWidget(m_title);
        layout->addWidget(m_text);
        layout->addStretch();
    }

    void showNote(const std::optional<Note> &note)
    {
        m_title->setText(note ? note->title.value_or(QString()) : QStringLiteral("No note selected"));
        m_text->setText(note ? NoiseMarkers::displayTextPreview(note->transcriptClean, note->transcriptRaw,
                                                                TextPreview::length(placeholderLines))
                             : QString());
    }

private:
    KitLabel *m_title;
    KitLabel *m_text;
};

} // namespace

MainWindowView::MainWindowView(AppState &appState, UserProfile &profile, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_profile(profile)
    , m_clock(clock)
    , m_state(new MainWindowState(this))
    , m_texts(new NoteTextIndex(this))
    , m_searchGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    setObjectName(QStringLiteral("mainWindowView"));
    setMinimumSize(minimumWidth, minimumHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(new DividerLine);
    NoteStore *store = m_appState.noteStore();
    // Made in the window: a strip with a problem to say shows itself at once, and without a
    // parent it would flash as a window of its own until the layout took it.
    m_loadProblem = new ProblemStrip([store] { return store->loadProblem(); }, this);
    m_loadProblem->setObjectName(QStringLiteral("loadProblemStrip"));
    connect(store, &NoteStore::loadProblemChanged, m_loadProblem, &ProblemStrip::refresh);
    layout->addWidget(m_loadProblem);
    m_settingsTrouble = ProblemStrip::settingsTrouble(m_appState.settings(), this);
    layout->addWidget(m_settingsTrouble);
    m_body = new QWidget;
    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    layout->addWidget(m_body, 1);

    connect(store, &NoteStore::notesChanged, this, &MainWindowView::refreshNotes);
    connect(m_state, &MainWindowState::selectedAnyCategoryChanged, this, &MainWindowView::filterAnew);
    connect(m_state, &MainWindowState::searchTextChanged, this, &MainWindowView::filterAnew);
    connect(m_state, &MainWindowState::selectedNoteIDChanged, this, &MainWindowView::refreshDetail);
    connect(m_state, &MainWindowState::modeChanged, this, &MainWindowView::showMode);
    // The note being edited stays listed whatever the search; once the edit ends the search
    // applies to it again. A turn later: the edit ends while the pane changes its note.
    connect(&m_appState, &AppState::editedNoteChanged, this, &MainWindowView::followEdit,
            Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_appState.permissionsManager()->refresh();
    });

    m_texts->prepare(store->notes());
    m_filtered = store->notes();
    buildContent();
}

MainWindowView::MainWindowView(AppState &appState, QWidget *parent)
    : MainWindowView(appState, appState.profile(), appState.clock(), parent)
{
}

MainWindowView::~MainWindowView()
{
    ++*m_searchGeneration;
}

VellicotSidebar *MainWindowView::sidebar() const
{
    return m_sidebar;
}

VellicotNotesColumn *MainWindowView::notesColumn() const
{
    return m_notesColumn;
}

DashboardView *MainWindowView::dashboard() const
{
    return m_dashboard;
}

QWidget *MainWindowView::buildToolbar()
{
    auto *toolbar = new QWidget;
    toolbar->setFixedHeight(toolbarHeight);
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch();
    m_searchField = new SearchField;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search notes"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setFixedWidth(searchFieldWidth);
    m_searchField->setFont(ViewFont::font(13));
    PaletteRoles::follow(
        m_searchField,
        {{QPalette::Text, ViewColors::primaryText}, {QPalette::PlaceholderText, ViewColors::mutedText}});
    // Focus comes to the search only when asked for: a click, Tab (focusNextPrevChild) or the
    // Find key. Neither the opening window nor a closing edit form hands it over, so typing
    // never lands there (and leaves the dashboard) unasked.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    });
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->setSearchText(text); });
    layout->addWidget(m_searchField);
    return toolbar;
}

void MainWindowView::setDetailPaneFactory(DetailPaneFactory factory)
{
    m_detailFactory = std::move(factory);
    rebuildContent();
}

void MainWindowView::setSettingsPanelFactory(SettingsPanelFactory factory)
{
    m_settingsFactory = std::move(factory);
    rebuildContent();
}

void MainWindowView::setShortcutRecorderFactory(ShortcutRecorderFactory factory)
{
    m_recorderFactory = std::move(factory);
    rebuildContent();
}

void MainWindowView::rebuildContent()
{
    delete m_content;
    buildContent();
    update();
}

void MainWindowView::buildContent()
{
    m_content = new QWidget(m_body);
    auto *layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new VellicotSidebar(m_appState, *m_state, m_profile);
    m_sidebar->setNotes(m_appState.noteStore()->notes());
    if (m_recorderFactory)
        m_sidebar->shortcutFooter()->setRecorderFactory(m_recorderFactory);
    layout->addWidget(m_sidebar);
    m_modes = new QStackedWidget;
    // The content takes what the sidebar leaves, down to the window's minimum: what each mode
    // needs at least never widens the window beyond it.
    m_modes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_modes->setMinimumWidth(0);
    layout->addWidget(m_modes, 1);
    m_body->layout()->addWidget(m_content);
    showMode();
}

void MainWindowView::showMode()
{
    if (!m_modes)
        return;
    // Each mode's view is made anew when it is shown, so its own state starts afresh.
    while (m_modes->count() > 0) {
        QWidget *old = m_modes->widget(0);
        m_modes->removeWidget(old);
        old->deleteLater();
    }
    m_dashboard = nullptr;
    m_notesColumn = nullptr;
    m_detailPane = nullptr;
    m_settingsPanel = nullptr;

    if (m_state->showSettings()) {
        m_settingsPanel = makeSettingsPanel(m_modes);
        m_settingsPanel->setSizePolicy(QSizePolicy::Ignored, m_settingsPanel->sizePolicy().verticalPolicy());
        m_settingsPanel->setMinimumWidth(0);
        m_modes->addWidget(m_settingsPanel);
    } else if (m_state->showDashboard()) {
        m_dashboard = new DashboardView(*m_appState.noteStore(), *m_texts, m_profile);
        connect(m_dashboard, &DashboardView::selectNote, m_state, &MainWindowState::openNoteFromDashboard);
        connect(m_dashboard, &DashboardView::selectCategory, m_state,
                &MainWindowState::openCategoryFromDashboard);
        m_modes->addWidget(m_dashboard);
    } else {
        auto *page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_notesColumn = new VellicotNotesColumn(m_appState, *m_state, *m_texts, m_clock, m_profile);
        layout->addWidget(m_notesColumn);
        m_detailPane = makeDetailPane(page);
        // The column keeps its width; the detail pane takes what remains, however little.
        m_detailPane->setSizePolicy(QSizePolicy::Ignored, m_detailPane->sizePolicy().verticalPolicy());
        m_detailPane->setMinimumWidth(0);
        layout->addWidget(m_detailPane, 1);
        m_modes->addWidget(page);
        m_notesColumn->setNotes(m_filtered);
        refreshDetail();
    }
}

QWidget *MainWindowView::makeDetailPane(QWidget *parent)
{
    if (m_detailFactory.create) {
        if (QWidget *pane = m_detailFactory.create(parent))
            return pane;
    }
    return new DetailPlaceholder(parent);
}

QWidget *MainWindowView::makeSettingsPanel(QWidget *parent)
{
    const auto close = [state = QPointer<MainWindowState>(m_state)] {
        if (state)
            state->setShowSettings(false);
    };
    if (m_settingsFactory) {
        if (QWidget *panel = m_settingsFactory(parent, close))
            return panel;
    }
    auto *placeholder = new QWidget(parent);
    auto *layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(
        new KitLabel(QStringLiteral("Settings"), ViewFont::font(20, Weight::heavy), ViewColors::primaryText));
    layout->addStretch();
    return placeholder;
}

void MainWindowView::refreshNotes()
{
    const QList<Note> notes = m_appState.noteStore()->notes();
    m_texts->prepare(notes);
    if (m_sidebar)
        m_sidebar->setNotes(notes);
    refreshFiltered();
}

void MainWindowView::filterAnew()
{
    m_otherRows = true;
    refreshFiltered();
}

void MainWindowView::refreshFiltered()
{
    const QList<Note> notes = m_appState.noteStore()->notes();
    const std::optional<AnyCategory> category = m_state->selectedAnyCategory();
    const QString searchText = m_state->searchText();
    const std::optional<QUuid> edited = m_appState.editedNote();
    const quint64 generation = ++*m_searchGeneration;
    if (NoteFiltering::normalizedQuery(searchText).isEmpty() || searchesAtOnce(notes)) {
        showFiltered(NoteFiltering::filteredNotes(notes, category, searchText, *m_texts, edited));
        return;
    }
    ++m_pendingSearches;
    auto *watcher = new QFutureWatcher<std::optional<QList<Note>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --m_pendingSearches;
        const std::optional<QList<Note>> found = watcher->result();
        if (found && generation == *m_searchGeneration)
            showFiltered(*found);
    });
    watcher->setFuture(QtConcurrent::run(&searchPool(),
                                         [notes, category, searchText, texts = m_texts->snapshot(),
                                          latest = m_searchGeneration, generation, edited] {
                                             return NoteFiltering::filteredNotes(
                                                 notes, category, searchText, texts,
                                                 [&latest, generation] { return *latest != generation; },
                                                 edited);
                                         }));
}

void MainWindowView::followEdit()
{
    // The first note listed, open when none was chosen, becomes the chosen one once it is
    // edited: a search would otherwise open whichever note it lists first.
    const std::optional<QUuid> edited = m_appState.editedNote();
    if (edited && !m_state->selectedNoteID()) {
        const std::optional<Note> shown = selectedNote();
        if (shown && shown->id == *edited)
            m_state->setSelectedNoteID(edited);
    }
    refreshFiltered();
}

void MainWindowView::showFiltered(const QList<Note> &filtered)
{
    m_filtered = filtered;
    const auto rows = std::exchange(m_otherRows, false) ? VellicotNotesColumn::Rows::other
                                                        : VellicotNotesColumn::Rows::same;
    if (m_notesColumn)
        m_notesColumn->setNotes(m_filtered, rows);
    refreshDetail();
}

std::optional<Note> MainWindowView::selectedNote() const
{
    return NoteFiltering::selectedNote(m_filtered, m_state->selectedNoteID());
}

void MainWindowView::refreshDetail()
{
    if (!m_detailPane)
        return;
    const std::optional<Note> note = selectedNote();
    if (m_detailFactory.showNote && !dynamic_cast<DetailPlaceholder *>(m_detailPane.data()))
        m_detailFactory.showNote(m_detailPane, note);
    else if (auto *placeholder = dynamic_cast<DetailPlaceholder *>(m_detailPane.data()))
        placeholder->showNote(note);
}

bool MainWindowView::focusNextPrevChild(bool next)
{
    // A control that hides with the focus hands it on through here too: only a Tab pressed
    // on a control that still shows moves it to the search.
    const QWidget *from = QApplication::focusWidget();
    if (!from || !from->isVisible() || !isAncestorOf(from))
        return QWidget::focusNextPrevChild(next);
    m_searchField->setFocusPolicy(Qt::StrongFocus);
    const bool moved = QWidget::focusNextPrevChild(next);
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    return moved;
}

void MainWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reloadOnAppear();
}

void MainWindowView::reloadOnAppear()
{
    auto reloading = [](QPointer<NoteStore> store) -> QCoro::Task<> {
        if (!store)
            co_return;
        try {
            auto task = store->reloadNotes();
            co_await task;
        } catch (const DatabaseError &) {
            // The list keeps what it had; the store's loadProblem, shown above the content,
            // names the file and says why.
        }
    }(QPointer<NoteStore>(m_appState.noteStore()));
    QCoro::connect(std::move(reloading), this, [] {});
}

void MainWindowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::windowBackground.color());
}
