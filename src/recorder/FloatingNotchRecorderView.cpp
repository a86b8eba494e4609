/*
 * Shows the bar for a recording: a black notch-shaped surface with a drop shadow, holding a status
 * group (mark, title, subtitle) and an action group whose buttons depend on the recording state's
 * kind. Widgets are torn down and rebuilt only when the row shape changes, that is the kind plus
 * whether a recording is quick dictation. Otherwise apply() only refreshes the dynamic parts:
 * audio level, subtitle text, screenshot badge and category chip. The category and screenshot
 * pickers open in popovers anchored below their buttons. The category picker holds the saved
 * state's auto-dismiss while it is open and reschedules it on close.
 */
#include "recorder/FloatingNotchRecorderView.h"

#include "recorder/CategoryPicker.h"
#include "recorder/ElapsedTimeLabel.h"
#include "recorder/ElidedLabel.h"
#include "recorder/NotchCategoryChip.h"
#include "recorder/NotchIconButton.h"
#include "recorder/NotchRecorderSurfaceShape.h"
#include "recorder/RecorderModel.h"
#include "recorder/RecorderPopover.h"
#include "recorder/RecorderStyle.h"
#include "recorder/ScreenshotModePicker.h"
#include "recorder/ScreenshotPickNotice.h"
#include "recorder/SymbolButton.h"
#include "recorder/VellicotLiveMark.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 14;
constexpr int minimumGap = 24;
constexpr int leadingPadding = 34;
constexpr int trailingPadding = 18;
constexpr int topPadding = 14;
constexpr int statusSpacing = 10;
constexpr int textSpacing = 2;
constexpr int actionSpacing = 8;
constexpr qreal markSize = 30;
constexpr int timerWidth = 58;
constexpr QSize mainWindowButtonSize(30, 30);
constexpr qreal shadowOpacity = 0.18;
constexpr qreal shadowRadius = 26;
constexpr qreal shadowDrop = 12;

QColor yellow(qreal opacity = 1.0)
{
    return recorderstyle::color(u"ffc940", opacity);
}

QColor popoverBackground()
{
    return recorderstyle::color(u"fbfaf7");
}

struct StatusLook
{
    MarkState mark;
    QString title;
};

} // namespace

FloatingNotchRecorderView::FloatingNotchRecorderView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_row(new QHBoxLayout(this))
    , m_lastState(model.viewState().recordingState)
{
    setObjectName(QStringLiteral("notchView"));
    // The bar size is fixed; the row hangs from its top and leaves the rest of the surface empty.
    setFixedSize(barSize);
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(leadingPadding, topPadding, trailingPadding, 0);
    m_row->setSpacing(rowSpacing);
    // The row hangs from the top padding at its own height; the bar's rest stays empty.
    m_row->setAlignment(Qt::AlignTop);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * shadowOpacity)));
    shadow->setBlurRadius(shadowRadius);
    shadow->setOffset(0, shadowDrop);
    setGraphicsEffect(shadow);
    m_shape.kind = model.viewState().recordingState.kind();
    m_shape.quickDictation = model.viewState().quickDictationActive;
    rebuild();
    updateDynamicParts();
}

FloatingNotchRecorderView::~FloatingNotchRecorderView()
{
    clearRows();
}

void FloatingNotchRecorderView::apply()
{
    const RecorderViewState &state = m_model.viewState();
    // Any difference in recordingState, not only its kind, re-reads the note's category. Repeated
    // applies with the same state therefore keep whatever the user picked in the chip.
    const bool stateChanged = !(state.recordingState == m_lastState);
    m_lastState = state.recordingState;
    if (stateChanged)
        syncSelectedCategory();
    // Quick dictation counts only while recording, so processing after dictation has the same
    // shape as processing after a normal recording.
    const RowShape shape{state.recordingState.kind(),
                         state.recordingState.is(RecordingState::Kind::recording) &&
                             state.quickDictationActive};
    // Rebuilding only on a shape change keeps open popovers and the running timer alive through
    // ordinary updates.
    if (!(shape == m_shape)) {
        m_shape = shape;
        rebuild();
    }
    updateDynamicParts();
}

