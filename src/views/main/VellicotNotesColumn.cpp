/*
 * The middle column of the main window: a header with the list's title, count and All/Clear
 * button, a row of date filter chips, and a stack of four pages of which refresh shows one.
 * setNotes hands in the category's notes; refresh narrows them by the active date filter into
 * m_dateFiltered, gives those to the model, drops ticks of notes no longer stored and updates
 * every label, the page and the selection bar. Ticked notes are kept as a set of IDs mirrored into
 * the model; the selection bar acts on them, deleting or combining through coroutines that check
 * the column still exists after waiting and then emit operationFinished.
 */
#include "views/main/VellicotNotesColumn.h"

#include "app/AppState.h"
#include "app/VellicotLogoMark.h"
#include "model/UserProfile.h"
#include "platform/Clock.h"
#include "services/text/NoteMerger.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/NoteRowDelegate.h"
#include "views/main/NotesListModel.h"
#include "views/main/NoteTextIndex.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using Weight = ViewFont::Weight;

namespace {

constexpr int headerHeight = 54;
constexpr int headerPadding = 18;
constexpr int selectionBarHeight = 48;
constexpr int emptyPadding = 32;
constexpr int emptyLogoSize = 48;
constexpr qreal emptyLogoOpacity = 0.65;
constexpr int squareButtonSide = 30;
// Opacity of the Combine button while fewer than two notes are ticked.
constexpr qreal disabledCombineOpacity = 0.45;
// Fill strength shared by the tinted backgrounds of the Combine and trash buttons.
constexpr qreal tintOpacity = 0.10;

// The column's surface with the line over its trailing edge.
class ColumnSurface : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ViewColors::columnBackground.color());
        // The trailing divider is the rightmost pixel column, which is why the surface's layout
        // keeps a one-pixel right margin.
        painter.fillRect(QRect(width() - 1, 0, 1, height()), ViewColors::divider.color());
    }
};

// Returns the page and, through the reference, its layout with a leading stretch; callers add
// their content and a closing stretch so the content sits in the vertical middle.
QWidget *centredPage(QVBoxLayout *&layout, int spacing)
{
    auto *page = new QWidget;
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(emptyPadding, emptyPadding, emptyPadding, emptyPadding);
    layout->setSpacing(spacing);
    layout->addStretch();
    return page;
}

// A 30 by 30 rounded button; the one size serves as both the symbol's pixel size and the text's
// point size.
PaintedButton *squareButton(const QString &symbol, qreal fontSize, Weight weight, const ColorPair &content,
                            const ColorPair &fill, qreal fillOpacity)
{
    auto *button = new PaintedButton;
    button->setSymbol(symbol);
    button->setSymbolPixelSize(fontSize);
    button->setTextFont(ViewFont::font(fontSize, weight));
    button->setContentColor(content);
    button->setFill(fill, fillOpacity);
    button->setShape(PaintedButton::Shape::roundedRect, 7);
    button->setFixedSize(squareButtonSide, squareButtonSide);
    return button;
}

} // namespace

