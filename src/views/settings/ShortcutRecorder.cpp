/*
 * A clickable field that shows the combination bound to one named global shortcut and records a
 * new one. A left click, or a plain Space, Return or Enter, starts recording and suspends the
 * global shortcuts. While recording, held modifiers show as they change, and the first other key
 * is bound through GlobalShortcuts, resets the binding (Backspace), cancels (Escape) or is refused
 * with a reason while listening goes on. Every end of recording except destruction runs
 * finishRecording, which lifts the suspension. Colours come from the Look given to setLook; the
 * shortcut's status picks the warning colour and the tooltip.
 */
#include "views/settings/ShortcutRecorder.h"

#include "services/desktop/GlobalShortcuts.h"
#include "views/common/WholeTextWidth.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

namespace {

constexpr int controlHeight = 26;
constexpr int narrowestWidth = 120;
constexpr int horizontalPadding = 12;
constexpr int fontPixelSize = 12;
constexpr qreal outlineWidth = 1.0;
// The focus mark runs inside the outline.
constexpr qreal focusInset = 1.5;

// sizeHint reserves room for the listening, duplicate and placeholder texts as well as the current
// one, so the width stays steady as the text switches.
const QString listeningText = QStringLiteral("Press keys…");
const QString duplicateText = QStringLiteral("Used by the other shortcut");
const QString needsModifierText = QStringLiteral("Add Ctrl, Alt or Super");
const QString unknownKeyText = QStringLiteral("Key not supported");

// These keys only change or lock state. Pressing or releasing one while recording updates the
// held-modifier text instead of recording anything.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The control text is always 12 pixels and demibold, keeping the base font's family whatever its
// size.
QFont controlFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(fontPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts &shortcuts, const QString &shortcutName, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(&shortcuts)
    , m_name(shortcutName)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(shortcutName);
    // Only status changes for this recorder's own name refresh its tooltip and repaint it.
    connect(&shortcuts, &GlobalShortcuts::statusChanged, this, [this](const QString &name) {
        if (name == m_name) {
            updateToolTip();
            update();
        }
    });
    updateToolTip();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Never leave the application's shortcuts switched off behind a closed panel.
    if (m_recording && m_shortcuts)
        m_shortcuts->setSuspended(false);
}

void ShortcutRecorder::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    updateGeometry();
    update();
}

void ShortcutRecorder::setLook(const Look &look)
{
    m_look = look;
    update();
}

void ShortcutRecorder::startRecording()
{
    // A second start while recording does nothing, so the suspension is taken only once. It is
    // paired with setSuspended(false) in finishRecording and in the destructor.
    if (m_recording || !m_shortcuts)
        return;
    m_recording = true;
    // Clears what the last recording left, so an old refusal is not shown again.
    m_heldText.clear();
    m_refusal.clear();
    m_shortcuts->setSuspended(true);
    // The control has the focus, so the keys come to it; a keyboard grab is not taken, as Qt
    // on X11 can leave it held after releasing, which would shut out every shortcut.
    setFocus(Qt::MouseFocusReason);
    update();
    Q_EMIT recordingChanged(true);
}

void ShortcutRecorder::cancelRecording()
{
    if (m_recording)
        finishRecording();
}

void ShortcutRecorder::finishRecording()
{
    // m_refusal is left as it is: outside recording neither displayText nor the text colour reads
    // it, and startRecording clears it.
    m_recording = false;
    m_heldText.clear();
    if (m_shortcuts)
        m_shortcuts->setSuspended(false);
    updateToolTip();
    update();
    Q_EMIT recordingChanged(false);
}

QString ShortcutRecorder::displayText() const
{
    // While recording, held modifiers win, then the last refusal, then the listening prompt.
    // Pressing Ctrl after a refusal shows "Ctrl+…", and releasing it shows the refusal again.
    if (m_recording) {
        if (!m_heldText.isEmpty())
            return m_heldText;
        return m_refusal.isEmpty() ? listeningText : m_refusal;
    }
    if (!m_shortcuts)
        return m_placeholder;
    const KeyBinding binding = m_shortcuts->binding(m_name);
    if (binding.isValid())
        return binding.displayText();
    // With no valid binding, a name cleared by a clash shows the duplicate text; any other case
    // shows the placeholder.
    return m_shortcuts->wasClearedByClash(m_name) ? duplicateText : m_placeholder;
}

QSize ShortcutRecorder::sizeHint() const
{
    const QFont textFont = controlFont(font());
    // Starting from 120 less the padding keeps the hint at 120 or more.
    int widest = narrowestWidth - 2 * horizontalPadding;
    for (const QString &text : {displayText(), listeningText, duplicateText, m_placeholder})
        widest = qMax(widest, wholeTextWidth(textFont, text));
    return QSize(widest + 2 * horizontalPadding, controlHeight);
}

