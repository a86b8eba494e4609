#include "views/detail/VellicotDetailPane.h"

#include "app/Appearance.h"
#include "app/AppState.h"
#include "model/UserProfile.h"
#include "platform/Clipboard.h"
#include "services/capture/ScreenshotError.h"
#include "services/text/ContextBundle.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "views/common/CardFrame.h"
#include "views/common/DateText.h"
#include "views/common/DividerLine.h"
#include "views/common/Duration.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/FocusHandOver.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedBadge.h"
#include "views/common/PaintedButton.h"
#include "views/common/PostedLayouts.h"
#include "views/common/ScreenshotPickText.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/DetailColors.h"
#include "views/detail/DetailEmptyState.h"
#include "views/detail/EditForm.h"
#include "views/detail/FittingTextLabel.h"
#include "views/detail/MarkdownExport.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/ReadingPlace.h"
#include "views/detail/TranscriptCard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUrlQuery>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

constexpr int headerPadding = 22;
constexpr int audioAreaMinHeight = 76;
constexpr int cardPaddingH = 24;
constexpr int cardPaddingTop = 28;
constexpr int cardPaddingBottom = 24;
// Around a waiting pick's notice.
constexpr int pickNoticeSideRoom = 12;
constexpr int pickNoticeTopRoom = 10;
constexpr int pickNoticeBottomRoom = 16;
constexpr int badgeTop = 12;
constexpr int badgeHeight = 30;
constexpr int badgeInMs = 160;
constexpr int badgeOutMs = 180;
constexpr int metaSpacing = 7;
const QString tooLongToEdit =
    QStringLiteral("This note is too long to edit here. Copy and Export give all of it.");
const QString tooLongToMail =
    QStringLiteral("This note is too long to share by e-mail. Copy or Export it instead.");
// Well under the 128 KiB Linux allows one argument of a program it starts.
constexpr qsizetype longestMailAddress = 100 * 1024;

// The edit's controls while its save is written.
constexpr qreal whileSavingOpacity = 0.4;

const QString saveFailedPrefix = QStringLiteral("Could not save the note: ");
const QString noteGone = QStringLiteral("it no longer exists.");
const QString attachFailedPrefix = QStringLiteral("The picture could not be attached: ");

// A plain area filled with a colour pair.
class FilledArea : public QWidget
{
public:
    FilledArea(const ColorPair &fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_fill.color()); }

private:
    ColorPair m_fill;
};

// A block that says when its width changes, for what it holds to follow the new width.
class WidthFollowingBlock : public QWidget
{
public:
    WidthFollowingBlock(std::function<void()> widthChanged, QWidget *parent)
        : QWidget(parent)
        , m_widthChanged(std::move(widthChanged))
    {
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_widthChanged();
    }

private:
    std::function<void()> m_widthChanged;
};

// Pages of which only the current one counts for the size: the header gives the action bar
// the room it needs, not the room of the edit buttons behind it.
class CurrentPageStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override
    {
        return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QStackedWidget::minimumSizeHint();
    }
};

