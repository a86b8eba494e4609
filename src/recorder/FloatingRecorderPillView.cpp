/*
 * Builds and refreshes the free layout's pill from the model's view state. apply() derives a
 * RowShape and rebuilds the pill only when that shape changes. It then refreshes the parts that
 * change without a rebuild: the mark's audio level, the camera button, the saved toast and the
 * screenshot-pick notice. The pill and toast sit in a vertical stack between two stretches, while
 * the pick notice is placed by hand under the pill. contentRegion and outlineRegion report the
 * shown parts with and without room for shadows, and the camera button toggles a popover holding
 * the screenshot mode picker.
 */
#include "recorder/FloatingRecorderPillView.h"

#include "recorder/ContextChip.h"
#include "recorder/CountBadge.h"
#include "recorder/ElapsedTimeLabel.h"
#include "recorder/ElidedLabel.h"
#include "recorder/FloatingPillStyle.h"
#include "recorder/RecorderModel.h"
#include "recorder/RecorderPopover.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SavedToastView.h"
#include "recorder/ScreenshotModePicker.h"
#include "recorder/ScreenshotPickNotice.h"
#include "recorder/SymbolButton.h"
#include "recorder/TranscribingLabel.h"
#include "recorder/VellicotLiveMark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int stackSpacing = 8;
constexpr qreal liveMarkSize = 32;
constexpr qreal stateMarkSize = 28;
constexpr int recordingSpacing = 14;
constexpr int processingSpacing = 12;
constexpr int otherSpacing = 10;
constexpr int timerWidth = 54;
constexpr QSize cameraSize(24, 24);
constexpr qreal cameraBadgeOffset = 3;

struct PillColors
{
    QColor background;
    QColor border;
};

// Gives the fill and outline for each state. idle falls out of the switch to default colours,
// which are never used because rebuildRow returns before calling this for idle.
PillColors colorsFor(RecordingState::Kind kind, bool quickDictation)
{
    using Kind = RecordingState::Kind;
    switch (kind) {
    case Kind::recording:
        // While recording, quick dictation uses its own pair of colours.
        return quickDictation
            ? PillColors{recorderstyle::color(u"001824"), recorderstyle::color(u"1a80c4", 0.45)}
            : PillColors{recorderstyle::color(u"1a1000"), recorderstyle::color(u"ff8c00", 0.45)};
    case Kind::processing:
        return {recorderstyle::color(u"14100a"), recorderstyle::color(u"ffc940", 0.25)};
    case Kind::saved:
        return {Qt::white, recorderstyle::color(u"2f7f74", 0.25)};
    case Kind::transcriptionFailed:
        return {recorderstyle::color(u"1a0f00"), recorderstyle::color(u"ffc940", 0.3)};
    case Kind::permissionDenied: {
        // The platform's red.
        QColor red(255, 59, 48);
        red.setAlphaF(0.35f);
        return {recorderstyle::color(u"7a1515"), red};
    }
    case Kind::idle:
        break;
    }
    return {};
}

// Row spacing is 14 while recording, 12 while processing and 10 for every other kind.
int spacingFor(RecordingState::Kind kind)
{
    switch (kind) {
    case RecordingState::Kind::recording:
        return recordingSpacing;
    case RecordingState::Kind::processing:
        return processingSpacing;
    default:
        return otherSpacing;
    }
}

// Example: a count of 0 gives the plain prompt, and 3 gives "3 screenshot(s) ready to attach".
QString cameraTooltip(qint64 count)
{
    if (count < 1)
        return QStringLiteral("Attach screenshot");
    return QString::number(count) + QStringLiteral(" screenshot(s) ready to attach");
}

} // namespace

FloatingRecorderPillView::FloatingRecorderPillView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("pillView"));
    setFixedSize(viewSize);
    setAttribute(Qt::WA_TranslucentBackground);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(stackSpacing);
    // The pill and the toast sit centred between two stretches.
    m_stack->addStretch();
    m_stack->addStretch();
    // Placed by hand under the pill, outside the stack: its coming and going moves nothing.
    m_pickNotice = new ScreenshotPickNotice(this);
    m_pickNotice->hide();
    // The view starts at idle with no pill. apply() below builds a pill only if the model is
    // already in another state.
    m_shape.kind = RecordingState::Kind::idle;
    apply();
}

FloatingRecorderPillView::~FloatingRecorderPillView()
{
    // The popover is disconnected first, so its closed signal cannot reach this view while the
    // view is being destroyed.
    if (m_screenshotPopover) {
        m_screenshotPopover->disconnect(this);
        delete m_screenshotPopover;
    }
}

