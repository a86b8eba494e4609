/*
 * Shows one template in a scrollable form and edits a private copy of it. Every control writes
 * into m_draft and then calls refresh. refresh re-derives the dependent controls, enables Save
 * only while the draft differs from the stored template, and emits draftChanged. Chip names come
 * from a background scan run through QtConcurrent, whose watcher rebuilds the chips when it
 * finishes, or from the picker sheet once it has loaded its entries. setTemplate swaps the stored
 * template, and a different id throws the draft away through resetDraft.
 */
#include "views/settings/TemplateEditorView.h"

#include "app/Appearance.h"
#include "model/LinuxApplicationIds.h"
#include "storage/TemplateStore.h"
#include "views/common/DividerLine.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/settings/AppChip.h"
#include "views/settings/AppPickerSheet.h"
#include "views/settings/ChipGrid.h"
#include "views/settings/IgnoringFailure.h"
#include "views/settings/SettingsControls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QtConcurrent>
#include <QVBoxLayout>

namespace {

constexpr int columnSpacing = 20;
constexpr int columnPadding = 20;
constexpr int sectionSpacing = 8;
constexpr int windowSectionSpacing = 6;
constexpr qreal nameSize = 16;
constexpr qreal headingSize = 13;
constexpr qreal captionSize = 11;
constexpr qreal addAppsSize = 12;
constexpr qreal bodySize = 12;
constexpr int bodyMinimumHeight = 120;
constexpr int chipMinimumWidth = 90;
constexpr int chipMaximumWidth = 180;
constexpr int chipSpacing = 6;
constexpr int toolbarPadding = 10;
const ColorPair slotColor = ColorPair::fixed(QStringLiteral("2f7f74"));

// Ties a cleanup style to its picker label and its description.
struct FormatText
{
    CleanupStyle style;
    const char *segment;
    const char *description;
};

// Array order is the picker's segment order. A style missing from the array gets no segment and an
// empty description.
constexpr FormatText formatTexts[] = {
    {CleanupStyle::clean, "Clean prose", "Dictation cleaned up as flowing prose."},
    {CleanupStyle::bullets, "Bullet points", "Reformatted as a bullet-point list."},
    {CleanupStyle::tasks, "Task list", "Reformatted as a checkbox task list."},
    {CleanupStyle::email, "Email", "Wrapped with a greeting (Hi,) and sign-off (Best, [your name])."},
};

// Headings wrap, so long headings break onto new lines instead of widening a narrow window.
KitLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new KitLabel(text, ViewFont::font(headingSize, ViewFont::Weight::semibold),
                               ViewColors::primaryText, parent);
    label->setWordWrap(true);
    return label;
}

KitLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new KitLabel(text, ViewFont::font(captionSize), ViewColors::secondaryText, parent);
    label->setWordWrap(true);
    return label;
}

