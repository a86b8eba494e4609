/*
 * Builds the tray popup's contents and keeps them in step with the application state. The top
 * holds a header with the logo and a status line. Below come the recording rows, an auto-paste row
 * shown only until accessibility is granted, a last-capture block with a preview and a copy row,
 * and the open and quit rows. refresh() sets every row's icon, title, colour and shortcut hint
 * from AppState. refreshLastCapture() remakes the preview only when the notes change. A one-second
 * timer, running only while a recording runs, redraws the elapsed time. Most rows emit
 * rowActivated so the popup closes. The copy row does not, so its "Copied!" state stays visible.
 */
#include "app/MenuBarMenuView.h"

#include "app/AppState.h"
#include "app/Colors.h"
#include "app/VellicotLogoMark.h"
#include "model/AnyCategory.h"
#include "model/NoiseMarkers.h"
#include "model/TextPreview.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "services/capture/PermissionsManager.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "storage/NoteStore.h"

#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Sizes are in device-independent pixels.
constexpr int rowHeight = 34;
constexpr int rowPadding = 14;
constexpr int rowSpacing = 9;
constexpr int iconFrame = 18;
constexpr int rowIconSize = 12;
constexpr int titleSize = 13;
constexpr int hintSize = 11;
constexpr int statusSize = 11;
constexpr int headerLogo = 28;
constexpr int sectionSize = 10;
constexpr int previewSize = 12;
// Alpha of the text-coloured overlay drawn under a pressed row.
constexpr qreal pressedOpacity = 0.06;
constexpr qreal sectionTracking = 0.8;
constexpr qreal dividerOpacity = 0.1;
// The preview shows at most this many lines. The last one is elided.
constexpr int previewLineCount = 2;

const QString middleDot = QStringLiteral(" \u00b7 ");