// Only the fields that need a new row go into the shape; updateDynamicParts refreshes everything
// else. Context is recorded only while recording, with a non-general context and a known app name.
FloatingRecorderPillView::RowShape FloatingRecorderPillView::shapeOf() const
{
    const RecorderViewState &state = m_model.viewState();
    RowShape shape;
    shape.kind = state.recordingState.kind();
    switch (shape.kind) {
    case RecordingState::Kind::recording:
        shape.quickDictation = state.quickDictationActive;
        if (state.capturedContext != CaptureContext::general && state.detectedContext.appName) {
            shape.context = int(state.capturedContext);
            shape.contextApp = *state.detectedContext.appName;
        }
        break;
    case RecordingState::Kind::saved:
        shape.autoPaste = state.autoPaste;
        shape.pasteKeyName = state.pasteKeyName;
        break;
    case RecordingState::Kind::transcriptionFailed:
        shape.failureText = state.recordingState.message();
        break;
    default:
        break;
    }
    return shape;
}

void FloatingRecorderPillView::apply()
{
    const RowShape shape = shapeOf();
    // The second test rebuilds when no pill exists for a non-idle shape, even if the shapes
    // compare equal.
    if (!(shape == m_shape) || (!m_pill && shape.kind != RecordingState::Kind::idle)) {
        m_shape = shape;
        rebuildRow();
    }
    updateDynamicParts();
    updateToast();
    updatePickNotice();
}

void FloatingRecorderPillView::rebuildRow()
{
    // Any open screenshot popover belongs to the old camera button, so it is closed and its flag
    // cleared.
    if (m_screenshotPopover)
        m_screenshotPopover->close();
    m_showingScreenshotPicker = false;
    // The pill's widgets were created with the pill as parent and go with it, so the raw pointers
    // to them are reset here.
    delete m_pill;
    m_pill = nullptr;
    m_mark = nullptr;
    m_camera = nullptr;
    m_cameraBadge = nullptr;
    if (m_shape.kind == RecordingState::Kind::idle)
        return;
    const PillColors colors = colorsFor(m_shape.kind, m_shape.quickDictation);
    m_pill = new FloatingPillStyle(colors.background, colors.border, spacingFor(m_shape.kind), this);
    m_pill->setObjectName(QStringLiteral("pill"));
    switch (m_shape.kind) {
    case RecordingState::Kind::recording:
        buildRecordingRow();
        break;
    case RecordingState::Kind::processing:
        buildProcessingRow();
        break;
    case RecordingState::Kind::saved:
        buildSavedRow();
        break;
    case RecordingState::Kind::transcriptionFailed:
        buildFailureRow();
        break;
    case RecordingState::Kind::permissionDenied:
        buildPermissionRow();
        break;
    case RecordingState::Kind::idle:
        break;
    }
    // Index 1 lies between the constructor's two stretches, which keeps the pill centred in the
    // stack.
    m_stack->insertWidget(1, m_pill, 0, Qt::AlignHCenter);
    recorderstyle::setShadowShown(m_pill, m_shadowsShown);
    m_pill->show();
}

void FloatingRecorderPillView::buildRecordingRow()
{
    const RecorderViewState &state = m_model.viewState();
    const bool quick = m_shape.quickDictation;
    QHBoxLayout *row = m_pill->row();
    row->addStretch();
    // The mark's state follows quick dictation, and it starts at the current audio level. Later
    // levels come through updateDynamicParts.
    m_mark = new VellicotLiveMark(liveMarkSize, quick ? MarkState::quickDictation : MarkState::recording,
                                  state.audioLevel, m_pill);
    row->addWidget(m_mark);

    auto *times = new QVBoxLayout;
    times->setSpacing(1);
    times->addStretch();
    if (quick)
        times->addWidget(recorderstyle::label(QStringLiteral("Quick Dictation"), 10, recorderstyle::semibold,
                                              recorderstyle::color(u"5eb8e8", 0.7), m_pill));
    auto *timer = new ElapsedTimeLabel(state.recordingState.startedAt(), m_pill);
    timer->setObjectName(QStringLiteral("elapsedTime"));
    timer->setFont(recorderstyle::font(13, recorderstyle::semibold, recorderstyle::Design::monospaced));
    recorderstyle::setTextColor(timer, recorderstyle::color(quick ? u"5eb8e8" : u"ffc940"));
    timer->setFixedWidth(timerWidth);
    times->addWidget(timer);
    times->addStretch();
    row->addLayout(times);

    // A context chip appears only when shapeOf found a context. Its stretch of 1 lets it take the
    // row's spare width.
    if (m_shape.context >= 0)
        row->addWidget(new ContextChip(CaptureContext(m_shape.context), m_shape.contextApp, m_pill), 1);
    row->addStretch();

    // Quick dictation gets no camera, so m_camera stays null and updateDynamicParts skips the
    // camera part.
    if (!quick) {
        m_camera = new SymbolButton(cameraSize, SymbolButton::Shape::circle, m_pill);
        m_camera->setObjectName(QStringLiteral("pillCamera"));
        m_camera->setSymbol(QStringLiteral("camera"), 12, recorderstyle::semibold);
        connect(m_camera, &QAbstractButton::clicked, this, &FloatingRecorderPillView::toggleScreenshotPicker);
        row->addWidget(m_camera);
        m_cameraBadge = new CountBadge(m_camera, recorderstyle::color(u"34c759"), cameraBadgeOffset);
    }
}

