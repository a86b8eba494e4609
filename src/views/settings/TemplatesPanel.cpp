/*
 * Lays out the templates settings in two columns. On the left is a list with a "Built-in" section
 * and, when any exist, a "Custom" section; on the right is a stacked area showing either a
 * placeholder or one reused TemplateEditorView. m_selectedTemplateID is the shared state: list
 * clicks set it, every store change rebuilds the list and reselects it, and showSelection()
 * decides from it what the right side shows. m_rebuilding mutes the list's current-item signal
 * while items are torn down and re-added. Right mouse presses on the list never change its
 * selection.
 */
#include "views/settings/TemplatesPanel.h"

#include "app/Appearance.h"
#include "storage/TemplateStore.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/TabOrder.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/settings/IgnoringFailure.h"
#include "views/settings/TemplateEditorView.h"
#include "views/settings/TemplateListRow.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Set only on template rows; section headers have no value in this role, which is how the
// selection handler skips them.
constexpr int idRole = Qt::UserRole;
// Set only on section headers; listTexts() reads it for rows that are not template rows.
constexpr int sectionTitleRole = Qt::UserRole + 1;
// Space shared between the list (up to its width) and the editor.
constexpr int listStretch = 2;
// Against listStretch's 2, the editor gets 3 of every 5 spare pixels, while the list column is
// capped at listWidth.
constexpr int editorStretch = 3;
constexpr qreal titleSize = 17;
constexpr qreal plusSize = 13;
constexpr qreal sectionTitleSize = 11;
constexpr int sectionTitleIndent = 10;
constexpr int sectionTitleTop = 8;
constexpr qreal placeholderSize = 13;
// Every new template gets this same sort order.
constexpr qint64 newTemplateSortOrder = 999;

// The panel is held by a QPointer, so if it is destroyed while the save is awaited, the selection
// step is skipped.
QCoro::Task<> saveThenSelect(TemplateStore &store, Template tmpl, QPointer<TemplatesPanel> panel)
{
    // Wrapped in ignoringFailure(), so a failed save still reaches the selection below.
    auto saving = ignoringFailure(store.saveTemplate(tmpl));
    co_await saving;
    if (panel)
        panel->setSelectedTemplateID(tmpl.id);
}

} // namespace

TemplatesPanel::TemplatesPanel(TemplateStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_newButton(new PaintedButton(QString(), this))
    , m_list(new QListWidget(this))
    , m_detail(new QStackedWidget(this))
    , m_placeholder(new QWidget(m_detail))
{
    setMinimumHeight(minimumHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *listColumn = new QWidget(this);
    auto *column = new QVBoxLayout(listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->addWidget(new KitLabel(QStringLiteral("Templates"),
                                   ViewFont::font(titleSize, ViewFont::Weight::heavy),
                                   ViewColors::primaryText, listColumn));
    header->addStretch(1);
    m_newButton->setSymbol(QStringLiteral("plus"));
    m_newButton->setSymbolPixelSize(plusSize);
    m_newButton->setContentColor(ViewColors::primaryText);
    m_newButton->setToolTip(QStringLiteral("New custom template"));
    m_newButton->setAccessibleName(QStringLiteral("New custom template"));
    connect(m_newButton, &PaintedButton::clicked, this, &TemplatesPanel::createTemplate);
    header->addWidget(m_newButton);
    column->addLayout(header);
    // Horizontal rule between the header and the list.
    column->addWidget(new DividerLine(Qt::Horizontal, listColumn));
    // The column is as wide as its list, so no strip is left beside it; in a narrow window
    // the list gives up width before the editor is cut off.
    listColumn->setMinimumWidth(listMinimumWidth);
    listColumn->setMaximumWidth(listWidth);
    // The list fills the column's remaining height.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A right press opens the row's menu; selecting the row too would drop the unsaved draft.
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);
    row->addWidget(listColumn, listStretch);
    row->addWidget(new DividerLine(Qt::Vertical, this));

    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    placeholderColumn->addStretch(1);
    placeholderColumn->addWidget(new KitLabel(QStringLiteral("Select a template to edit"),
                                              ViewFont::font(placeholderSize), ViewColors::secondaryText,
                                              m_placeholder),
                                 0, Qt::AlignCenter);
    placeholderColumn->addStretch(1);
    m_detail->addWidget(m_placeholder);
    row->addWidget(m_detail, editorStretch);

    // The style sheet bakes in colour values, so it is rebuilt whenever the appearance changes.
    applyListColors();
    connect(&Appearance::shared(), &Appearance::changed, this, &TemplatesPanel::applyListColors);
    // Ignores the item changes that clear() and the re-adding cause, and ignores header items and
    // null items.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (m_rebuilding || !item || !item->data(idRole).isValid())
            return;
        setSelectedTemplateID(item->data(idRole).toUuid());
    });
    // The list is rebuilt first; showSelection() then fetches the template again, so a deleted
    // selection falls back to the placeholder.
    connect(&store, &TemplateStore::templatesChanged, this, [this] {
        rebuildList();
        showSelection();
    });
    // Initial fill, with nothing selected yet.
    rebuildList();
    showSelection();
}