PaintedButton *headerButton(const QString &text, ViewFont::Weight weight, const ColorPair &content,
                            const ColorPair &fill, QWidget *parent)
{
    auto *button = new PaintedButton(text, parent);
    button->setTextFont(ViewFont::font(12, weight));
    button->setContentColor(content);
    button->setFill(fill);
    button->setShape(PaintedButton::Shape::roundedRect, 7);
    button->setPadding(QMargins(12, 0, 12, 0));
    button->setContentHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was (the text being read or edited).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString errorDescription(const std::exception &error)
{
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
        return database->message();
    return QString::fromUtf8(error.what());
}

// Whether a note's RTF still shows its cleaned transcript.
bool formattedTextMatches(const Note &note)
{
    if (!note.formattedTranscriptData)
        return true;
    const std::optional<RichTextDocument> document = RtfReader::read(*note.formattedTranscriptData);
    return document && document->toPlainText() == note.transcriptClean;
}

// The room of a waiting pick's notice at the foot of what scrolls: the reading page or the editor
// above ends where the notice begins, so the notice covers nothing of it, and what lies under
// it is scrolled to as ever. As high as the notice needs at the room's width.
class PickNoticeRoom : public QWidget
{
public:
    PickNoticeRoom(std::function<int(int)> noticeHeight, std::function<void()> resized, QWidget *parent)
        : QWidget(parent)
        , m_noticeHeight(std::move(noticeHeight))
        , m_resized(std::move(resized))
    {
        setObjectName(QStringLiteral("screenshotPickRoom"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        hide();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return pickNoticeTopRoom + m_noticeHeight(width - 2 * pickNoticeSideRoom) + pickNoticeBottomRoom;
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_resized();
    }

private:
    std::function<int(int)> m_noticeHeight;
    std::function<void()> m_resized;
};

} // namespace

VellicotDetailPane::VellicotDetailPane(AppState &appState, DetailMediaSlots media, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_media(std::move(media))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);
    m_pages->addWidget(new DetailEmptyState(m_pages));

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new DividerLine(ViewColors::divider, 1.0, content));
    m_error = new KitLabel(QString(), ViewFont::font(12, ViewFont::Weight::semibold), ViewColors::brandRed,
                           content);
    m_error->setContentsMargins(headerPadding, 8, headerPadding, 8);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    m_bodies = new QStackedWidget(content);
    m_bodies->addWidget(buildReadingBody());
    m_editForm = new EditForm(m_formatProxy, m_bodies);
    m_editPickRoom = new PickNoticeRoom([this](int available) { return pickNoticeSize(available).height(); },
                                        [this] { placePickNotice(); }, m_editForm);
    m_editForm->addFoot(m_editPickRoom);
    m_bodies->addWidget(m_editForm);
    column->addWidget(m_bodies, 1);
    m_pages->addWidget(content);
    m_badge = buildBadge();
    m_pickNotice = buildPickNotice();

    m_exportFileChooser = [this](const QString &suggested) {
        window()->raise();
        window()->activateWindow();
        // The desktop's own dialog would keep the desktop's colours; Qt's follows the app.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export Markdown"),
                                            QDir::home().filePath(suggested), QString(), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };

    connect(m_editForm, &EditForm::titleEdited, this,
            [this](const QString &title) { m_session.setTitle(title); });
    connect(m_editForm, &EditForm::contentEdited, this,
            [this](const QString &text, const std::optional<QByteArray> &formatted) {
                m_session.setContent(text, formatted);
            });
    connect(m_editForm, &EditForm::imagesOffered, this,
            [this](const QList<ImageSource> &sources) { handleImageSources(sources); });
    connect(m_editForm, &EditForm::screenshotRequested, this,
            [this](ScreenshotMode mode) { captureScreenshot(mode); });
    connect(m_chip, &CategoryChip::categoryChosen, this,
            [this](const AnyCategory &category) { setCategory(category); });
    connect(m_editChip, &CategoryChip::categoryChosen, this, &VellicotDetailPane::setEditCategory);
    connect(m_actionBar, &DetailActionBar::copyRequested, this, &VellicotDetailPane::copyTranscript);
    connect(m_actionBar, &DetailActionBar::bundleCopyRequested, this, [this] { copyBundle(); });
    connect(m_actionBar, &DetailActionBar::shareRequested, this, &VellicotDetailPane::shareTranscript);
    connect(m_actionBar, &DetailActionBar::exportRequested, this, [this] { exportMarkdown(); });
    connect(m_actionBar, &DetailActionBar::styleRequested, this,
            [this](CleanupStyle style) { applyStyle(style); });
    connect(m_actionBar, &DetailActionBar::editRequested, this, &VellicotDetailPane::beginEditing);
    connect(m_actionBar, &DetailActionBar::categoryChosen, this,
            [this](const AnyCategory &category) { setCategory(category); });

    connect(m_appState.noteStore(), &NoteStore::notesChanged, this, &VellicotDetailPane::followStore);
    connect(&m_appState, &AppState::notesAboutToBeCombined, this, [this](const QSet<QUuid> &ids) {
        if (m_editing && ids.contains(m_session.noteId()))
            keepUnsavedEdits();
    });
    connect(&m_appState, &AppState::screenshotFeedbackIDChanged, this,
            &VellicotDetailPane::showScreenshotFeedback);
    connect(&m_appState, &AppState::screenshotPickChanged, this, &VellicotDetailPane::showScreenshotPick);
    connect(&m_appState.profile(), &UserProfile::customCategoriesChanged, this,
            &VellicotDetailPane::refreshHeader);
    // A change of appearance repaints; it never rebuilds the pane, so an edit in progress stays.
    connect(&Appearance::shared(), &Appearance::changed, this, &VellicotDetailPane::repaintAll);
    refresh();
}

VellicotDetailPane::~VellicotDetailPane()
{
    keepUnsavedEdits();
    if (m_editing && m_appState.editedNote() == m_session.noteId())
        m_appState.setEditedNote(std::nullopt);
}

// The window closed to the tray keeps running for days: what was typed is stored now, and the
// edit stays open for when the window comes back, where Cancel still returns to the note as it
// was opened.
void VellicotDetailPane::hideEvent(QHideEvent *event)
{
    keepUnsavedEdits();
    QWidget::hideEvent(event);
}