VellicotNotesColumn::VellicotNotesColumn(AppState &appState, MainWindowState &windowState,
                                         NoteTextIndex &texts, const Clock &clock, UserProfile &profile,
                                         QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_windowState(windowState)
    , m_texts(texts)
    , m_clock(clock)
    , m_profile(profile)
{
    // The column keeps its width whatever the window's size.
    setFixedWidth(columnWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new ColumnSurface;
    outer->addWidget(surface);
    auto *layout = new QVBoxLayout(surface);
    // The trailing line belongs to the surface: content stops one pixel before it.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new DividerLine);
    layout->addWidget(buildChips());
    layout->addWidget(new DividerLine(ViewColors::divider, 0.5));

    // Pages are added in the order the Body values number them, since refresh shows the page at
    // int(body()); reordering these lines would show the wrong page.
    m_body = new QStackedWidget;
    m_body->addWidget(buildEmptyStore());
    m_body->addWidget(buildNoMatch());
    m_body->addWidget(buildListPage());
    m_body->addWidget(buildEmptyFilter());
    layout->addWidget(m_body, 1);

    // The model marks the open note itself, so every change of the window's open note is passed
    // on.
    connect(&m_windowState, &MainWindowState::selectedNoteIDChanged, this,
            [this] { m_model->setSelectedNoteID(m_windowState.selectedNoteID()); });
    connect(&m_windowState, &MainWindowState::selectedAnyCategoryChanged, this,
            &VellicotNotesColumn::refreshHeader);
    // Only the delegate draws the custom categories, so a change repaints the rows without
    // touching the model.
    connect(&m_profile, &UserProfile::customCategoriesChanged, this, [this] {
        m_delegate->setCustomCategories(m_profile.customCategories());
        m_list->viewport()->update();
    });
    // Seeds the open note before the first refresh, since the signal above fires only on later
    // changes.
    m_model->setSelectedNoteID(m_windowState.selectedNoteID());
    refresh();
}

VellicotNotesColumn::~VellicotNotesColumn()
{
    // The alert and the sheet are windows of their own; they go with the column.
    delete m_deleteAlert;
    delete m_combineSheet;
}

QWidget *VellicotNotesColumn::buildHeader()
{
    auto *header = new QWidget;
    header->setFixedHeight(headerHeight);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(headerPadding, 0, headerPadding, 0);
    // Left empty here; refreshHeader writes the title and the count.
    m_title = new KitLabel(QString(), ViewFont::font(16, Weight::heavy), ViewColors::primaryText);
    layout->addWidget(m_title);
    layout->addStretch();
    m_count = new KitLabel(QString(), ViewFont::font(12, Weight::bold), ViewColors::mutedText);
    m_count->setObjectName(QStringLiteral("notesCount"));
    layout->addWidget(m_count);
    m_selectAllButton = new PaintedButton(QStringLiteral("All"));
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAllButton->setTextFont(ViewFont::font(11, Weight::bold));
    m_selectAllButton->setContentColor(ViewColors::brandOrange);
    connect(m_selectAllButton, &PaintedButton::clicked, this, &VellicotNotesColumn::toggleSelectAll);
    layout->addWidget(m_selectAllButton);
    return header;
}

QWidget *VellicotNotesColumn::buildChips()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(7);
    // One chip per filter, labelled with its raw value; refresh finds the active chip by comparing
    // that text, so the label must stay the raw value.
    for (const NoteFilter filter : allCases<NoteFilter>()) {
        auto *chip = new PaintedButton(rawValue(filter));
        chip->setObjectName(QStringLiteral("filterChip-") + rawValue(filter));
        chip->setTextFont(ViewFont::font(11, Weight::bold));
        chip->setShape(PaintedButton::Shape::capsule);
        chip->setPadding(QMargins(10, 5, 10, 5));
        connect(chip, &PaintedButton::clicked, this, [this, filter] { setActiveFilter(filter); });
        m_chips.append(chip);
        layout->addWidget(chip);
    }
    layout->addStretch();
    return row;
}

QWidget *VellicotNotesColumn::buildEmptyStore()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = centredPage(layout, 16);
    auto *logo = new VellicotLogoMark(emptyLogoSize);
    logo->setMarkOpacity(emptyLogoOpacity);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_emptyStoreTitle = new KitLabel(QString(), ViewFont::font(15, Weight::bold), ViewColors::primaryText);
    m_emptyStoreTitle->setObjectName(QStringLiteral("emptyStoreTitle"));
    m_emptyStoreTitle->setAlignment(Qt::AlignHCenter);
    texts->addWidget(m_emptyStoreTitle);
    // Two short lines: the column is too narrow for "on your computer" on the first one.
    auto *hint = new KitLabel(QStringLiteral("Press your shortcut anywhere\nto capture a thought."),
                              ViewFont::font(12), ViewColors::secondaryText);
    hint->setObjectName(QStringLiteral("emptyStoreHint"));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setLineSpacing(3);
    // Capped at two lines to keep the centred block short.
    hint->setMaximumLines(2);
    texts->addWidget(hint);
    layout->addLayout(texts);
    auto *tryIt = new PaintedButton(QStringLiteral("Try it now"));
    tryIt->setObjectName(QStringLiteral("tryItNowButton"));
    tryIt->setSymbol(QStringLiteral("mic.fill"));
    tryIt->setTextFont(ViewFont::font(13, Weight::bold));
    tryIt->setContentColor(ViewColors::white);
    tryIt->setFill(ViewColors::brandOrange);
    tryIt->setShape(PaintedButton::Shape::capsule);
    tryIt->setPadding(QMargins(18, 0, 18, 0));
    tryIt->setContentHeight(36);
    connect(tryIt, &PaintedButton::clicked, this, [this] {
        // The recording call is a coroutine task; QCoro::connect lets it run on with an empty
        // continuation tied to the column, and its result is not used.
        auto starting = m_appState.startRecording(false);
        QCoro::connect(std::move(starting), this, [] {});
    });
    layout->addWidget(tryIt, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget *VellicotNotesColumn::buildNoMatch()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = centredPage(layout, 10);
    layout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 28, ViewColors::mutedText), 0,
                      Qt::AlignHCenter);
    m_noMatchText = new KitLabel(QString(), ViewFont::font(13, Weight::semibold), ViewColors::mutedText);
    m_noMatchText->setObjectName(QStringLiteral("noMatchText"));
    m_noMatchText->setAlignment(Qt::AlignHCenter);
    // Wraps because the quoted search text can be longer than the column is wide.
    m_noMatchText->setWordWrap(true);
    layout->addWidget(m_noMatchText);
    layout->addStretch();
    return page;
}