// Zero margins, so the sections line up with the padding of the content column.
QVBoxLayout *sectionColumn(QWidget *owner, int spacing)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// The draft starts as a copy of the template. m_windowContains is empty when the template has no
// window pattern.
TemplateEditorView::TemplateEditorView(TemplateStore &store, const Template &tmpl, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_template(tmpl)
    , m_draft(tmpl)
    , m_windowContains(tmpl.triggerWindowTitlePattern.value_or(QString()))
    , m_applicationFolders(InstalledApplications::defaultFolders())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(toolbarPadding, toolbarPadding, toolbarPadding, 0);
    toolbar->addStretch(1);
    // Save starts enabled. The first refresh, at the end of the constructor, disables it because
    // the draft still equals the template.
    m_saveButton = new PaintedButton(QStringLiteral("Save"), this);
    m_saveButton->setTextFont(ViewFont::font(headingSize, ViewFont::Weight::semibold));
    m_saveButton->setContentColor(ViewColors::white);
    m_saveButton->setFill(ViewColors::brandOrange);
    m_saveButton->setShape(PaintedButton::Shape::roundedRect, 6);
    m_saveButton->setPadding(QMargins(12, 0, 12, 0));
    m_saveButton->setContentHeight(26);
    m_saveButton->setDisabledOpacity(0.4);
    connect(m_saveButton, &PaintedButton::clicked, this, &TemplateEditorView::save);
    toolbar->addWidget(m_saveButton);
    column->addLayout(toolbar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Its controls shrink, wrap or elide down to the narrowest window, so nothing here ever
    // needs to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // makeContent must run before applyFieldColors and refresh, because both use the widget
    // pointers it fills.
    scroll->setWidget(makeContent());
    // With auto-fill off, neither the viewport nor the content paints a background, so the view's
    // own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    FocusFollowingScroll::install(scroll);
    column->addWidget(scroll, 1);

    // Connected before the first scan starts. Each finished scan replaces the names and rebuilds
    // the chips, even when the ids did not change.
    connect(&m_namesScan, &QFutureWatcher<QList<InstalledApplications::Entry>>::finished, this, [this] {
        m_applicationNames = m_namesScan.result();
        refreshChips();
    });
    loadApplicationNames();
    applyFieldColors();
    connect(&Appearance::shared(), &Appearance::changed, this, &TemplateEditorView::applyFieldColors);
    // First pass over the derived controls: format description, chips, window section, slot line
    // and Save.
    refresh();
}

void TemplateEditorView::applyFieldColors()
{
    // Only the line edit and the body editor take the appearance palette here. The constructor
    // calls this once and again on every scheme change.
    const QPalette colors = Appearance::shared().palette();
    m_windowField->setPalette(colors);
    m_bodyEditor->setPalette(colors);
}

QString TemplateEditorView::styleDescription(CleanupStyle style)
{
    for (const FormatText &text : formatTexts) {
        if (text.style == style)
            return QString::fromUtf8(text.description);
    }
    return {};
}

QWidget *TemplateEditorView::makeContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    column->setSpacing(columnSpacing);

    m_nameField = SettingsControls::makePlainField(QStringLiteral("Template name"),
                                                   ViewFont::font(nameSize, ViewFont::Weight::bold),
                                                   ViewColors::primaryText, content);
    m_nameField->setText(m_draft.name);
    // textEdited fires only on user edits, so setting the name from code never writes it back into
    // the draft.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.name = text;
        refresh();
    });
    column->addWidget(m_nameField);
    column->addWidget(new DividerLine(Qt::Horizontal, content));
    column->addWidget(makeOutputFormat(content));
    column->addWidget(new DividerLine(Qt::Horizontal, content));
    column->addWidget(makeTriggerApps(content));
    column->addWidget(makeWindowPattern(content));
    column->addWidget(new DividerLine(Qt::Horizontal, content));
    column->addWidget(makeAdvanced(content));
    column->addWidget(new DividerLine(Qt::Horizontal, content));
    column->addWidget(makeActiveRow(content));
    column->addStretch(1);
    return content;
}

QWidget *TemplateEditorView::makeOutputFormat(QWidget *parent)
{
    auto *section = new QWidget(parent);
    QVBoxLayout *column = sectionColumn(section, sectionSpacing);
    column->addWidget(heading(QStringLiteral("Output format"), section));
    m_formatPicker = SettingsControls::makeSegmentedPicker(-1, section);
    m_formatPicker->setAccessibleName(QStringLiteral("Format"));
    for (const FormatText &text : formatTexts)
        m_formatPicker->addSegment(QString::fromUtf8(text.segment), rawValue(text.style));
    connect(m_formatPicker, &SegmentedPicker::valueChosen, this, [this](const QVariant &value) {
        // A value that names no style is ignored, leaving the draft unchanged.
        if (const auto style = fromRawValue<CleanupStyle>(value.toString())) {
            m_draft.cleanupStyle = *style;
            refresh();
        }
    });
    column->addWidget(m_formatPicker);
    m_formatDescription = caption(QString(), section);
    column->addWidget(m_formatDescription);
    return section;
}