// The desktop's icon for each symbol the rows name.
QString iconNameFor(const QString &symbol)
{
    // A symbol with no entry maps to an empty name. When the theme has no icon for the name,
    // tintedIcon draws a filled dot instead.
    static const QHash<QString, QString> table{
        {QStringLiteral("stop.circle.fill"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste-symbolic")},
        {QStringLiteral("cursorarrow.click.2"), QStringLiteral("input-mouse-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows-symbolic")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown-symbolic")},
    };
    return table.value(symbol);
}

QColor primaryText(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor secondaryText(const QWidget *widget)
{
    return withAlpha(primaryText(widget), 0.6);
}

// Read at each call, so rows set again by refresh() follow a change of appearance.
QColor systemRed()
{
    return colorFromHex(isDarkAppearance() ? u"ff453a" : u"ff3b30");
}

QColor systemOrange()
{
    return colorFromHex(isDarkAppearance() ? u"ff9f0a" : u"ff9500");
}

// A pixel size rather than a point size, so text keeps the same size against the fixed row heights
// on any screen DPI.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// A symbolic icon tinted in one colour.
QPixmap tintedIcon(const QString &symbol, const QColor &color, int size, qreal dpr)
{
    const QIcon icon = QIcon::fromTheme(iconNameFor(symbol));
    // Backed at the device pixel ratio: a 12-point icon at ratio 2 is 24×24 pixels and stays
    // sharp.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (icon.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        return pixmap;
    }
    icon.paint(&painter, QRect(0, 0, size, size));
    // SourceIn keeps the icon's alpha and replaces all its colours with the one given. A
    // multicolour theme icon therefore comes out flat in the row's colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, size, size), color);
    return pixmap;
}

// A hairline in the popup's text colour, taken when it paints, so it shows in either
// appearance and follows a change at once.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(primaryText(this), dividerOpacity));
    }
};

// The text broken into at most previewLineCount lines of the given width, the last one elided.
QString previewLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once one line is kept, the next takes all the remaining text elided to the width instead
        // of being laid out. Text that would run to five lines ends in an ellipsis on line two,
        // and text that fits on one line yields a single line.
        if (lines.size() == previewLineCount - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimmed so the space the layout leaves at a word break does not end the line.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QString categoryDisplayName(NoteCategory category)
{
    return AnyCategory::system(category).displayName();
}

QString formatElapsed(qint64 seconds)
{
    // For example, 75 s gives "1:15". 3725 s gives hours 1, minutes padded to two digits, and
    // "1:02:05". Minutes are only zero-padded when hours come first.
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
}

} // namespace

MenuRow::MenuRow(QWidget *parent)
    : QAbstractButton(parent)
{
    // Taking no focus keeps the popup from drawing a focus frame on a row.
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void MenuRow::setRow(const QString &symbol, const QString &title, const QColor &color,
                     const std::optional<QString> &hint)
{
    m_symbol = symbol;
    m_title = title;
    m_color = color;
    m_hint = hint;
    // Also sets the button's own text, so code reading text() sees the current title.
    setText(title);
    update();
}

QSize MenuRow::sizeHint() const
{
    return {MenuBarMenuView::popupWidth, rowHeight};
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = primaryText(this);
    if (isDown())
        painter.fillRect(rect(), withAlpha(primary, pressedOpacity));
    // An invalid colour, as the open row passes, means the popup's text colour.
    const QColor color = m_color.isValid() ? m_color : primary;

    // With 14 px padding the 12 px icon sits centred in an 18 px frame at x 17. The title starts
    // at 14 + 18 + 9 = 41.
    int x = rowPadding;
    const QPixmap icon = tintedIcon(m_symbol, color, rowIconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(x + (iconFrame - rowIconSize) / 2.0, (height() - rowIconSize) / 2.0), icon);
    x += iconFrame + rowSpacing;

    qreal right = width() - rowPadding;
    if (m_hint) {
        painter.setFont(pixelFont(hintSize));
        painter.setPen(withAlpha(primary, 0.35));
        // Its exact advance: a rounded one can be a fraction short, and the hint's box would
        // clip its first glyph.
        const qreal hintWidth = QFontMetricsF(painter.font()).horizontalAdvance(*m_hint);
        painter.drawText(QRectF(right - hintWidth, 0, hintWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                         *m_hint);
        // The title's box ends a row spacing before the hint, so a long title is clipped rather
        // than drawn under the hint.
        right -= hintWidth + rowSpacing;
    }
    painter.setFont(pixelFont(titleSize));
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

MenuBarMenuView::MenuBarMenuView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setFixedWidth(popupWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(makeHeader());
    layout->addWidget(makeDivider());
    m_recordRow = new MenuRow(this);
    m_quickRow = new MenuRow(this);
    layout->addWidget(m_recordRow);
    layout->addWidget(m_quickRow);
    m_autoPasteDivider = makeDivider();
    m_autoPasteRow = new MenuRow(this);
    // Set once: its content never changes, and refresh() only shows or hides it.
    m_autoPasteRow->setRow(QStringLiteral("cursorarrow.click.2"), QStringLiteral("Enable Auto-paste"),
                           BrandColor::orange(), std::nullopt);
    layout->addWidget(m_autoPasteDivider);
    layout->addWidget(m_autoPasteRow);
    layout->addWidget(makeDivider());

    m_lastCapture = new QWidget(this);
    auto *block = new QVBoxLayout(m_lastCapture);
    block->setContentsMargins(0, 4, 0, 0);
    block->setSpacing(0);
    auto *section = new QLabel(QStringLiteral("Last Capture"), m_lastCapture);
    QFont sectionFont = pixelFont(sectionSize, QFont::Bold);
    sectionFont.setCapitalization(QFont::AllUppercase);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, sectionTracking);
    section->setFont(sectionFont);
    section->setContentsMargins(rowPadding, 8, rowPadding, 4);
    m_sectionHeader = section;
    m_lastCaptureText = new QLabel(m_lastCapture);
    m_lastCaptureText->setFont(pixelFont(previewSize));
    // The lines are broken by previewLines, so the label never wraps to a third.
    m_lastCaptureText->setWordWrap(false);
    m_lastCaptureText->setContentsMargins(rowPadding, 0, rowPadding, 6);
    // Parented to the last-capture block, so hiding the block when there are no notes also hides
    // the copy row.
    m_copyRow = new MenuRow(m_lastCapture);
    block->addWidget(section);
    block->addWidget(m_lastCaptureText);
    block->addWidget(m_copyRow);
    auto *lastDivider = makeDivider();
    // makeDivider parents to the view. Reparenting into the block makes this divider hide with it.
    lastDivider->setParent(m_lastCapture);
    block->addWidget(lastDivider);
    layout->addWidget(m_lastCapture);

    m_openRow = new MenuRow(this);
    m_openRow->setRow(QStringLiteral("macwindow"), QStringLiteral("Open Vellicot"), QColor(), std::nullopt);
    layout->addWidget(m_openRow);
    layout->addWidget(makeDivider());
    m_quitRow = new MenuRow(this);
    layout->addWidget(m_quitRow);
    layout->addStretch(1);

    connect(m_recordRow, &MenuRow::clicked, this, [this]() {
        toggleRecording(false);
        Q_EMIT rowActivated();
    });
    connect(m_quickRow, &MenuRow::clicked, this, [this]() {
        toggleRecording(true);
        Q_EMIT rowActivated();
    });
    connect(m_autoPasteRow, &MenuRow::clicked, this, [this]() {
        m_appState.permissionsManager()->openAccessibilitySettings();
        Q_EMIT rowActivated();
    });
    // Does not emit rowActivated: the popup stays open so the row can show "Copied!". With no
    // notes nothing is copied.
    connect(m_copyRow, &MenuRow::clicked, this, [this]() {
        const QList<Note> notes = m_appState.noteStore()->notes();
        if (!notes.isEmpty())
            copyLastTranscription(notes.first());
    });
    connect(m_openRow, &MenuRow::clicked, this, [this]() {
        m_appState.showMainWindow();
        Q_EMIT rowActivated();
    });
    // Forwarded rather than handled here. The tray controller ends the application on a later
    // turn.
    connect(m_quitRow, &MenuRow::clicked, this, &MenuBarMenuView::quitRequested);
    // The coordinator's change notice also relays the notes' and the permissions' changes; the
    // preview of the newest note is made again only when the notes change.
    connect(&m_appState, &AppState::changed, this, &MenuBarMenuView::refresh);
    connect(m_appState.noteStore(), &NoteStore::notesChanged, this, &MenuBarMenuView::refreshLastCapture);
    connect(m_appState.globalShortcuts(), &GlobalShortcuts::statusChanged, this, &MenuBarMenuView::refresh);
    // Only started by refresh() while recording, and stopped when recording ends.
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &MenuBarMenuView::updateStatusLine);
    // Both must run after every widget above exists. refresh() reaches m_status, which makeHeader
    // created first.
    refreshLastCapture();
    refresh();
}

QWidget *MenuBarMenuView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(rowPadding, 12, rowPadding, 12);
    row->setSpacing(10);
    row->addWidget(new VellicotLogoMark(headerLogo, header));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Vellicot"), header);
    title->setFont(pixelFont(titleSize, QFont::Black));
    // The label updateStatusLine() writes to. It exists only once the header is made.
    m_status = new QLabel(header);
    m_status->setFont(pixelFont(statusSize));
    texts->addWidget(title);
    texts->addWidget(m_status);
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

QWidget *MenuBarMenuView::makeDivider()
{
    return new Divider(this);
}

std::optional<QString> MenuBarMenuView::shortcutLabel(const QString &name) const
{
    const GlobalShortcuts *shortcuts = m_appState.globalShortcuts();
    // A binding that could not be grabbed (another program holds it, or the shortcut recorder
    // has them all suspended) is still the user's binding: only no binding shows no hint.
    if (!shortcuts)
        return std::nullopt;
    // Looked up by name among the global shortcuts. The hint is the binding's display text, such
    // as the key combination.
    const KeyBinding binding = shortcuts->binding(name);
    if (!binding.isValid())
        return std::nullopt;
    return binding.displayText();
}

QString MenuBarMenuView::statusText() const
{
    const RecordingState state = m_appState.recordingState();
    switch (state.kind()) {
    case RecordingState::Kind::recording: {
        // Clamped at zero, so a start time later than the clock's now (the clock set back) shows
        // 0:00 rather than a negative time.
        const qint64 seconds = qMax<qint64>(0, state.startedAt().secsTo(m_appState.clock().now()));
        return QStringLiteral("Recording") + middleDot + formatElapsed(seconds);
    }
    case RecordingState::Kind::processing:
        return QStringLiteral("Transcribing\u2026");
    case RecordingState::Kind::saved:
        return QStringLiteral("Saved") + middleDot + categoryDisplayName(state.note().category);
    case RecordingState::Kind::transcriptionFailed:
        return QStringLiteral("Transcription failed");
    case RecordingState::Kind::permissionDenied:
        return QStringLiteral("Microphone access required");
    case RecordingState::Kind::idle:
        break;
    }
    // Idle shows the number of stored notes, for example "3 captures".
    return QString::number(m_appState.noteStore()->notes().size()) + QStringLiteral(" captures");
}

void MenuBarMenuView::updateStatusLine()
{
    const RecordingState state = m_appState.recordingState();
    QColor color = secondaryText(this);
    // Font and colour start from the defaults at each call, so leaving the recording state drops
    // the bold, monospaced red of the timer.
    QFont font = pixelFont(statusSize);
    QString prefix;
    switch (state.kind()) {
    case RecordingState::Kind::recording:
        color = systemRed();
        font.setWeight(QFont::DemiBold);
        // A monospaced family keeps every digit one width, so the status line does not shift as
        // the timer ticks.
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
        prefix = QStringLiteral("\u25cf "); // the small red dot before the timer
        break;
    case RecordingState::Kind::saved:
        color = BrandColor::teal();
        break;
    case RecordingState::Kind::transcriptionFailed:
        color = systemOrange();
        break;
    case RecordingState::Kind::permissionDenied:
        color = systemRed();
        break;
    default:
        break;
    }
    m_status->setFont(font);
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, color);
    m_status->setPalette(p);
    m_status->setText(prefix + statusText());
}

bool MenuBarMenuView::lastCaptureShown() const
{
    // isHidden() reflects the block's own flag, so the answer holds while the popup itself is
    // closed.
    return !m_lastCapture->isHidden();
}

QString MenuBarMenuView::lastCaptureText() const
{
    return m_lastCaptureText->text();
}

void MenuBarMenuView::refresh()
{
    const RecordingState state = m_appState.recordingState();
    const bool recording = state.is(RecordingState::Kind::recording);
    // Not restarted when already running, which would put off the next tick at every change notice
    // during a recording.
    if (recording && !m_clockTimer.isActive())
        m_clockTimer.start();
    else if (!recording)
        m_clockTimer.stop();
    updateStatusLine();

    const std::optional<QString> recordHint = shortcutLabel(HotkeyManager::startRecordingName);
    if (recording)
        m_recordRow->setRow(QStringLiteral("stop.circle.fill"), QStringLiteral("Stop Recording"), systemRed(),
                            recordHint);
    else
        m_recordRow->setRow(QStringLiteral("mic.fill"), QStringLiteral("Start Recording"),
                            BrandColor::orange(), recordHint);
    const std::optional<QString> quickHint = shortcutLabel(HotkeyManager::quickDictationName);
    // Only a quick dictation offers to stop here. During an ordinary recording this row keeps its
    // normal title, though clicking it still stops that recording.
    if (recording && m_appState.quickDictationActive())
        m_quickRow->setRow(QStringLiteral("stop.circle.fill"), QStringLiteral("Stop Quick Dictation"),
                           systemRed(), quickHint);
    else
        m_quickRow->setRow(QStringLiteral("doc.on.clipboard"), QStringLiteral("Quick Dictation"),
                           colorFromHex(u"1a80c4"), quickHint);

    const bool accessibility = m_appState.permissionsManager()->accessibilityGranted();
    // Shown only until accessibility access is granted, since auto-paste needs it.
    m_autoPasteDivider->setHidden(accessibility);
    m_autoPasteRow->setHidden(accessibility);

    // Set again at each refresh, so these labels follow an appearance change that refresh()
    // follows.
    for (QLabel *label : {m_sectionHeader, m_lastCaptureText}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondaryText(this));
        label->setPalette(p);
    }
    if (m_copiedLast)
        m_copyRow->setRow(QStringLiteral("checkmark"), QStringLiteral("Copied!"), BrandColor::teal(),
                          std::nullopt);
    else
        m_copyRow->setRow(QStringLiteral("doc.on.clipboard"), QStringLiteral("Copy Last Transcription"),
                          BrandColor::orange(), std::nullopt);
    m_quitRow->setRow(QStringLiteral("power"), QStringLiteral("Quit Vellicot"), secondaryText(this),
                      std::nullopt);
}