// Keeps the store's order among the built-in templates.
QList<Template> TemplatesPanel::builtInList(const QList<Template> &templates)
{
    QList<Template> result;
    std::copy_if(templates.cbegin(), templates.cend(), std::back_inserter(result),
                 [](const Template &t) { return t.isBuiltIn; });
    return result;
}

// Keeps the store's order among the user's templates.
QList<Template> TemplatesPanel::customList(const QList<Template> &templates)
{
    QList<Template> result;
    std::copy_if(templates.cbegin(), templates.cend(), std::back_inserter(result),
                 [](const Template &t) { return !t.isBuiltIn; });
    return result;
}

// The id is stored even when no row matches it. The list's current item moves under a signal
// blocker, because its change signal would otherwise call back into this method. A null id leaves
// the list's current item where it is, but showSelection() then shows the placeholder.
void TemplatesPanel::setSelectedTemplateID(const std::optional<QUuid> &id)
{
    m_selectedTemplateID = id;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (id && item->data(idRole).toUuid() == *id && m_list->currentItem() != item) {
            const QSignalBlocker blocker(m_list);
            m_list->setCurrentItem(item);
        }
    }
    showSelection();
}

// Each call makes a distinct enabled custom template with a fresh id, equal creation and update
// times in UTC, and the clean cleanup style.
void TemplatesPanel::createTemplate()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Template tmpl;
    tmpl.id = QUuid::createUuid();
    tmpl.name = QStringLiteral("New Template");
    tmpl.body = QStringLiteral("{{content}}");
    tmpl.cleanupStyle = CleanupStyle::clean;
    tmpl.isBuiltIn = false;
    tmpl.isEnabled = true;
    tmpl.sortOrder = newTemplateSortOrder;
    tmpl.createdAt = now;
    tmpl.updatedAt = now;
    // The task is not awaited here; the selection happens once the save finishes.
    saveThenSelect(m_store, tmpl, this);
}

// A template row gives its template's name and a header gives its title, e.g. "Built-in",
// "Clipboard", "Custom", "My Notes".
QStringList TemplatesPanel::listTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (auto *row = qobject_cast<TemplateListRow *>(m_list->itemWidget(item)))
            texts << row->templateValue().name;
        else
            texts << item->data(sectionTitleRole).toString();
    }
    return texts;
}

TemplateListRow *TemplatesPanel::row(const QUuid &id) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        // Header items hold a KitLabel, so the cast yields null for them and they are skipped.
        if (auto *row = qobject_cast<TemplateListRow *>(m_list->itemWidget(m_list->item(i)));
            row && row->templateValue().id == id)
            return row;
    }
    return nullptr;
}

TemplateEditorView *TemplatesPanel::editor() const
{
    // The editor outlives its first use and stays in the stack, so it is returned only while it is
    // the page on show.
    return m_detail->currentWidget() == m_editor.data() ? m_editor.data() : nullptr;
}