void FloatingRecorderPillView::buildProcessingRow()
{
    QHBoxLayout *row = m_pill->row();
    row->addStretch();
    m_mark = new VellicotLiveMark(liveMarkSize, MarkState::transcribing, 0, m_pill);
    row->addWidget(m_mark);
    // The label's frames run from no dots to three.
    auto *label = new TranscribingLabel({QStringLiteral("Transcribing"), QStringLiteral("Transcribing."),
                                         QStringLiteral("Transcribing.."), QStringLiteral("Transcribing...")},
                                        m_pill);
    label->setObjectName(QStringLiteral("transcribingLabel"));
    row->addWidget(label);
    row->addStretch();
}

void FloatingRecorderPillView::buildSavedRow()
{
    QHBoxLayout *row = m_pill->row();
    row->addStretch();
    m_mark = new VellicotLiveMark(stateMarkSize, MarkState::saved, 0, m_pill);
    row->addWidget(m_mark);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addStretch();
    texts->addWidget(recorderstyle::label(QStringLiteral("Saved"), 13, recorderstyle::bold,
                                          recorderstyle::color(u"2f7f74"), m_pill));
    // The paste hint appears only when auto-paste is on, and it names the key stored in the shape.
    if (m_shape.autoPaste)
        texts->addWidget(
            recorderstyle::label(QStringLiteral("Press %1 if it didn't paste").arg(m_shape.pasteKeyName), 9,
                                 recorderstyle::medium, recorderstyle::color(u"2f7f74", 0.6), m_pill));
    texts->addStretch();
    row->addLayout(texts);
    row->addStretch();
}

void FloatingRecorderPillView::buildFailureRow()
{
    QHBoxLayout *row = m_pill->row();
    row->addStretch();
    m_mark = new VellicotLiveMark(stateMarkSize, MarkState::error, 0, m_pill);
    row->addWidget(m_mark);
    auto *text = new ElidedLabel(m_pill);
    text->setObjectName(QStringLiteral("failureText"));
    // An empty failure message falls back to a fixed text.
    text->setText(m_shape.failureText.isEmpty() ? QStringLiteral("Transcription failed")
                                                : m_shape.failureText);
    text->setFont(recorderstyle::font(12, recorderstyle::semibold));
    recorderstyle::setTextColor(text, recorderstyle::color(u"ffc940"));
    row->addWidget(text, 1);
    row->addStretch();
}