QString MenuBarMenuView::lastCapturePreview(const Note &note)
{
    // Only the start of the newest note can reach the lines shown, and it may be megabytes
    // long: working out and laying out all of it would hold up the main thread at every change
    // of the notes.
    const int width = popupWidth - 2 * rowPadding;
    // Asks only for as much text as two lines of this width can hold, so a very long note is never
    // worked through whole.
    const QString preview = NoiseMarkers::displayTextPreview(note.transcriptClean, note.transcriptRaw,
                                                             TextPreview::length(previewLineCount, width));
    // simplified() turns newlines and runs of spaces into single spaces, so the lines break only
    // by width.
    return previewLines(preview.simplified(), pixelFont(previewSize), width);
}

void MenuBarMenuView::refreshLastCapture()
{
    const QList<Note> notes = m_appState.noteStore()->notes();
    // The block is hidden with no notes. The list's first note is the one previewed as the newest.
    m_lastCapture->setHidden(notes.isEmpty());
    m_lastCaptureText->setText(notes.isEmpty() ? QString() : lastCapturePreview(notes.first()));
}

void MenuBarMenuView::toggleRecording(bool quickDictation)
{
    // Either row stops whatever recording runs. The quick dictation flag only matters when
    // starting.
    if (m_appState.recordingState().is(RecordingState::Kind::recording))
        m_appState.stopRecording();
    else
        m_appState.startRecording(quickDictation);
}

void MenuBarMenuView::copyLastTranscription(const Note &note)
{
    // The clipboard gets the note's display text, not the shortened preview.
    m_appState.platform().clipboard->setText(note.displayText());
    m_copiedLast = true;
    refresh();
    // Not cancelled by a second copy: the first reset ends "Copied!" early, as intended.
    QTimer::singleShot(copiedResetMs, this, [this]() {
        m_copiedLast = false;
        refresh();
    });
}

void MenuBarMenuView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills with the palette's window colour, so the popup's background follows the palette the
    // controller sets on an appearance change.
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
