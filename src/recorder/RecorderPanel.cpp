/*
 * Builds the recorder's floating window around a FloatingRecorderSurfaceView and keeps it shaped
 * and placed. refresh pushes the model into the surface, turns shadows on or off by compositing,
 * then cuts the window mask, and the desktop's compositingChanged signal runs it again. In free
 * mode a left press records where the pointer sits from the window's corner, each move emits
 * dragged with the corner that keeps that offset, and any release clears it, so the receiver of
 * dragged does the moving. moveEvent reports moves only while the window is shown.
 */
#include "recorder/RecorderPanel.h"

#include "recorder/FloatingRecorderSurfaceView.h"

#include "platform/FloatingWindowDesktop.h"

#include <QMouseEvent>

// Having no parent makes this a top-level window of its own, so the flags decide its stacking,
// frame and focus.
RecorderPanel::RecorderPanel(RecorderModel &model, FloatingWindowDesktop *desktop)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                  Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint)
    , m_surface(new FloatingRecorderSurfaceView(model, this))
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("recorderPanel"));
    setWindowTitle(QStringLiteral("Vellicot Recorder"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    // The panel never becomes the active window, and Qt shows tooltips only in active windows.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    if (m_desktop)
        connect(m_desktop, &FloatingWindowDesktop::compositingChanged, this, &RecorderPanel::refresh);
}

void RecorderPanel::configure(PillPositionMode mode)
{
    // Only free mode sets m_movable, so in notch mode a press falls through to QWidget and no drag
    // offset is ever recorded.
    m_movable = mode == PillPositionMode::free;
}

bool RecorderPanel::composited() const
{
    // A null desktop counts as composited, so shadows stay on and a notch view is left unmasked.
    return !m_desktop || m_desktop->compositing();
}

void RecorderPanel::refresh()
{
    m_surface->apply();
    const bool composited = this->composited();
    m_surface->setShadowsShown(composited);
    // A composited notch view gets no mask at all, and clearMask removes any cut left by an
    // earlier uncomposited refresh.
    if (composited && m_surface->notchView()) {
        clearMask();
        return;
    }
    // An empty pill (idle) keeps the last shape until the panel is hidden, so the whole
    // window never flashes up on a desktop without a compositor.
    const QRegion content = composited ? m_surface->contentRegion() : m_surface->outlineRegion();
    // Composited, the cut follows the surface's content region; without a compositor it follows
    // the outline region.
    if (!content.isEmpty())
        setMask(content);
}

void RecorderPanel::present()
{
    // winId() creates the native window if needed, so the desktop can prepare it before show.
    if (m_desktop)
        m_desktop->prepareToShow(quintptr(winId()));
    show();
    // raise after show puts the panel over windows already on top, since no window manager stacks
    // it.
    raise();
}

bool RecorderPanel::bypassesWindowManager() const
{
    return windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void RecorderPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        // Offset of the press from the window's top-left corner in global coordinates: a press at
        // (500,300) with the window at (450,280) stores (50,20).
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RecorderPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        // Pointer at (600,320) with offset (50,20) asks for the corner at (550,300); the window
        // itself is not moved here.
        Q_EMIT dragged(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void RecorderPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of any button ends the drag.
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void RecorderPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves of a hidden window, such as placement before present, emit nothing.
    if (isVisible())
        Q_EMIT moved();
}