void FloatingNotchRecorderView::clearRows()
{
    // The rows go away with their popovers; that is no user's closing, so nothing is restarted.
    m_showingScreenshotPicker = false;
    m_showingCategoryPicker = false;
    for (QPointer<RecorderPopover> popover : {m_categoryPopover, m_screenshotPopover}) {
        if (popover) {
            // Disconnecting before close() stops the closed signal from reaching this view, which
            // would otherwise call scheduleSavedDismiss or touch flags during teardown.
            popover->disconnect(this);
            popover->close();
        }
    }
    // takeAt(0) until empty removes spacer items too. Their widget() is null, and deleting a null
    // pointer does nothing.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Nulling every pointer makes updateDynamicParts and the pickers skip the widgets just
    // deleted.
    m_status = m_actions = m_mainWindowButton = nullptr;
    m_pickNotice = nullptr;
    m_mark = nullptr;
    m_title = m_subtitle = nullptr;
    m_camera = m_cancel = m_undo = nullptr;
    m_categoryChip = nullptr;
}

void FloatingNotchRecorderView::rebuild()
{
    clearRows();
    // The idle state has no rows, so the bar shows only its surface.
    if (m_shape.kind == RecordingState::Kind::idle)
        return;
    buildStatusRow();
    m_row->addWidget(m_status, 0, Qt::AlignVCenter);
    m_row->addStretch();
    // The stretch pushes the actions to the right edge, and this fixed spacing keeps the two
    // groups apart when there is no spare width.
    m_row->addSpacing(minimumGap - rowSpacing);
    buildActionRow();
    m_row->addWidget(m_actions, 0, Qt::AlignVCenter);
    // The pick notice shares the row, hidden until a screenshot pick is in progress.
    m_pickNotice = new ScreenshotPickNotice(this);
    m_pickNotice->hide();
    m_row->addWidget(m_pickNotice, 0, Qt::AlignVCenter);
}