bool TemplatesPanel::isPlaceholderShown() const
{
    return m_detail->currentWidget() == m_placeholder;
}

void TemplatesPanel::setRunningApplications(RunningApplications *running)
{
    m_runningApplications = running;
    if (m_editor)
        m_editor->setRunningApplications(running);
}

void TemplatesPanel::setApplicationFolders(const QStringList &folders)
{
    m_applicationFolders = folders;
    if (m_editor)
        m_editor->setApplicationFolders(folders);
}

void TemplatesPanel::paintEvent(QPaintEvent *)
{
    // Inside a rounded card the background keeps to the card's corners.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::columnBackground.color());
    // At radius 0 this fills a plain square rectangle.
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}

bool TemplatesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Swallows right presses, releases and double clicks on the list's viewport so the row
            // under the pointer is not selected; the separate context-menu event still reaches the
            // row.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TemplatesPanel::applyListColors()
{
    // A style sheet decides the selection's fill over the palette, so it names the colours.
    const QColor selected = ViewColors::selectedFill.color();
    // HexArgb keeps the selection fill's alpha in the style sheet.
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item:selected { background: %1; color: %2; }")
                              .arg(selected.name(QColor::HexArgb), ViewColors::primaryText.color().name()));
}

void TemplatesPanel::rebuildList()
{
    // clear() deletes every item along with its row widget; the flag keeps the resulting
    // current-item changes from touching the selection.
    m_rebuilding = true;
    m_list->clear();
    const QList<Template> templates = m_store.templates();
    // The built-in header is added even when there are no built-in templates; the custom header
    // only when at least one custom template exists.
    addSection(QStringLiteral("Built-in"), builtInList(templates));
    const QList<Template> custom = customList(templates);
    if (!custom.isEmpty())
        addSection(QStringLiteral("Custom"), custom);
    m_rebuilding = false;
    // Re-marks the selected row in the fresh list; this also calls showSelection().
    if (m_selectedTemplateID)
        setSelectedTemplateID(m_selectedTemplateID);
}

void TemplatesPanel::addSection(const QString &title, const QList<Template> &templates)
{
    auto *header = new QListWidgetItem(m_list);
    header->setData(sectionTitleRole, title);
    // No flags, so headers can be neither selected nor made current.
    header->setFlags(Qt::NoItemFlags);
    auto *label = new KitLabel(title, ViewFont::font(sectionTitleSize, ViewFont::Weight::semibold),
                               ViewColors::secondaryText);
    label->setContentsMargins(sectionTitleIndent, sectionTitleTop, sectionTitleIndent, 2);
    // The item takes its height from the widget, so each header and row is as tall as its content.
    header->setSizeHint(label->sizeHint());
    m_list->setItemWidget(header, label);
    for (const Template &tmpl : templates) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(idRole, tmpl.id);
        auto *row = new TemplateListRow(m_store, tmpl);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

// The editor is created once, on the first selection that resolves to a stored template; later
// selections only call setTemplate() on it. An id the store no longer has shows the placeholder.
void TemplatesPanel::showSelection()
{
    const std::optional<Template> selected =
        m_selectedTemplateID ? m_store.templateByID(*m_selectedTemplateID) : std::nullopt;
    if (!selected) {
        m_detail->setCurrentWidget(m_placeholder);
        return;
    }
    if (!m_editor) {
        m_editor = new TemplateEditorView(m_store, *selected, m_detail);
        m_editor->setRunningApplications(m_runningApplications);
        // An empty folder list is not passed to a new editor.
        if (!m_applicationFolders.isEmpty())
            m_editor->setApplicationFolders(m_applicationFolders);
        m_detail->addWidget(m_editor);
        // Built once the templates have come, into the open settings panel: its controls would
        // come after the panel's last section in the Tab order.
        TabOrder::placeAfter(m_list, {m_editor});
    } else {
        m_editor->setTemplate(*selected);
    }
    m_detail->setCurrentWidget(m_editor);
}