QWidget *VellicotDetailPane::buildHeader()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(headerPadding, 0, headerPadding, 0);

    m_titleBlocks = new QStackedWidget(header);
    auto *normal = new WidthFollowingBlock([this] { fitChip(); }, m_titleBlocks);
    auto *normalColumn = new QVBoxLayout(normal);
    normalColumn->setContentsMargins(0, 0, 0, 0);
    normalColumn->setSpacing(6);
    normalColumn->addStretch(1);
    m_title =
        new KitLabel(QString(), ViewFont::font(14, ViewFont::Weight::heavy), ViewColors::primaryText, normal);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setMaximumLines(1);
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    normalColumn->addWidget(m_title);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(metaSpacing);
    m_chip = new CategoryChip(CategoryChip::normalChevronSize, normal);
    m_chip->setCustomCategories([this] { return customCategories(); });
    m_dateLine =
        new FittingTextLabel(ViewFont::font(11, ViewFont::Weight::bold), ViewColors::mutedText, normal);
    m_dateLine->setObjectName(QStringLiteral("dateLine"));
    meta->addWidget(m_chip);
    meta->addWidget(m_dateLine, 1);
    normalColumn->addLayout(meta);
    normalColumn->addStretch(1);

    auto *editing = new QWidget(m_titleBlocks);
    auto *editingColumn = new QVBoxLayout(editing);
    editingColumn->setContentsMargins(0, 0, 0, 0);
    editingColumn->setSpacing(7);
    editingColumn->addStretch(1);
    // A narrow header shortens the label and the chip with an ellipsis, the whole in a tooltip.
    auto *editingLabel =
        new KitLabel(QStringLiteral("Editing note"), ViewFont::font(12, ViewFont::Weight::bold),
                     ViewColors::mutedText, editing);
    editingLabel->setObjectName(QStringLiteral("editingLabel"));
    editingLabel->setMaximumLines(1);
    editingLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    editingColumn->addWidget(editingLabel);
    m_editChip = new CategoryChip(CategoryChip::editChevronSize, editing);
    m_editChip->setObjectName(QStringLiteral("editChip"));
    m_editChip->setElidesName(true);
    m_editChip->setCustomCategories([this] { return customCategories(); });
    editingColumn->addWidget(m_editChip, 0, Qt::AlignLeft);
    editingColumn->addStretch(1);
    m_titleBlocks->addWidget(normal);
    m_titleBlocks->addWidget(editing);
    m_titleBlocks->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_rightBlocks = new CurrentPageStack(header);
    m_actionBar = new DetailActionBar(m_rightBlocks);
    m_actionBar->setCustomCategories([this] { return customCategories(); });
    auto *buttons = new QWidget(m_rightBlocks);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    PaintedButton *cancel = headerButton(QStringLiteral("Cancel"), ViewFont::Weight::semibold,
                                         ViewColors::secondaryText, ViewColors::chipFill, buttons);
    PaintedButton *save = headerButton(QStringLiteral("Save"), ViewFont::Weight::bold, ViewColors::white,
                                       ViewColors::brandTeal, buttons);
    cancel->setObjectName(QStringLiteral("cancel"));
    save->setObjectName(QStringLiteral("save"));
    m_headerEnd = save;
    for (PaintedButton *button : {cancel, save})
        button->setDisabledOpacity(whileSavingOpacity);
    m_editButtons = buttons;
    connect(cancel, &QAbstractButton::clicked, this, &VellicotDetailPane::cancelEditing);
    connect(save, &QAbstractButton::clicked, this, [this] { saveEdits(); });
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel);
    buttonRow->addWidget(save);
    m_rightBlocks->addWidget(m_actionBar);
    m_rightBlocks->addWidget(buttons);

    row->addWidget(m_titleBlocks, 1);
    row->addWidget(m_rightBlocks, 0);
    return header;
}

QWidget *VellicotDetailPane::buildReadingBody()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = new QScrollArea(body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // What Tab reaches in the card shows whole; the area is no stop of its own, yet it still
    // takes the focus from a closing editor, for the arrow keys to scroll the note.
    FocusFollowingScroll::install(m_scroll);
    new ReadingPlace(m_scroll);
    auto *scrolled = new QWidget(m_scroll);
    scrolled->setAutoFillBackground(false);
    m_cardColumn = new QVBoxLayout(scrolled);
    m_cardColumn->setContentsMargins(cardPaddingH, cardPaddingTop, cardPaddingH, cardPaddingBottom);
    m_cardColumn->setSpacing(TranscriptCard::elementSpacing);
    m_cardColumn->addStretch(1);
    m_scroll->setWidget(scrolled);
    // The pane's own background shows behind the card (setWidget turns filling on).
    scrolled->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_readingPickRoom =
        new PickNoticeRoom([this](int available) { return pickNoticeSize(available).height(); },
                           [this] { placePickNotice(); }, body);
    column->addWidget(m_readingPickRoom);

    m_audioDivider = new DividerLine(ViewColors::divider, 1.0, body);
    column->addWidget(m_audioDivider);
    m_audioArea = new FilledArea(DetailColors::audioAreaBackground, body);
    m_audioArea->setObjectName(QStringLiteral("audioArea"));
    m_audioArea->setMinimumHeight(audioAreaMinHeight);
    auto *audioColumn = new QVBoxLayout(m_audioArea);
    audioColumn->setContentsMargins(0, 0, 0, 0);
    audioColumn->setSpacing(0);
    if (m_media.playbackRow) {
        m_playbackRow = m_media.playbackRow(m_audioArea);
        audioColumn->addWidget(m_playbackRow);
    }
    column->addWidget(m_audioArea);
    return body;
}

QWidget *VellicotDetailPane::buildBadge()
{
    auto *badge = new CardFrame(this);
    badge->setFill(ViewColors::columnBackground);
    badge->setOutline(ViewColors::divider);
    badge->setCapsule(true);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 0, 12, 0);
    auto *label = new PaintedBadge(QStringLiteral("Screenshot added"), badge);
    label->setSymbol(QStringLiteral("checkmark.circle.fill"), 12);
    label->setTextFont(ViewFont::font(12, ViewFont::Weight::bold));
    label->setContentColor(ViewColors::brandTeal);
    row->addWidget(label);
    badge->setFixedHeight(badgeHeight);
    badge->setObjectName(QStringLiteral("screenshotBadge"));
    m_badgeOpacity = new QGraphicsOpacityEffect(badge);
    m_badgeOpacity->setOpacity(0);
    badge->setGraphicsEffect(m_badgeOpacity);
    badge->hide();
    m_badgeAnimation = new QVariantAnimation(this);
    m_badgeAnimation->setObjectName(QStringLiteral("screenshotBadgeMotion"));
    connect(m_badgeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // A stopped animation recomputes its value when its ends are set for the next run;
        // that value belongs to no run and would hide the badge before it slides out.
        if (m_badgeAnimation->state() != QAbstractAnimation::Running)
            return;
        m_badgeShown = value.toReal();
        placeBadge();
    });
    return badge;
}