void FloatingNotchRecorderView::buildStatusRow()
{
    using Kind = RecordingState::Kind;
    const RecorderViewState &state = m_model.viewState();
    m_status = new QWidget(this);
    m_status->setObjectName(QStringLiteral("statusRow"));
    auto *row = new QHBoxLayout(m_status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(statusSpacing);

    // The error look is only a default, since idle never gets here and every other kind overwrites
    // it.
    StatusLook look{MarkState::error, QString()};
    switch (m_shape.kind) {
    case Kind::recording:
        look = {m_shape.quickDictation ? MarkState::quickDictation : MarkState::recording,
                m_shape.quickDictation ? QStringLiteral("Dictating") : QStringLiteral("Recording")};
        break;
    case Kind::processing:
        look = {MarkState::transcribing, QStringLiteral("Processing")};
        break;
    case Kind::saved:
        look = {MarkState::saved, QStringLiteral("Saved")};
        break;
    case Kind::transcriptionFailed:
        look = {MarkState::error, QStringLiteral("Failed")};
        break;
    case Kind::permissionDenied:
        look = {MarkState::error, QStringLiteral("Mic access")};
        break;
    case Kind::idle:
        break;
    }
    m_mark = new VellicotLiveMark(markSize, look.mark, 0, m_status);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    // Stretches above and below the texts centre them vertically beside the mark.
    texts->addStretch();
    m_title = recorderstyle::label(look.title, 15, recorderstyle::heavy,
                                   QColor(255, 255, 255, qRound(255 * 0.94)), m_status);
    m_title->setObjectName(QStringLiteral("title"));
    texts->addWidget(m_title);
    if (m_shape.kind == Kind::recording) {
        auto *timer = new ElapsedTimeLabel(state.recordingState.startedAt(), m_status);
        timer->setFont(recorderstyle::font(14, recorderstyle::heavy, recorderstyle::Design::monospaced));
        recorderstyle::setTextColor(timer, recorderstyle::color(u"5eb8e8"));
        timer->setFixedWidth(timerWidth);
        m_subtitle = timer;
    } else {
        auto *subtitle = new ElidedLabel(m_status);
        subtitle->setFont(recorderstyle::font(11, recorderstyle::bold));
        recorderstyle::setTextColor(
            subtitle, m_shape.kind == Kind::saved ? recorderstyle::color(u"2f7f74", 0.95) : yellow(0.82));
        // The processing and saved subtitles are left empty here; updateDynamicParts fills them
        // from the state.
        if (m_shape.kind == Kind::transcriptionFailed)
            subtitle->setText(QStringLiteral("Try again"));
        else if (m_shape.kind == Kind::permissionDenied)
            subtitle->setText(QStringLiteral("Required"));
        m_subtitle = subtitle;
    }
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(m_subtitle);
    texts->addStretch();
    row->addLayout(texts);
}

void FloatingNotchRecorderView::buildActionRow()
{
    using Kind = RecordingState::Kind;
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("actionRow"));
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(actionSpacing);
    switch (m_shape.kind) {
    case Kind::recording:
        // Quick dictation offers no screenshot button, only cancel.
        if (!m_shape.quickDictation) {
            m_camera = new NotchIconButton(QStringLiteral("camera.fill"), yellow(), m_actions);
            m_camera->setObjectName(QStringLiteral("notchCamera"));
            connect(m_camera, &QAbstractButton::clicked, this,
                    &FloatingNotchRecorderView::openScreenshotPicker);
            row->addWidget(m_camera);
        }
        m_cancel = new NotchIconButton(QStringLiteral("xmark"), recorderstyle::color(u"9ba3ac"), m_actions);
        m_cancel->setObjectName(QStringLiteral("notchCancel"));
        m_cancel->setToolTip(QStringLiteral("Cancel recording (Esc)"));
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancelRecording(); });
        row->addWidget(m_cancel);
        break;
    case Kind::saved:
        m_categoryChip = new NotchCategoryChip(NotchCategoryChip::notchLook(), m_actions);
        m_categoryChip->setObjectName(QStringLiteral("notchCategoryChip"));
        connect(m_categoryChip, &QAbstractButton::clicked, this,
                &FloatingNotchRecorderView::openCategoryPicker);
        row->addWidget(m_categoryChip);
        m_undo = new NotchIconButton(QStringLiteral("arrow.uturn.backward"), yellow(), m_actions);
        m_undo->setObjectName(QStringLiteral("notchUndo"));
        m_undo->setToolTip(QStringLiteral("Undo save"));
        connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.deleteSavedNote(); });
        row->addWidget(m_undo);
        // The chip shows the saved note's category as soon as it comes on screen.
        syncSelectedCategory();
        break;
    case Kind::transcriptionFailed:
    // Both failure kinds offer a single button that opens the main window.
    case Kind::permissionDenied: {
        auto *button = new SymbolButton(mainWindowButtonSize, SymbolButton::Shape::circle, m_actions);
        button->setObjectName(QStringLiteral("notchMainWindow"));
        button->setSymbol(QStringLiteral("arrow.up.right"), 13, recorderstyle::heavy);
        button->setSymbolColor(yellow());
        button->setFill(yellow(0.12));
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.showMainWindow(); });
        row->addWidget(button);
        m_mainWindowButton = button;
        break;
    }
    // Processing has an empty action group.
    case Kind::idle:
    case Kind::processing:
        break;
    }
}

void FloatingNotchRecorderView::updateDynamicParts()
{
    const RecorderViewState &state = m_model.viewState();
    if (m_pickNotice) {
        // The actions cannot be reached while the pick holds the pointer.
        const bool waiting = state.screenshotPick.has_value();
        // While a pick is waiting, the notice replaces the action group in the same space.
        if (waiting) {
            m_pickNotice->setMode(*state.screenshotPick);
            m_pickNotice->setEscapes(state.screenshotPickEscapes);
        }
        m_pickNotice->setVisible(waiting);
        m_actions->setVisible(!waiting);
    }
    if (m_mark && m_shape.kind == RecordingState::Kind::recording)
        m_mark->setAudioLevel(state.audioLevel);
    if (m_shape.kind == RecordingState::Kind::processing && m_subtitle)
        m_subtitle->setText(state.processingMessage);
    if (m_shape.kind == RecordingState::Kind::saved && m_subtitle)
        m_subtitle->setText(state.autoPaste ? QStringLiteral("Ready to paste")
                                            : QStringLiteral("Stored in Vellicot"));
    if (m_camera) {
        m_camera->setForeground(state.hasPendingScreenshot ? recorderstyle::brandOrange() : yellow());
        const qint64 count = state.pendingScreenshotCount;
        m_camera->setBadge(count >= 1 ? std::optional<QString>(QString::number(count)) : std::nullopt);
        // For example, a count of 3 shows the badge 3 and the tooltip "3 screenshot(s) ready to
        // attach"; a count of 0 shows no badge.
        m_camera->setToolTip(count < 1
                                 ? QStringLiteral("Attach screenshot")
                                 : QString::number(count) + QStringLiteral(" screenshot(s) ready to attach"));
    }
    if (m_categoryChip) {
        // The chip is reset from m_selectedCategory on every apply, so it stays on the user's
        // pick.
        m_categoryChip->setCategory(m_selectedCategory);
        m_categoryChip->setToolTip(QStringLiteral("Category: ") + m_selectedCategory.displayName());
    }
}