QWidget *VellicotNotesColumn::buildEmptyFilter()
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = centredPage(layout, 10);
    layout->addWidget(
        new SymbolView(QStringLiteral("line.3.horizontal.decrease.circle"), 28, ViewColors::mutedText), 0,
        Qt::AlignHCenter);
    m_emptyFilterText = new KitLabel(QString(), ViewFont::font(13, Weight::semibold), ViewColors::mutedText);
    m_emptyFilterText->setObjectName(QStringLiteral("emptyFilterText"));
    m_emptyFilterText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_emptyFilterText);
    auto *showAll = new PaintedButton(QStringLiteral("Show all"));
    showAll->setObjectName(QStringLiteral("showAllButton"));
    showAll->setTextFont(ViewFont::font(12, Weight::bold));
    showAll->setContentColor(ViewColors::brandOrange);
    connect(showAll, &PaintedButton::clicked, this, [this] { setActiveFilter(NoteFilter::all); });
    layout->addWidget(showAll, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget *VellicotNotesColumn::buildListPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_model = new NotesListModel(this);
    // The delegate reads rows from the model and note texts from the index it is given.
    m_delegate = new NoteRowDelegate(*m_model, m_texts, this);
    m_delegate->setCustomCategories(m_profile.customCategories());
    m_list = new NotesListView;
    m_list->setObjectName(QStringLiteral("notesList"));
    m_list->setMinimumRowHeight(NoteRowDelegate::minimumRowHeight());
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off: the open note and the ticks are drawn from the model's IDs
    // instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    // Both the view and its viewport leave their backgrounds unpainted so the column surface shows
    // through.
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_delegate, &NoteRowDelegate::checkboxClicked, this, &VellicotNotesColumn::toggleSelection);
    // Clicking a row only changes the window's open note; the model hears back through
    // selectedNoteIDChanged.
    connect(m_delegate, &NoteRowDelegate::rowClicked, this,
            [this](const QUuid &id) { m_windowState.setSelectedNoteID(id); });
    connect(m_list, &NotesListView::rowChosen, this, [this](const QModelIndex &index) {
        // Maps the chosen index to its note's ID in the model's current rows.
        m_windowState.setSelectedNoteID(m_model->noteAt(index.row()).id);
    });
    layout->addWidget(m_list, 1);

    m_selectionBar = new QWidget;
    auto *barLayout = new QVBoxLayout(m_selectionBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(new DividerLine);
    auto *bar = new QWidget;
    bar->setFixedHeight(selectionBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    m_selectedCount = new KitLabel(QString(), ViewFont::font(12, Weight::bold), ViewColors::secondaryText);
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    row->addWidget(m_selectedCount);
    row->addStretch();

    m_combineButton = new PaintedButton(QStringLiteral("Combine"));
    m_combineButton->setObjectName(QStringLiteral("combineButton"));
    m_combineButton->setSymbol(QStringLiteral("rectangle.stack.badge.plus"));
    m_combineButton->setSymbolPixelSize(12);
    m_combineButton->setTextFont(ViewFont::font(12, Weight::bold));
    m_combineButton->setContentColor(ViewColors::brandTeal);
    m_combineButton->setFill(ViewColors::brandTeal, tintOpacity);
    m_combineButton->setShape(PaintedButton::Shape::roundedRect, 7);
    m_combineButton->setPadding(QMargins(10, 0, 10, 0));
    m_combineButton->setFixedSize(118, squareButtonSide);
    m_combineButton->setDisabledOpacity(disabledCombineOpacity);
    connect(m_combineButton, &PaintedButton::clicked, this, &VellicotNotesColumn::beginCombine);
    row->addWidget(m_combineButton);

    auto *more = squareButton(QStringLiteral("ellipsis.circle"), 13, Weight::semibold,
                              ViewColors::secondaryText, ViewColors::chipFill, 1.0);
    more->setObjectName(QStringLiteral("moreActionsButton"));
    more->setToolTip(QStringLiteral("More actions"));
    // The menu is owned by the button and pops up under its lower left corner.
    auto *menu = new QMenu(more);
    // Both entries only close the menu: there is nothing to move or export to yet.
    menu->addAction(QStringLiteral("Move"));
    menu->addAction(QStringLiteral("Export"));
    connect(more, &PaintedButton::clicked, this,
            [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    row->addWidget(more);

    auto *trash = squareButton(QStringLiteral("trash"), 12, Weight::bold, ViewColors::brandRed,
                               ViewColors::brandRed, tintOpacity);
    trash->setObjectName(QStringLiteral("deleteSelectionButton"));
    trash->setToolTip(QStringLiteral("Delete selected notes"));
    connect(trash, &PaintedButton::clicked, this, &VellicotNotesColumn::confirmDeleteSelection);
    row->addWidget(trash);
    barLayout->addWidget(bar);
    layout->addWidget(m_selectionBar);
    return page;
}

void VellicotNotesColumn::setNotes(const QList<Note> &notes, Rows rows)
{
    // A new category closes the open note before the window hears of either change, but the
    // window's rows come first: the list learns the open note before it places them, or it
    // would show the place of the note that was open.
    m_model->setSelectedNoteID(m_windowState.selectedNoteID());
    // The view is told before refresh, which is where it receives the new rows.
    if (rows == Rows::other)
        m_list->showOpenNoteOfNextList();
    m_notes = notes;
    refresh();
}

QList<Note> VellicotNotesColumn::dateFilteredNotes() const
{
    // A copy of the notes that passed the date filter at the last refresh.
    return m_dateFiltered;
}

QList<Note> VellicotNotesColumn::selectedNotes() const
{
    // Every ticked note, also those the category, the search or the date filter hides: the
    // sheet shows exactly what the combination takes.
    QList<Note> result;
    // Walks the whole store rather than m_notes, then orders the ticked notes by creation time.
    for (const Note &note : m_appState.noteStore()->notes()) {
        if (m_multiSelectedIDs.contains(note.id))
            result.append(note);
    }
    sortNotesByCreatedAt(result);
    return result;
}

QString VellicotNotesColumn::defaultCombinedTitle() const
{
    // Takes the first title that is not blank after trimming, in creation order: a missing title,
    // "  " and " Plan " give "Plan"; no usable title gives an empty string.
    for (const Note &note : selectedNotes()) {
        if (!note.title)
            continue;
        const QString trimmed = note.title->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

void VellicotNotesColumn::setActiveFilter(NoteFilter filter)
{
    // Only a real change of filter asks the view to place the open note of the list that follows.
    if (filter != m_activeFilter)
        m_list->showOpenNoteOfNextList();
    m_activeFilter = filter;
    refresh();
}

void VellicotNotesColumn::toggleSelectAll()
{
    // When the ticked count differs from the shown count, every shown note is ticked and any other
    // tick is replaced; when they are equal, all ticks go.
    if (m_multiSelectedIDs.size() != m_dateFiltered.size()) {
        QSet<QUuid> all;
        all.reserve(m_dateFiltered.size());
        for (const Note &note : std::as_const(m_dateFiltered))
            all.insert(note.id);
        setMultiSelectedIDs(all);
    } else {
        setMultiSelectedIDs({});
    }
}

void VellicotNotesColumn::toggleSelection(const QUuid &id)
{
    QSet<QUuid> ids = m_multiSelectedIDs;
    // remove reports false for an ID not in the set, which is then added, so one call flips the
    // tick.
    if (!ids.remove(id))
        ids.insert(id);
    setMultiSelectedIDs(ids);
}

void VellicotNotesColumn::setMultiSelectedIDs(const QSet<QUuid> &ids)
{
    // An equal set returns early, so no relabelling, repaint or signal happens.
    if (ids == m_multiSelectedIDs)
        return;
    m_multiSelectedIDs = ids;
    m_model->setMultiSelectedIDs(ids);
    refreshHeader();
    refreshSelectionBar();
    m_selectionBar->setVisible(!ids.isEmpty());
    Q_EMIT multiSelectionChanged();
}

// A ticked note stays ticked while the category, the search or the date filter hides it;
// only a note that is no longer stored (deleted elsewhere) leaves the selection, so the
// counts never include a note that cannot be acted on.
void VellicotNotesColumn::dropVanishedSelection()
{
    if (m_multiSelectedIDs.isEmpty())
        return;
    QSet<QUuid> stored;
    for (const Note &note : m_appState.noteStore()->notes()) {
        if (m_multiSelectedIDs.contains(note.id))
            stored.insert(note.id);
        // Stops once every ticked ID has been found: nothing vanished, so the selection stays as
        // it is.
        if (stored.size() == m_multiSelectedIDs.size())
            return;
    }
    // Some ticks were not found in the store; only the ones found remain.
    setMultiSelectedIDs(stored);
}

VellicotNotesColumn::Body VellicotNotesColumn::body() const
{
    const bool searching = !m_windowState.searchText().trimmed().isEmpty();
    // With no notes at all the search text decides: a search that left nothing shows the no-match
    // page, otherwise the empty-store page.
    if (m_notes.isEmpty())
        return searching ? Body::noMatch : Body::emptyStore;
    if (!m_dateFiltered.isEmpty())
        return Body::list;
    // Notes exist but the date filter kept none of them.
    return Body::emptyFilter;
}

void VellicotNotesColumn::refresh()
{
    // The current time and the edited note go to the filter; its result drives the model, the
    // counts and the page.
    m_dateFiltered = NoteDateFilter::apply(m_notes, m_activeFilter, m_clock.now(), m_appState.editedNote());
    m_model->setNotes(m_dateFiltered);
    // Runs after the model has its rows, so the header and bar refreshed below count no vanished
    // note.
    dropVanishedSelection();

    for (PaintedButton *chip : std::as_const(m_chips)) {
        // The active chip is the one whose text equals the filter's raw value.
        const bool active = chip->text() == rawValue(m_activeFilter);
        chip->setContentColor(active ? ViewColors::white : ViewColors::secondaryText);
        chip->setFill(active ? ViewColors::brandOrange : ViewColors::chipFill);
    }
    const std::optional<AnyCategory> category = m_windowState.selectedAnyCategory();
    // A category named "Ideas" gives "No ideas yet"; no category gives "No notes yet".
    m_emptyStoreTitle->setText(category ? QStringLiteral("No ") + category->displayName().toLower() +
                                       QStringLiteral(" yet")
                                        : QStringLiteral("No notes yet"));
    // The search text appears as typed, untrimmed.
    m_noMatchText->setText(QStringLiteral("No notes match \"%1\"").arg(m_windowState.searchText()));
    m_emptyFilterText->setText(QStringLiteral("No notes for \"%1\"").arg(rawValue(m_activeFilter)));
    m_body->setCurrentIndex(int(body()));
    // Set here as well because setMultiSelectedIDs changes it only when the set changes.
    m_selectionBar->setVisible(!m_multiSelectedIDs.isEmpty());
    refreshHeader();
    refreshSelectionBar();
}

void VellicotNotesColumn::refreshHeader()
{
    const std::optional<AnyCategory> category = m_windowState.selectedAnyCategory();
    m_title->setText(category ? category->displayName() : QStringLiteral("All Notes"));
    m_count->setText(QString::number(m_dateFiltered.size()));
    m_selectAllButton->setVisible(!m_dateFiltered.isEmpty());
    // "Clear" when the ticked count equals the shown count; with nothing shown the button is
    // hidden anyway.
    m_selectAllButton->setText(m_multiSelectedIDs.size() == m_dateFiltered.size() ? QStringLiteral("Clear")
                                                                                  : QStringLiteral("All"));
    // The label's width changes between "All" and "Clear", so the layout is asked to measure
    // again.
    m_selectAllButton->updateGeometry();
}

void VellicotNotesColumn::refreshSelectionBar()
{
    m_selectedCount->setText(QStringLiteral("%1 selected").arg(m_multiSelectedIDs.size()));
    // Combining takes at least two notes.
    m_combineButton->setEnabled(m_multiSelectedIDs.size() >= 2);
}

void VellicotNotesColumn::confirmDeleteSelection()
{
    const qsizetype count = m_multiSelectedIDs.size();
    if (count == 0)
        return;
    // An earlier alert is deleted before the new one takes its place.
    delete m_deleteAlert;
    m_deleteAlert = new QMessageBox(this);
    // Window-modal and opened without blocking; the answer comes back through buttonClicked.
    m_deleteAlert->setWindowModality(Qt::WindowModal);
    m_deleteAlert->setIcon(QMessageBox::Warning);
    // One note gives "Delete 1 note?", three give "Delete 3 notes?".
    m_deleteAlert->setText(
        QStringLiteral("Delete %1 note%2?").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
    m_deleteAlert->setInformativeText(
        QStringLiteral("This removes the selected notes and their screenshots."));
    QPushButton *deleteButton =
        m_deleteAlert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    deleteButton->setObjectName(QStringLiteral("confirmDeleteButton"));
    m_deleteAlert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    connect(m_deleteAlert, &QMessageBox::buttonClicked, this, [this, deleteButton](QAbstractButton *clicked) {
        // The alert removes itself after either button, Delete or Cancel.
        m_deleteAlert->deleteLater();
        if (clicked != deleteButton)
            return;
        auto deleting = deleteSelectedNotes();
        QCoro::connect(std::move(deleting), this, [] {});
    });
    m_deleteAlert->open();
}

QCoro::Task<> VellicotNotesColumn::deleteSelectedNotes()
{
    // The column can be destroyed while the awaits below are pending; this pointer is then null
    // and ends the work before it touches members.
    QPointer<VellicotNotesColumn> self(this);
    // A copy: the loop deletes the IDs ticked when it began even if the ticks change meanwhile.
    const QSet<QUuid> ids = m_multiSelectedIDs;
    NoteStore *store = m_appState.noteStore();
    // Notes are deleted one after another, each awaited before the next.
    for (const QUuid &id : ids) {
        try {
            auto deleting = store->deleteNote(id, true);
            co_await deleting;
        } catch (const DatabaseError &) {
            // A note that could not be deleted stays and shows again after the reload.
        }
    }
    try {
        auto reloading = store->reloadNotes();
        // The store is reloaded whether or not a deletion failed; a failed reload is ignored too.
        co_await reloading;
    } catch (const DatabaseError &) {
    }
    if (!self)
        co_return;
    const std::optional<QUuid> open = m_windowState.selectedNoteID();
    // If the open note was among those deleted, the first remaining note opens, or none when the
    // store is empty.
    if (open && ids.contains(*open)) {
        const QList<Note> remaining = store->notes();
        m_windowState.setSelectedNoteID(remaining.isEmpty() ? std::nullopt
                                                            : std::optional<QUuid>(remaining.first().id));
    }
    // All ticks are cleared, including those of notes that failed to delete.
    setMultiSelectedIDs({});
    Q_EMIT operationFinished();
}

void VellicotNotesColumn::beginCombine()
{
    if (m_multiSelectedIDs.size() < 2)
        return;
    // Each opening starts from the suggested title; edits on the sheet update m_combineTitle.
    m_combineTitle = defaultCombinedTitle();
    delete m_combineSheet;
    // The sheet is parented to the window and shows the ticked notes as they are at this moment.
    m_combineSheet = new CombineNotesConfirmationSheet(selectedNotes(), m_combineTitle, window());
    m_combineSheet->setWindowModality(Qt::WindowModal);
    // If a combination is still running, the new sheet opens in its busy state.
    m_combineSheet->setCombining(m_isCombining);
    connect(m_combineSheet, &CombineNotesConfirmationSheet::titleEdited, this,
            [this](const QString &title) { m_combineTitle = title; });
    connect(m_combineSheet, &CombineNotesConfirmationSheet::cancelRequested, this,
            &VellicotNotesColumn::closeCombineSheet);
    connect(m_combineSheet, &CombineNotesConfirmationSheet::confirmRequested, this, [this] {
        auto combining = combineSelectedNotes();
        QCoro::connect(std::move(combining), this, [] {});
    });
    m_combineSheet->open();
}

void VellicotNotesColumn::closeCombineSheet()
{
    if (m_combineSheet) {
        // Hidden at once and deleted once control returns to the event loop.
        m_combineSheet->hide();
        m_combineSheet->deleteLater();
    }
}

QCoro::Task<> VellicotNotesColumn::combineSelectedNotes()
{
    // A confirm that arrives while a combination runs is ignored.
    if (m_isCombining)
        co_return;
    QPointer<VellicotNotesColumn> self(this);
    const QSet<QUuid> ids = m_multiSelectedIDs;
    const QString title = m_combineTitle;
    // Set before the await, so confirms arriving meanwhile hit the guard above.
    m_isCombining = true;
    if (m_combineSheet) {
        // Clears a failure left from the previous attempt.
        m_combineSheet->setFailure(QString());
        m_combineSheet->setCombining(true);
    }
    auto combining = m_appState.combineNotes(ids, title);
    const AppState::CombineOutcome outcome = co_await combining;
    if (!self)
        co_return;
    // On success the combined note opens, the ticks clear and the sheet closes.
    if (outcome.note) {
        m_windowState.setSelectedNoteID(outcome.note->id);
        setMultiSelectedIDs({});
        closeCombineSheet();
    }
    m_isCombining = false;
    if (m_combineSheet) {
        // Said where the user asked for it: the sheet stays open to try again or cancel.
        m_combineSheet->setFailure(outcome.failure.value_or(QString()));
        m_combineSheet->setCombining(false);
    }
    // Emitted after success and failure alike.
    Q_EMIT operationFinished();
}