// The pick takes the next click anywhere, this window included: the pane says so for as long
// as it waits. Two lines that wrap, so the pane says all of it at its least width.
QWidget *VellicotDetailPane::buildPickNotice()
{
    auto *notice = new CardFrame(this);
    notice->setObjectName(QStringLiteral("screenshotPickNotice"));
    notice->setFill(ViewColors::columnBackground);
    notice->setOutline(ViewColors::divider);
    notice->setCornerRadius(10);
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(14, 7, 14, 7);
    column->setSpacing(2);
    m_pickRequest =
        new KitLabel(QString(), ViewFont::font(12, ViewFont::Weight::bold), ViewColors::primaryText, notice);
    m_pickHint = new KitLabel(screenshotpicktext::hint(true), ViewFont::font(11, ViewFont::Weight::medium),
                              ViewColors::secondaryText, notice);
    for (KitLabel *label : {m_pickRequest, m_pickHint}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    notice->hide();
    return notice;
}

// Each line whole on one line where there is the room.
QSize VellicotDetailPane::pickNoticeSize(int available) const
{
    if (!m_pickNotice)
        return {};
    const QMargins margins = m_pickNotice->layout()->contentsMargins();
    int natural = 0;
    for (const KitLabel *label : {m_pickRequest, m_pickHint})
        natural = qMax(natural, label->fontMetrics().horizontalAdvance(label->text()) + 1);
    const int width = qMax(0, qMin(natural + margins.left() + margins.right(), available));
    return {width, m_pickNotice->layout()->totalHeightForWidth(width)};
}

void VellicotDetailPane::showScreenshotPick()
{
    if (const std::optional<ScreenshotMode> pick = m_appState.screenshotPick()) {
        m_pickRequest->setText(screenshotpicktext::request(*pick));
        m_pickHint->setText(screenshotpicktext::hint(m_appState.screenshotPickEscapes()));
        for (QWidget *room : {m_readingPickRoom, m_editPickRoom})
            room->updateGeometry();
    }
    placePickNotice();
}

QString VellicotDetailPane::screenshotPickText() const
{
    return m_pickNotice->isVisibleTo(this) ? m_pickRequest->text() + QLatin1Char('\n') + m_pickHint->text()
                                           : QString();
}

// Where a note shows, in a room of its own at the foot of what scrolls, so that it moves
// nothing and covers no control; over the empty state, where there is nothing to use, at the
// pane's foot.
void VellicotDetailPane::placePickNotice()
{
    if (!m_pickNotice)
        return; // still being built
    const bool waiting = m_appState.screenshotPick().has_value();
    QWidget *room = waiting && m_note ? (m_editing ? m_editPickRoom : m_readingPickRoom) : nullptr;
    QAbstractScrollArea *shortened = !room ? nullptr
        : room == m_editPickRoom           ? static_cast<QAbstractScrollArea *>(m_editForm->editor())
                                           : m_scroll;
    const QPointer<QAbstractScrollArea> before = m_pickShortened;
    const Qt::ScrollBarPolicy policyBefore = m_pickShortenedPolicy;
    if (shortened && shortened != before) {
        // A scroll bar that came with the room would narrow the page and move every line: the
        // area keeps the bar it had, and what ends under its foot is scrolled to by the wheel
        // and the keys.
        m_pickShortenedPolicy = shortened->verticalScrollBarPolicy();
        if (!shortened->verticalScrollBar()->isVisible())
            shortened->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_pickShortened = shortened;
    for (QWidget *each : {m_readingPickRoom, m_editPickRoom})
        each->setVisible(each == room);
    if (before && before != shortened) {
        // Its bar as it was once it has its room back, so that none comes for a moment.
        before->parentWidget()->layout()->activate();
        before->setVerticalScrollBarPolicy(policyBefore);
    }
    if (!waiting) {
        m_pickNotice->hide();
        return;
    }
    QWidget *host = room ? room : this;
    if (m_pickNotice->parentWidget() != host)
        m_pickNotice->setParent(host);
    const QSize size = pickNoticeSize(host->width() - 2 * pickNoticeSideRoom);
    const int top = room ? pickNoticeTopRoom : height() - pickNoticeBottomRoom - size.height();
    m_pickNotice->setGeometry((host->width() - size.width()) / 2, top, size.width(), size.height());
    m_pickNotice->show();
    m_pickNotice->raise();
}

void VellicotDetailPane::setNote(const std::optional<Note> &note)
{
    const QUuid shownId = m_note ? m_note->id : QUuid();
    const QUuid newId = note ? note->id : QUuid();
    if (shownId != newId)
        resetForNote();
    m_note = note;
    // A value read before an edit's write on its way to the note was handed over lacks it.
    if (m_note && m_appState.noteStore()->hasWritesOnTheWay(m_note->id))
        m_note = currentNote();
    refresh();
    placePickNotice();
}

void VellicotDetailPane::resetForNote()
{
    keepUnsavedEdits();
    if (m_playbackRow)
        m_playbackRow->resetForNote();
    setError(QString());
    if (m_editing)
        setEditing(false);
}

void VellicotDetailPane::keepUnsavedEdits()
{
    if (!m_editing || !m_session.hasChanges() || m_session == m_keptSession)
        return;
    // The edit stays the user's: Cancel still returns to the note as it was opened.
    m_session.markWritten();
    m_keptSession = m_session;
    // The edits go to the note they were made on, as it is stored now; the pane may already
    // show another note when the write ends.
    const QPointer<VellicotDetailPane> self(this);
    auto keep = [](QPointer<VellicotDetailPane> pane, NoteStore *store,
                   NoteEditSession kept) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            auto modifying = store->modifyNote(kept.noteId(), kept.write());
            if (!co_await modifying)
                failure = noteGone;
        } catch (const std::exception &error) {
            failure = errorDescription(error);
        }
        // Said once the pane has done what it was doing: a write that was over before its
        // result was awaited ends here before the pane has left the note, which would then
        // clear what was said.
        if (failure && pane) {
            QTimer::singleShot(0, pane,
                               [pane, kept, failure = *failure] { pane->sayEditsNotKept(kept, failure); });
        }
    };
    keep(self, m_appState.noteStore(), m_session);
}