QWidget *TemplateEditorView::makeTriggerApps(QWidget *parent)
{
    auto *section = new QWidget(parent);
    QVBoxLayout *column = sectionColumn(section, sectionSpacing);
    column->addWidget(heading(QStringLiteral("Auto-activate for apps"), section));
    column->addWidget(caption(
        QStringLiteral("Vellicot will use this template automatically when you're in these apps."), section));
    // Starts empty; refreshChips fills it.
    m_chips = new ChipGrid(chipMinimumWidth, chipMaximumWidth, chipSpacing, section);
    column->addWidget(m_chips);
    m_addApps = new PaintedButton(QString(), section);
    m_addApps->setSymbol(QStringLiteral("plus.circle"));
    m_addApps->setSymbolPixelSize(addAppsSize);
    m_addApps->setTextFont(ViewFont::font(addAppsSize));
    m_addApps->setContentColor(ViewColors::brandOrange);
    connect(m_addApps, &PaintedButton::clicked, this, &TemplateEditorView::openAppPicker);
    column->addWidget(m_addApps, 0, Qt::AlignLeft);
    return section;
}

QWidget *TemplateEditorView::makeWindowPattern(QWidget *parent)
{
    m_windowSection = new QWidget(parent);
    QVBoxLayout *column = sectionColumn(m_windowSection, windowSectionSpacing);
    column->addWidget(heading(QStringLiteral("Only when window title contains (optional)"), m_windowSection));
    column->addWidget(caption(QStringLiteral("Leave blank to activate for all windows in the selected apps."),
                              m_windowSection));
    m_windowField = new QLineEdit(m_windowContains, m_windowSection);
    m_windowField->setPlaceholderText(QStringLiteral("e.g. standup or compose"));
    // textChanged also fires for text set from code. resetDraft relies on this to route a new
    // template's pattern through setWindowPattern.
    connect(m_windowField, &QLineEdit::textChanged, this, &TemplateEditorView::setWindowPattern);
    column->addWidget(m_windowField);
    return m_windowSection;
}

QWidget *TemplateEditorView::makeAdvanced(QWidget *parent)
{
    auto *section = new QWidget(parent);
    QVBoxLayout *column = sectionColumn(section, 0);
    m_advancedToggle = new PaintedButton(QStringLiteral("Advanced — edit template body"), section);
    m_advancedToggle->setTextFont(ViewFont::font(headingSize, ViewFont::Weight::semibold));
    m_advancedToggle->setContentColor(ViewColors::primaryText);
    m_advancedToggle->setSymbolPixelSize(captionSize);
    m_advancedToggle->setElidesText(true);
    // Flips only what is shown; the draft is not touched.
    connect(m_advancedToggle, &PaintedButton::clicked, this, [this] { setAdvancedShown(!m_showAdvanced); });
    column->addWidget(m_advancedToggle, 0, Qt::AlignLeft);

    m_advancedContent = new QWidget(section);
    QVBoxLayout *content = sectionColumn(m_advancedContent, sectionSpacing);
    content->setContentsMargins(0, sectionSpacing, 0, 0);
    content->addWidget(
        caption(QStringLiteral("Use {{content}} for the full transcription, or named slots like "
                               "{{title}} and {{summary}} that Vellicot will fill in from what you "
                               "dictate."),
                m_advancedContent));
    m_bodyEditor = new QPlainTextEdit(m_advancedContent);
    m_bodyEditor->setFont(ViewFont::monospaced(bodySize));
    m_bodyEditor->setMinimumHeight(bodyMinimumHeight);
    // The body is set before the connect below. Otherwise the textChanged it emits would call
    // refresh while m_slotLine and later controls are still null.
    m_bodyEditor->setPlainText(m_draft.body);
    connect(m_bodyEditor, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.body = m_bodyEditor->toPlainText();
        refresh();
    });
    content->addWidget(m_bodyEditor);
    m_slotLine = new KitLabel(QString(), ViewFont::font(captionSize), slotColor, m_advancedContent);
    // Plain text, so slot names taken from the body are never read as rich text.
    m_slotLine->setTextFormat(Qt::PlainText);
    content->addWidget(m_slotLine);
    column->addWidget(m_advancedContent);
    // The body editor starts collapsed; resetDraft collapses it again for each new template.
    setAdvancedShown(false);
    return section;
}