QSize ShortcutRecorder::minimumSizeHint() const
{
    return QSize(narrowestWidth, controlHeight);
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame =
        QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    // A radius of half the height gives fully round ends.
    const qreal radius = frame.height() / 2;
    painter.setPen(QPen(m_recording ? m_look.accent : m_look.outline, outlineWidth));
    painter.setBrush(m_look.fill);
    painter.drawRoundedRect(frame, radius, radius);

    const bool hasBinding = m_shortcuts && m_shortcuts->binding(m_name).isValid();
    QColor textColor = m_look.text;
    // While recording, the text is in the accent unless a refusal shows with no modifiers held,
    // which is in warning. Otherwise a clash-cleared name is in warning, an unbound one in the
    // placeholder colour, and a bound shortcut that is not Active in warning, except while the
    // shortcuts are suspended.
    if (m_recording)
        textColor = m_refusal.isEmpty() || !m_heldText.isEmpty() ? m_look.accent : m_look.warning;
    else if (!hasBinding)
        textColor =
            m_shortcuts && m_shortcuts->wasClearedByClash(m_name) ? m_look.warning : m_look.placeholder;
    else if (m_shortcuts->status(m_name) != GlobalShortcuts::Status::Active && !m_shortcuts->isSuspended())
        textColor = m_look.warning;
    painter.setPen(textColor);
    painter.setFont(controlFont(font()));
    const QRect textRect = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     elidedToWidth(painter.font(), displayText(), textRect.width()));
    const QRectF inside = frame.adjusted(focusInset, focusInset, -focusInset, -focusInset);
    m_focusMark.paint(painter, inside, inside.height() / 2);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    // Only the left button toggles recording; a left click while recording cancels it.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_recording)
        cancelRecording();
    else
        startRecording();
}

bool ShortcutRecorder::event(QEvent *event)
{
    // Tab and Backtab would otherwise move the focus away instead of being recorded.
    if (m_recording && event->type() == QEvent::KeyPress) {
        // The key goes straight to keyPressEvent and is reported as handled, so QWidget::event
        // never turns Tab into a focus change.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        // Only a plain Space or Return: a combination pressed on the field (the shortcut just
        // recorded, tried out) must reach the global shortcuts, not switch them off again.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain &&
            (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
             event->key() == Qt::Key_Enter)) {
            startRecording();
            return;
        }
        return QWidget::keyPressEvent(event);
    }
    // The key is accepted before any test below, so while recording no key reaches the parent,
    // even one that is then ignored.
    event->accept();
    // Auto-repeat is skipped, so holding a key neither records it twice nor repeats a refusal.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (isModifierKey(key)) {
        showHeldModifiers(modifiers);
        return;
    }
    // Escape and Backspace have their meaning only without modifiers; with any modifier they are
    // recorded like other keys.
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape) {
        cancelRecording();
        return;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Backspace) {
        // A failed reset shows the duplicate text and recording goes on, so another key can still
        // be pressed.
        if (!m_shortcuts->resetToDefault(m_name)) {
            refuse(duplicateText);
            return;
        }
        finishRecording();
        // The signal carries the binding as read back after the reset.
        Q_EMIT bindingChanged(m_shortcuts->binding(m_name));
        return;
    }
    handleRecordedKey(key, modifiers);
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_recording)
        return QWidget::keyReleaseEvent(event);
    event->accept();
    // Releasing a modifier shows the ones still held; releasing any other key is only accepted.
    if (isModifierKey(event->key()))
        showHeldModifiers(event->modifiers());
}

void ShortcutRecorder::handleRecordedKey(int key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<KeyBinding> binding = KeyBinding::fromQtKey(key, modifiers);
    if (!binding) {
        // Shift alone does not count here, so a refused combination with only Shift gets the
        // modifier hint, and one with Ctrl, Alt or Super gets the unsupported text.
        const bool hasTrigger = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        refuse(hasTrigger ? unknownKeyText : needsModifierText);
        return;
    }
    // The facility refuses a combination the other shortcut holds: one press would start and
    // stop a recording at once.
    if (!m_shortcuts->setBinding(m_name, *binding)) {
        refuse(duplicateText);
        return;
    }
    // Recording is finished before the signal, so its listeners see the shortcuts already resumed.
    finishRecording();
    Q_EMIT bindingChanged(*binding);
}

void ShortcutRecorder::refuse(const QString &reason)
{
    m_refusal = reason;
    // Held text is cleared so the refusal shows at once even while modifiers are still down.
    // Recording continues after a refusal.
    m_heldText.clear();
    update();
    Q_EMIT refused(reason);
}

void ShortcutRecorder::showHeldModifiers(Qt::KeyboardModifiers modifiers)
{
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Super");
    // Ctrl and Shift held give "Ctrl+Shift+…" in this fixed order, whatever order they were
    // pressed in. With no modifiers held the text is cleared.
    m_heldText = parts.isEmpty() ? QString() : parts.join(QLatin1Char('+')) + QStringLiteral("+…");
    update();
}

// Focus lost for PopupFocusReason leaves recording running; any other focus loss cancels it before
// the base handler runs.
void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    // A popup or another window taking the focus ends listening, so the shortcuts come back.
    if (m_recording && event->reason() != Qt::PopupFocusReason)
        cancelRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorder::updateToolTip()
{
    if (!m_shortcuts)
        return;
    // Taken, Duplicate and Unsupported each get their own explanation; every other status gets the
    // usage hint.
    switch (m_shortcuts->status(m_name)) {
    case GlobalShortcuts::Status::Taken:
        setToolTip(QStringLiteral("Another program already uses this combination"));
        break;
    case GlobalShortcuts::Status::Duplicate:
        setToolTip(QStringLiteral("The other shortcut had the same combination, so this one was cleared; "
                                  "click and press a new one"));
        break;
    case GlobalShortcuts::Status::Unsupported:
        setToolTip(QStringLiteral("This combination cannot be used on this keyboard"));
        break;
    default:
        setToolTip(QStringLiteral("Click and press a key combination; Backspace restores the default"));
        break;
    }
}