void VellicotDetailPane::sayEditsNotKept(const NoteEditSession &kept, const QString &failure)
{
    const bool stillOpen = m_editing && m_session.noteId() == kept.noteId();
    // Leaving the note again, or saving it, tries once more.
    if (m_keptSession == kept)
        m_keptSession = {};
    setError((stillOpen ? saveFailedPrefix
                        : QStringLiteral("Your changes to the previous note could not be saved: ")) +
             failure);
}

void VellicotDetailPane::followStore()
{
    if (!m_note)
        return;
    for (const Note &stored : m_appState.noteStore()->notes()) {
        if (stored.id == m_note->id) {
            if (!(stored == *m_note)) {
                m_note = stored;
                refresh();
            }
            return;
        }
    }
}

Note VellicotDetailPane::currentNote() const
{
    for (const Note &stored : m_appState.noteStore()->notes()) {
        if (stored.id == m_note->id)
            return stored;
    }
    return *m_note;
}

QList<CustomCategory> VellicotDetailPane::customCategories() const
{
    return m_appState.profile().customCategories();
}

void VellicotDetailPane::refresh()
{
    m_pages->setCurrentIndex(m_note ? 1 : 0);
    if (!m_note)
        return;
    refreshHeader();
    m_actionBar->setHasScreenshots(!m_note->screenshots.isEmpty());
    m_actionBar->setEditRefused(NoteEditSession::isEditable(*m_note) ? QString() : tooLongToEdit);
    const bool audioArea = m_note->sourceRecordings.isEmpty();
    m_audioDivider->setVisible(audioArea);
    m_audioArea->setVisible(audioArea);
    if (m_playbackRow)
        m_playbackRow->showNote(*m_note, m_note->audioURL.has_value());
    if (!m_editing)
        showCard();
}

void VellicotDetailPane::refreshHeader()
{
    if (!m_note)
        return;
    const bool titled = m_note->title && !m_note->title->isEmpty();
    m_title->setText(titled ? *m_note->title : QStringLiteral("Untitled note"));
    const AnyCategory category = m_note->resolvedCategory(customCategories());
    m_chip->setCategory(category);
    m_actionBar->setCategory(category);
    // Where the header is narrow the date shortens, down to the duration alone, which is never cut.
    const QString duration = formatDuration(m_note->durationSeconds);
    const QString separator = QStringLiteral(" \u00b7 ");
    m_dateLine->setForms({
        DateText::abbreviatedDateShortTime(m_note->createdAt) + separator + duration,
        DateText::monthDayTime(m_note->createdAt) + separator + duration,
        DateText::fromSkeleton(m_note->createdAt, QStringLiteral("MMMd")) + separator + duration,
        duration,
    });
    // The title block keeps room for the duration beside the action bar.
    offerHeaderWidth();
    fitChip();
}

// The least width of the title block: its date line's shortest form, the duration, whole.
int VellicotDetailPane::titleBlockLeastWidth() const
{
    return m_dateLine->minimumSizeHint().width();
}

// The title block's least width with the category menu whole beside the duration.
int VellicotDetailPane::titleBlockLeastWidthWithChip() const
{
    return m_chip->sizeHint().width() + metaSpacing + titleBlockLeastWidth();
}

// The action bar may take the header beside the title block down to the title block's least
// width with the category menu: the wide row shows whenever it fits there, and the title block
// gives way to it, the title and the date line shortening, rather than have the header's parts
// lie over each other or the duration cut. Where it does not fit, the compact row holds the
// same actions, so a long category name never costs the menu in a wide window.
void VellicotDetailPane::offerHeaderWidth()
{
    // The header spans the pane; the pane's width is the new one already while it is resized.
    const int spacing = m_titleBlocks->parentWidget()->layout()->spacing();
    m_actionBar->offerWidth(width() - 2 * headerPadding - spacing - titleBlockLeastWidthWithChip());
}

// The category menu shows whole or not at all, and only with room beside it for the duration:
// a narrow title block shortens the title and the date line, then leaves the menu out, but
// never cuts the menu or the duration. Where it is left out, the action bar's "More" menu
// offers the categories, so a note can be re-filed from the pane at any width.
void VellicotDetailPane::fitChip()
{
    if (!m_chip)
        return;
    const int needed = titleBlockLeastWidthWithChip();
    const bool fits = m_chip->parentWidget()->width() >= needed;
    if (fits == m_chip->isVisibleTo(m_chip->parentWidget()))
        return;
    m_chip->setVisible(fits);
    m_actionBar->offerCategories(!fits);
    // The date line takes the chip's place, or gives it room, in this same pass: not a pass of
    // the event loop later, with a frame in between that squeezes the duration.
    m_chip->parentWidget()->layout()->activate();
}