QWidget *TemplateEditorView::makeActiveRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new KitLabel(QStringLiteral("Active"), ViewFont::font(headingSize), ViewColors::primaryText, row));
    layout->addStretch(1);
    m_activeToggle = SettingsControls::makeToggle(row);
    m_activeToggle->setAccessibleName(QStringLiteral("Active"));
    // Set before connecting, for the same reason as the body: refresh must not run during
    // construction.
    m_activeToggle->setChecked(m_draft.isEnabled);
    connect(m_activeToggle, &QAbstractButton::toggled, this, [this](bool on) {
        m_draft.isEnabled = on;
        refresh();
    });
    layout->addWidget(m_activeToggle);
    return row;
}

void TemplateEditorView::setTemplate(const Template &tmpl)
{
    // Same id: the draft and its unsaved edits stay, and refresh compares them against the new
    // stored value. For example, after a successful save the holder passes back the saved
    // template, the draft now equals it, and Save disables.
    const bool otherTemplate = tmpl.id != m_template.id;
    m_template = tmpl;
    if (otherTemplate)
        resetDraft();
    else
        refresh();
}

void TemplateEditorView::resetDraft()
{
    m_draft = m_template;
    setAdvancedShown(false);
    {
        const QSignalBlocker nameBlocker(m_nameField);
        m_nameField->setText(m_draft.name);
        const QSignalBlocker bodyBlocker(m_bodyEditor);
        m_bodyEditor->setPlainText(m_draft.body);
        const QSignalBlocker activeBlocker(m_activeToggle);
        m_activeToggle->setChecked(m_draft.isEnabled);
    }
    // Written through setWindowPattern, which puts the new template's pattern (none for an
    // empty text) back into the fresh draft.
    m_windowContains = m_template.triggerWindowTitlePattern.value_or(QString());
    if (m_windowField->text() != m_windowContains)
        m_windowField->setText(m_windowContains);
    else
        setWindowPattern(m_windowContains);
    refresh();
}

bool TemplateEditorView::isSaveEnabled() const
{
    // Relies on Template's operator==; any differing field, such as one extra bundle id, enables
    // Save.
    return !(m_draft == m_template);
}

void TemplateEditorView::save()
{
    // The draft stays as it is; a failed save leaves "Save" enabled for another try.
    ignoringFailure(m_store.saveTemplate(m_draft));
}

void TemplateEditorView::setApplicationFolders(const QStringList &folders)
{
    // Both setters rescan, because the folders and the running applications both feed the chip
    // names.
    m_applicationFolders = folders;
    loadApplicationNames();
}

void TemplateEditorView::setRunningApplications(RunningApplications *running)
{
    m_runningApplications = running;
    loadApplicationNames();
}

void TemplateEditorView::setWindowPattern(const QString &text)
{
    // An empty text clears the optional, so a blank field and a template without a pattern compare
    // equal.
    m_windowContains = text;
    if (text.isEmpty())
        m_draft.triggerWindowTitlePattern.reset();
    else
        m_draft.triggerWindowTitlePattern = text;
    refresh();
}

void TemplateEditorView::removeTriggerApp(const QString &bundleID)
{
    // Removes every alias of the application, not only the clicked id. Otherwise a chip would come
    // back under a remaining alias.
    for (const QString &id : InstalledApplications::sameApplication(m_applicationNames, bundleID))
        m_draft.triggerBundleIDs.removeAll(id);
    refreshChips();
    refresh();
}

AppPickerSheet *TemplateEditorView::openAppPicker()
{
    // One sheet at a time. With WA_DeleteOnClose, the QPointer turns null once the sheet closes,
    // and the next call opens a fresh one.
    if (m_picker)
        return m_picker;
    // The sheet starts from the draft's current ids and the same folders as the background scan.
    m_picker = new AppPickerSheet(m_draft.triggerBundleIDs, m_applicationFolders, this);
    m_picker->setRunningApplications(m_runningApplications);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &AppPickerSheet::selectionChanged, this, [this](const QStringList &selection) {
        m_draft.triggerBundleIDs = selection;
        refreshChips();
        refresh();
    });
    // The sheet has just read the entries; the chips use its names too.
    connect(m_picker, &AppPickerSheet::appsLoaded, this, [this] {
        m_applicationNames = m_picker->apps();
        refreshChips();
    });
    m_picker->open();
    return m_picker;
}