void FloatingRecorderPillView::buildPermissionRow()
{
    QHBoxLayout *row = m_pill->row();
    row->addStretch();
    m_mark = new VellicotLiveMark(stateMarkSize, MarkState::error, 0, m_pill);
    row->addWidget(m_mark);
    // Where the text is wider than the pill it wraps rather than lose its end.
    auto *text = recorderstyle::label(QStringLiteral("Microphone access required"), 13,
                                      recorderstyle::semibold, Qt::white, m_pill);
    text->setObjectName(QStringLiteral("permissionText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    row->addStretch();
}

void FloatingRecorderPillView::updateDynamicParts()
{
    const RecorderViewState &state = m_model.viewState();
    // Only the recording mark follows the audio level. The other marks were built with a level of
    // 0.
    if (m_mark && m_shape.kind == RecordingState::Kind::recording)
        m_mark->setAudioLevel(state.audioLevel);
    if (m_camera) {
        // A pending screenshot switches the hue and raises the symbol's alpha from 0.65 to 1. The
        // fill uses the same hue at 0.12.
        const QStringView hue = state.hasPendingScreenshot ? u"34c759" : u"ffc940";
        m_camera->setSymbolColor(recorderstyle::color(hue, state.hasPendingScreenshot ? 1.0 : 0.65));
        m_camera->setFill(recorderstyle::color(hue, 0.12));
        m_camera->setToolTip(cameraTooltip(state.pendingScreenshotCount));
        // Counts below 1 leave the badge empty. For example, 0 gives no text and 2 gives "2".
        m_cameraBadge->setText(
            state.pendingScreenshotCount >= 1 ? QString::number(state.pendingScreenshotCount) : QString());
    }
}

void FloatingRecorderPillView::updateToast()
{
    const RecordingState &state = m_model.viewState().recordingState;
    // The toast exists only in the saved state, and leaving that state deletes it.
    if (!state.is(RecordingState::Kind::saved)) {
        delete m_toast;
        m_toast = nullptr;
        return;
    }
    if (m_toast) {
        m_toast->apply();
        return;
    }
    // The toast is made once per stay in the saved state, with that state's note. Later calls to
    // apply only refresh it.
    m_toast = new SavedToastView(m_model, state.note(), this);
    // Hidden while a pick waits, it keeps its room, so that the pill stays where it is.
    QSizePolicy policy = m_toast->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_toast->setSizePolicy(policy);
    // Index 2 puts the toast just after the pill, still between the stretches. Without a pill,
    // index 1 puts it where the pill would be.
    m_stack->insertWidget(m_pill ? 2 : 1, m_toast, 0, Qt::AlignHCenter);
    recorderstyle::setShadowShown(m_toast, m_shadowsShown);
    m_toast->show();
}

void FloatingRecorderPillView::updatePickNotice()
{
    const RecorderViewState &state = m_model.viewState();
    // The notice shows only while a pill exists to place it under.
    const bool waiting = state.screenshotPick && m_pill;
    if (waiting) {
        m_pickNotice->setMode(*state.screenshotPick);
        m_pickNotice->setEscapes(state.screenshotPickEscapes);
    }
    recorderstyle::setShadowShown(m_pickNotice, m_shadowsShown);
    // The toast's controls cannot be reached while the pick holds the pointer; the notice
    // takes the top of its place.
    if (m_toast)
        m_toast->setVisible(!waiting);
    if (waiting) {
        // The stack is activated first so the pill's geometry is current before the notice is
        // placed from it.
        m_stack->activate();
        const QSize size = m_pickNotice->sizeHint();
        // The notice is centred across the view and sits one stack spacing below the pill.
        // Example: if the pill's bottom() is 100, the notice's top is 100 + 1 + 8 = 109.
        m_pickNotice->setGeometry((width() - size.width()) / 2,
                                  m_pill->geometry().bottom() + 1 + stackSpacing, size.width(),
                                  size.height());
    }
    m_pickNotice->setVisible(waiting);
}

QRegion FloatingRecorderPillView::contentRegion()
{
    // Room for the glow and the shadow, which fall below the shapes.
    const QMargins shadow(12, 8, 12, 20);
    m_stack->activate();
    QRegion region;
    for (QWidget *part : {static_cast<QWidget *>(m_pill), static_cast<QWidget *>(m_toast),
                          static_cast<QWidget *>(m_pickNotice)}) {
        // The test uses isHidden rather than isVisible, so a part counts unless it was itself
        // hidden, even while the view is not on screen.
        if (part && !part->isHidden())
            region += part->geometry().marginsAdded(shadow);
    }
    return region.intersected(rect());
}

QRegion FloatingRecorderPillView::outlineRegion()
{
    // Unlike contentRegion, this adds no shadow margins and is not clipped: it is the capsule of
    // each shown part.
    m_stack->activate();
    QRegion region;
    for (QWidget *part : {static_cast<QWidget *>(m_pill), static_cast<QWidget *>(m_toast),
                          static_cast<QWidget *>(m_pickNotice)}) {
        if (part && !part->isHidden())
            region += recorderstyle::regionOf(recorderstyle::capsule(QRectF(part->geometry())));
    }
    return region;
}

void FloatingRecorderPillView::setShadowsShown(bool shown)
{
    // The flag is stored so that the pill, toast and notice built or refreshed later get the same
    // setting.
    m_shadowsShown = shown;
    recorderstyle::setShadowShown(m_pill, shown);
    recorderstyle::setShadowShown(m_toast, shown);
    recorderstyle::setShadowShown(m_pickNotice, shown);
}

QString FloatingRecorderPillView::cameraBadge() const
{
    return m_cameraBadge ? m_cameraBadge->text() : QString();
}

void FloatingRecorderPillView::toggleScreenshotPicker()
{
    // A second press closes the open popover and ends the toggle.
    if (m_showingScreenshotPicker) {
        if (m_screenshotPopover)
            m_screenshotPopover->close();
        m_showingScreenshotPicker = false;
        return;
    }
    if (!m_camera)
        return;
    m_showingScreenshotPicker = true;
    // The picker's callback clears the flag and closes the popover.
    auto *picker = new ScreenshotModePicker(m_model, [this] {
        m_showingScreenshotPicker = false;
        if (m_screenshotPopover)
            m_screenshotPopover->close();
    });
    m_screenshotPopover = new RecorderPopover(picker, recorderstyle::color(u"1a1200"), this);
    // However the popover closes, the flag is reset, so the next press opens a new one.
    connect(m_screenshotPopover, &RecorderPopover::closed, this,
            [this] { m_showingScreenshotPicker = false; });
    m_screenshotPopover->openFor(m_camera, RecorderPopover::ArrowEdge::bottom);
}