void VellicotDetailPane::showCard()
{
    if (m_card && m_note && m_card->noteId() == m_note->id) {
        // The same note again (a reload, a new category, a screenshot added): the card follows
        // it in place, so what the user has going in it stays.
        m_card->setNote(*m_note);
        return;
    }
    if (m_card) {
        m_cardColumn->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    if (!m_note)
        return;
    m_card = new TranscriptCard(*m_note, m_media, m_scroll->widget(), [this] { return cardWidth(); });
    m_cardColumn->insertWidget(0, m_card);
    // Below the header, above the audio area, as it shows.
    m_card->setTabEntry(m_headerEnd);
    // Another note is read from its top, wherever the one before was left.
    m_scroll->verticalScrollBar()->setValue(0);
    showRestyling();
}

void VellicotDetailPane::showRestyling()
{
    if (m_card)
        m_card->setRestyling(m_restylesSaid.contains(m_card->noteId()));
}

// A long text is laid out at the width it is shown at; a text this long will bring the scroll
// bar along, which takes its share of the width.
int VellicotDetailPane::cardWidth() const
{
    constexpr qsizetype surelyScrolls = 4000;
    int width = m_scroll->viewport()->width() - 2 * cardPaddingH;
    if (!m_scroll->verticalScrollBar()->isVisible() && m_note && m_note->transcriptRaw.size() > surelyScrolls)
        width -= m_scroll->verticalScrollBar()->sizeHint().width();
    return width;
}

void VellicotDetailPane::setEditing(bool editing)
{
    const QWidget *focus = QApplication::focusWidget();
    const bool focusInPane = focus && isAncestorOf(focus);
    // Off the controls that hide before they hide: Qt would hand it to the next one in the
    // window, into the card, which would scroll the note to it.
    const FocusHandOver handOver(this);
    m_editing = editing;
    if (!editing && m_saving)
        setSaving(false);
    m_appState.setEditedNote(editing ? std::optional<QUuid>(m_session.noteId()) : std::nullopt);
    m_titleBlocks->setCurrentIndex(editing ? 1 : 0);
    m_rightBlocks->setCurrentIndex(editing ? 1 : 0);
    m_rightBlocks->updateGeometry();
    m_bodies->setCurrentIndex(editing ? 1 : 0);
    if (!editing)
        showCard();
    // The keyboard goes from the closed editor to the note's page, where the arrow keys scroll
    // the note, rather than to whatever the window's focus chain holds next on that page.
    if (!editing && focusInPane)
        m_scroll->setFocus(Qt::OtherFocusReason);
    placePickNotice();
    Q_EMIT editingChanged(editing);
}

void VellicotDetailPane::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString VellicotDetailPane::errorText() const
{
    return m_error->text();
}

TranscriptCard *VellicotDetailPane::transcriptCard() const
{
    return m_card;
}

QString VellicotDetailPane::titleText() const
{
    return m_title->text();
}

QString VellicotDetailPane::dateLineText() const
{
    return m_dateLine->fullText();
}

bool VellicotDetailPane::showsAudioArea() const
{
    return m_audioArea->isVisibleTo(this);
}

void VellicotDetailPane::beginEditing()
{
    // Nothing is cut from a text too long for the editor: it is not opened in it at all.
    if (!m_note || !NoteEditSession::isEditable(*m_note))
        return;
    const Note note = currentNote();
    m_session = NoteEditSession(note, customCategories());
    if (m_appState.noteStore()->hasWritesOnTheWay(note.id))
        m_session.writeWholeForm();
    m_keptSession = {};
    ++m_editsBegun;
    m_editForm->load(m_session.title(), m_session.transcript(), m_session.formattedTranscript());
    m_editChip->setCategory(m_session.category());
    setError(QString());
    setEditing(true);
    m_editForm->editor()->setFocus();
}

void VellicotDetailPane::cancelEditing()
{
    // A save being written ends the edit itself, with what it writes.
    if (m_saving)
        return;
    const NoteEditSession cancelled = m_session;
    setError(QString());
    if (cancelled.isWritten()) {
        putBackAsOpened(cancelled);
        // From now on the note shows as it was opened, not as the last read has it, which
        // still holds what was kept of the edit.
        followStore();
    }
    setEditing(false);
}

// What a hidden window or a combine kept of the edit is taken back out of the note, which it
// went into only so that nothing typed was lost.
QCoro::Task<> VellicotDetailPane::putBackAsOpened(NoteEditSession cancelled)
{
    const QPointer<VellicotDetailPane> self(this);
    std::optional<QString> failure;
    try {
        auto modifying = m_appState.noteStore()->modifyNote(cancelled.noteId(), cancelled.putBack());
        // A note deleted meanwhile holds nothing to put back.
        co_await modifying;
    } catch (const std::exception &error) {
        failure = errorDescription(error);
    }
    if (!self)
        co_return;
    if (failure && m_note && m_note->id == cancelled.noteId())
        setError(QStringLiteral("Could not put the note back as it was before the edit: ") + *failure);
}

void VellicotDetailPane::setEditCategory(const AnyCategory &category)
{
    if (m_saving)
        return;
    m_session.setCategory(category);
    m_editChip->setCategory(category);
}

QCoro::Task<> VellicotDetailPane::saveEdits()
{
    if (!m_note || !m_editing || m_saving)
        co_return;
    const QPointer<VellicotDetailPane> self(this);
    NoteStore *store = m_appState.noteStore();
    const QUuid id = m_session.noteId();
    // The window hidden or the app ended while this write runs has nothing more to keep.
    const NoteEditSession saved = m_session;
    m_keptSession = saved;
    const quint64 edit = m_editsBegun;
    // Nothing typed while the write runs could be kept: the edit closes once it has landed.
    setSaving(true);
    std::optional<QString> failure;
    try {
        auto modifying = store->modifyNote(id, saved.write());
        const bool written = co_await modifying;
        if (!written)
            failure = noteGone;
    } catch (const std::exception &error) {
        failure = errorDescription(error);
    }
    if (!self)
        co_return;
    const bool stillOpen = m_editing && m_editsBegun == edit;
    if (failure) {
        // The edits stay in the form, so the user can try again or copy them out.
        if (stillOpen)
            setSaving(false);
        // Leaving the note, or the window hiding, tries once more.
        sayEditsNotKept(saved, *failure);
        co_return;
    }
    if (stillOpen) {
        setError(QString());
        setEditing(false);
    }
}

void VellicotDetailPane::setSaving(bool saving)
{
    m_saving = saving;
    // The keyboard stays in the pane, where typing goes nowhere, rather than moving on to the
    // next control of the window, which could be the search field, or going nowhere, as it
    // would from Save pressed with the keyboard. The window's focus counts also while another
    // window is active: it is where typing goes once the user is back.
    QWidget *focus = window()->focusWidget();
    const QWidget *const editParts[] = {m_editForm, m_editChip, m_editButtons};
    const bool inEdit = focus &&
        std::any_of(std::begin(editParts), std::end(editParts),
                    [focus](const QWidget *part) { return part->isAncestorOf(focus); });
    if (saving && inEdit) {
        m_focusBeforeSave = focus;
        setFocus(Qt::OtherFocusReason);
    }
    m_editForm->setEnabled(!saving);
    m_editChip->setEnabled(!saving);
    m_editButtons->setEnabled(!saving);
    // Given back as the window gives back the focus it had: a control the keyboard had
    // reached shows its focus mark again.
    if (!saving && m_editing && m_focusBeforeSave && window()->focusWidget() == this)
        m_focusBeforeSave->setFocus(Qt::ActiveWindowFocusReason);
    if (!saving)
        m_focusBeforeSave = nullptr;
}

QCoro::Task<> VellicotDetailPane::setCategory(AnyCategory category)
{
    if (!m_note)
        co_return;
    NoteStore *store = m_appState.noteStore();
    try {
        // Set even when it is the category already stored: the user picked it.
        NoteStore::NoteWrite write;
        write.change = [category](Note &note, const NotePartWriters &) {
            NoteEditSession::applyCategory(note, category);
        };
        write.sets = NotePart::category;
        auto modifying = store->modifyNote(m_note->id, std::move(write));
        co_await modifying;
    } catch (const std::exception &) {
        // The chip goes on showing the stored category.
    }
}

void VellicotDetailPane::confirmLater(bool &flag, const std::function<void(bool)> &show)
{
    flag = true;
    show(true);
    // Each confirmation ends on its own timer; a second copy does not extend the first.
    QTimer::singleShot(confirmationMs, this, [&flag, show] {
        flag = false;
        show(false);
    });
}

void VellicotDetailPane::copyTranscript()
{
    if (!m_note)
        return;
    Clipboard *clipboard = m_appState.platform().clipboard;
    const QString text = m_note->displayText();
    clipboard->setText(text);
    if (clipboard->text() != text) {
        setError(QStringLiteral("Could not copy the note to the clipboard."));
        return;
    }
    confirmLater(m_copyConfirmed, [this](bool on) { m_actionBar->setCopyConfirmed(on); });
}

QCoro::Task<> VellicotDetailPane::copyBundle()
{
    if (!m_note)
        co_return;
    const QPointer<VellicotDetailPane> self(this);
    const ContextBundle bundle{*m_note};
    // The screenshots are read from their files, away from the main thread.
    QFuture<QString> rendering = QtConcurrent::run([bundle] { return bundle.render(); });
    const QString text = co_await rendering;
    if (!self)
        co_return;
    Clipboard *clipboard = m_appState.platform().clipboard;
    clipboard->setText(text);
    if (clipboard->text() != text) {
        setError(QStringLiteral("Could not copy the note to the clipboard."));
        co_return;
    }
    confirmLater(m_bundleCopyConfirmed, [this](bool on) { m_actionBar->setBundleCopyConfirmed(on); });
}

void VellicotDetailPane::shareTranscript()
{
    if (!m_note)
        return;
    // The desktop has no sharing picker; the mail client is the common way to send a text.
    // It gets the text inside the address, which the desktop's opener takes as one argument:
    // one past 128 KiB is refused, and that would read as if no mail client were set up.
    const QString text = m_note->displayText();
    if (text.size() > longestMailAddress) {
        setError(tooLongToMail);
        return;
    }
    QUrl mail(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(text)));
    mail.setQuery(query);
    if (mail.toEncoded().size() > longestMailAddress) {
        setError(tooLongToMail);
        return;
    }
    if (!QDesktopServices::openUrl(mail))
        setError(QStringLiteral("No mail application is set up to share the note."));
}