void FloatingNotchRecorderView::syncSelectedCategory()
{
    const RecorderViewState &state = m_model.viewState();
    // Only the saved state carries a note. In every other kind m_selectedCategory keeps its
    // previous value.
    if (state.recordingState.is(RecordingState::Kind::saved))
        m_selectedCategory = state.recordingState.note().resolvedCategory(state.customCategories);
    if (m_categoryChip) {
        m_categoryChip->setCategory(m_selectedCategory);
        m_categoryChip->setToolTip(QStringLiteral("Category: ") + m_selectedCategory.displayName());
    }
}

QString FloatingNotchRecorderView::title() const
{
    return m_title ? m_title->text() : QString();
}

QString FloatingNotchRecorderView::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

void FloatingNotchRecorderView::openCategoryPicker()
{
    if (!m_categoryChip)
        return;
    // While the picker is open the saved state must not time out.
    m_model.holdSavedDismiss();
    m_showingCategoryPicker = true;
    auto *picker = new CategoryPicker(m_model.viewState().customCategories, m_selectedCategory,
                                      CategoryPicker::notchLook(),
                                      [this](const AnyCategory &category) { selectCategory(category); });
    m_categoryPopover = new RecorderPopover(picker, popoverBackground(), this);
    // Every way the popover closes ends up here, and that reschedules the dismiss.
    connect(m_categoryPopover, &RecorderPopover::closed, this, [this] { setCategoryPickerShown(false); });
    m_categoryPopover->openFor(m_categoryChip, RecorderPopover::ArrowEdge::bottom);
}

void FloatingNotchRecorderView::setCategoryPickerShown(bool shown)
{
    // This guard makes the call idempotent. selectCategory clears the flag, then closes the
    // popover; the closed signal comes back here and returns early, so scheduleSavedDismiss runs
    // once.
    if (m_showingCategoryPicker == shown)
        return;
    m_showingCategoryPicker = shown;
    if (!shown) {
        if (m_categoryPopover)
            m_categoryPopover->close();
        m_model.scheduleSavedDismiss();
    }
}

void FloatingNotchRecorderView::selectCategory(const AnyCategory &category)
{
    m_selectedCategory = category;
    if (m_categoryChip) {
        m_categoryChip->setCategory(category);
        m_categoryChip->setToolTip(QStringLiteral("Category: ") + category.displayName());
    }
    // The chip is updated before the model, so it shows the choice at once.
    m_model.changeSavedNoteCategory(category);
    setCategoryPickerShown(false);
}

void FloatingNotchRecorderView::openScreenshotPicker()
{
    if (!m_camera)
        return;
    m_showingScreenshotPicker = true;
    // The picker's done callback closes the popover and clears the flag itself.
    auto *picker = new ScreenshotModePicker(m_model, [this] {
        m_showingScreenshotPicker = false;
        if (m_screenshotPopover)
            m_screenshotPopover->close();
    });
    m_screenshotPopover = new RecorderPopover(picker, recorderstyle::color(u"1a1200"), this);
    connect(m_screenshotPopover, &RecorderPopover::closed, this,
            [this] { m_showingScreenshotPicker = false; });
    m_screenshotPopover->openFor(m_camera, RecorderPopover::ArrowEdge::bottom);
}

QRegion FloatingNotchRecorderView::outlineRegion() const
{
    // Uses the same path that paintEvent fills, turned into a region.
    return recorderstyle::regionOf(notchsurface::path(QRectF(rect())));
}

void FloatingNotchRecorderView::setShadowsShown(bool shown)
{
    recorderstyle::setShadowShown(this, shown);
}

void FloatingNotchRecorderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the notch path is filled; the translucent background leaves everything outside it
    // transparent.
    painter.fillPath(notchsurface::path(QRectF(rect())), Qt::black);
}