QString TemplateEditorView::formatDescription() const
{
    return m_formatDescription->text();
}

QString TemplateEditorView::slotLineText() const
{
    return m_slotLine->text();
}

bool TemplateEditorView::isSlotLineShown() const
{
    // isHidden reflects only this label's own state, so the answer holds even while the advanced
    // section is collapsed.
    return !m_slotLine->isHidden();
}

void TemplateEditorView::setAdvancedShown(bool shown)
{
    m_showAdvanced = shown;
    m_advancedContent->setVisible(shown);
    m_advancedToggle->setSymbol(shown ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
}

void TemplateEditorView::loadApplicationNames()
{
    // setFuture drops the previous future, so only the newest scan's result reaches the finished
    // handler.
    m_namesScan.setFuture(QtConcurrent::run(InstalledApplications::scanWithRunning, m_applicationFolders,
                                            m_runningApplications));
}

void TemplateEditorView::refreshChips()
{
    // Recorded so refresh can skip rebuilding the chips while the ids stay the same.
    m_chipsShownFor = m_draft.triggerBundleIDs;
    QList<QWidget *> chips;
    QStringList shown;
    for (const QString &id : std::as_const(m_draft.triggerBundleIDs)) {
        // A built-in template lists one application under each id it goes by.
        if (shown.contains(id))
            continue;
        const QStringList ids = InstalledApplications::sameApplication(m_applicationNames, id);
        shown += ids;
        // The installed entry found for any id the template names, else the known name.
        QString name;
        // The name comes from the first alias that the draft lists and the installed entries know.
        // Failing that, the known id table is tried, then a name derived from the id.
        for (const QString &alias : ids) {
            if (m_draft.triggerBundleIDs.contains(alias) && name.isEmpty())
                name = InstalledApplications::listedName(m_applicationNames, alias);
        }
        if (name.isEmpty())
            name = LinuxApplicationIds::applicationName(id);
        if (name.isEmpty())
            name = InstalledApplications::fallbackName(id);
        auto *chip = new AppChip(id, name);
        // Queued, so the rebuild that a removal triggers runs after the chip's signal has
        // returned, not inside it.
        connect(chip, &AppChip::removeRequested, this, &TemplateEditorView::removeTriggerApp,
                Qt::QueuedConnection);
        chips.append(chip);
    }
    m_chips->setItems(chips);
    // Hidden when empty, so an unused grid takes no space.
    m_chips->setVisible(!chips.isEmpty());
}

void TemplateEditorView::refresh()
{
    m_formatPicker->setCurrentValue(rawValue(m_draft.cleanupStyle));
    m_formatDescription->setText(styleDescription(m_draft.cleanupStyle));
    const bool hasApps = !m_draft.triggerBundleIDs.isEmpty();
    m_addApps->setText(hasApps ? QStringLiteral("Add more apps…") : QStringLiteral("Choose apps…"));
    // The window pattern only narrows app matching, so it is shown only once at least one app is
    // chosen.
    m_windowSection->setVisible(hasApps);
    if (m_chipsShownFor != m_draft.triggerBundleIDs)
        refreshChips();
    const QStringList slotNames = m_draft.placeholderNames();
    // Lists the body's slot names, comma-separated; the line is hidden when the body has none.
    m_slotLine->setText(QStringLiteral("Fill-in slots: ") + slotNames.join(QStringLiteral(", ")));
    m_slotLine->setVisible(!slotNames.isEmpty());
    m_saveButton->setEnabled(isSaveEnabled());
    // Emitted on every refresh, including those that change nothing.
    Q_EMIT draftChanged();
}