void VellicotDetailPane::setExportFileChooser(std::function<QString(const QString &)> chooser)
{
    m_exportFileChooser = std::move(chooser);
}

QCoro::Task<> VellicotDetailPane::exportMarkdown()
{
    if (!m_note)
        co_return;
    const Note note = *m_note;
    const QString path = m_exportFileChooser(MarkdownExport::suggestedFileName(note.createdAt));
    if (path.isEmpty())
        co_return;
    const QPointer<VellicotDetailPane> self(this);
    auto writing = MarkdownExport::write(path, MarkdownExport::render(note, customCategories()));
    const std::optional<QString> failure = co_await writing;
    if (self && failure)
        setError(QStringLiteral("Could not export the note: ") + *failure);
}

QCoro::Task<> VellicotDetailPane::applyStyle(CleanupStyle style)
{
    if (!m_note)
        co_return;
    const Note note = currentNote();
    NoteStore *store = m_appState.noteStore();
    const QPointer<NoteStore> storeAlive(store);
    const QPointer<VellicotDetailPane> self(this);
    // A note of megabytes takes seconds to restyle: the text says so meanwhile, once it is
    // clear that this is not a quick one.
    ++m_restyles[note.id];
    QTimer::singleShot(restyleNoticeMs, this, [this, id = note.id] {
        if (m_restyles.contains(id)) {
            m_restylesSaid.insert(id);
            showRestyling();
        }
    });
    auto restyling = m_appState.restyleNote(note, style);
    co_await restyling;
    if (storeAlive) {
        // The card shows the stored rich text first: once the text was restyled, that rich text
        // shows the old words and has to go.
        try {
            auto clearing = store->modifyNote(note.id, [](Note &stored) {
                if (!formattedTextMatches(stored))
                    stored.formattedTranscriptData.reset();
            });
            co_await clearing;
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    if (--m_restyles[note.id] == 0) {
        m_restyles.remove(note.id);
        m_restylesSaid.remove(note.id);
        showRestyling();
    }
}

QCoro::Task<> VellicotDetailPane::captureScreenshot(ScreenshotMode mode)
{
    if (!m_note)
        co_return;
    // By id: the screenshot goes onto the note as stored when it is ready, after a Save made
    // while the user picked the region.
    auto capturing = m_appState.captureNoteScreenshot(m_note->id, mode);
    co_await capturing;
}

QCoro::Task<> VellicotDetailPane::handleImageSources(QList<ImageSource> sources)
{
    if (!m_note || sources.isEmpty())
        co_return;
    const int paste = ++m_pastes;
    for (const ImageSource &source : std::as_const(sources))
        m_imageQueue.append({m_note->id, source, paste});
    if (m_attachingImages)
        co_return; // the running loop takes them in turn
    m_attachingImages = true;
    const QPointer<VellicotDetailPane> self(this);
    while (self && !m_imageQueue.isEmpty()) {
        const QueuedImage queued = m_imageQueue.takeFirst();
        auto loading = queued.source.load();
        const QImage image = co_await loading;
        if (!self)
            co_return;
        if (image.isNull()) {
            showPictureMessage(ScreenshotError(ScreenshotError::Code::unreadable).description(),
                               queued.paste);
            continue;
        }
        // Each picture goes onto the note as the previous one left it, so each gets a file
        // and a place of its own.
        try {
            auto attaching = m_appState.attachScreenshot(image, queued.noteId);
            co_await attaching;
            if (self)
                pictureAttached(queued.paste);
        } catch (const std::exception &error) {
            // Said, and skipped: the other pictures are still attached.
            if (self)
                showPictureMessage(attachFailedPrefix + QString::fromUtf8(error.what()), queued.paste);
        }
        if (!self)
            co_return;
    }
    if (self)
        m_attachingImages = false;
}

void VellicotDetailPane::showPictureMessage(const QString &message, int paste)
{
    m_pictureMessage = message;
    m_pictureMessagePaste = paste;
    setError(message);
}

// A later paste that attached shows the pictures work again; a failure of the same paste
// stays said, as that picture is still missing.
void VellicotDetailPane::pictureAttached(int paste)
{
    if (paste > m_pictureMessagePaste && !m_pictureMessage.isEmpty() && errorText() == m_pictureMessage)
        setError(QString());
}

void VellicotDetailPane::showScreenshotFeedback()
{
    m_screenshotFeedbackVisible = true;
    m_badge->show();
    m_badge->raise();
    animateBadge(1.0, badgeInMs, QEasingCurve::OutCubic);
    QTimer::singleShot(screenshotFeedbackMs, this, &VellicotDetailPane::hideScreenshotFeedback);
}

void VellicotDetailPane::hideScreenshotFeedback()
{
    m_screenshotFeedbackVisible = false;
    animateBadge(0.0, badgeOutMs, QEasingCurve::InCubic);
}

// The badge slides in from the top edge and fades in, and leaves the same way.
void VellicotDetailPane::animateBadge(qreal to, int durationMs, QEasingCurve::Type easing)
{
    m_badgeAnimation->stop();
    m_badgeAnimation->setStartValue(m_badgeShown);
    m_badgeAnimation->setEndValue(to);
    m_badgeAnimation->setDuration(durationMs);
    m_badgeAnimation->setEasingCurve(easing);
    m_badgeAnimation->start();
}

void VellicotDetailPane::placeBadge()
{
    const QSize size = m_badge->sizeHint();
    const int hiddenTop = -badgeHeight;
    const int top = hiddenTop + qRound((badgeTop - hiddenTop) * m_badgeShown);
    m_badge->setGeometry((width() - size.width()) / 2, top, size.width(), badgeHeight);
    m_badgeOpacity->setOpacity(m_badgeShown);
    if (m_badgeShown <= 0 && !m_screenshotFeedbackVisible)
        m_badge->hide();
}

void VellicotDetailPane::repaintAll()
{
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

void VellicotDetailPane::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ViewColors::sheetBackground.color());
}

void VellicotDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
    placePickNotice();
    offerHeaderWidth();
    // Parts take another shape at a new width once their layout has placed them in the old one:
    // the header's actions their compact row, a recording's row or a caption its stacked form.
    // The layouts they ask for then would come a turn later, after the paint Qt gives a window
    // the system resized in the turn that resizes it, and that frame showed them placed for the
    // old shape: the header's title block squeezed beside the wide row, without its menu, title
    // and date line, a recording's wrapped date cut off. They are placed before that paint.
    settlePostedLayouts();
}
