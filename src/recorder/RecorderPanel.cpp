#include "recorder/RecorderPanel.h"

#include "recorder/FloatingRecorderSurfaceView.h"

#include <QMouseEvent>

namespace {

Qt::WindowFlags flagsFor(PillPositionMode mode)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
        Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (mode == PillPositionMode::notch)
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

} // namespace

RecorderPanel::RecorderPanel(RecorderModel &model)
    : QWidget(nullptr, flagsFor(PillPositionMode::free))
    , m_surface(new FloatingRecorderSurfaceView(model, this))
{
    setObjectName(QStringLiteral("recorderPanel"));
    setWindowTitle(QStringLiteral("Vellicot Recorder"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setFocusPolicy(Qt::NoFocus);
}

void RecorderPanel::configure(PillPositionMode mode)
{
    m_movable = mode == PillPositionMode::free;
    const Qt::WindowFlags wanted = flagsFor(mode);
    if (windowFlags() == wanted)
        return;
    // Changing the flags re-creates the native window, which hides it.
    const bool wasVisible = isVisible();
    const QPoint position = pos();
    setWindowFlags(wanted);
    move(position);
    if (wasVisible) {
        show();
        raise();
    }
}

void RecorderPanel::refresh()
{
    m_surface->apply();
    if (m_surface->notchView()) {
        clearMask();
        return;
    }
    // An empty pill (idle) keeps the last shape until the panel is hidden, so the whole
    // window never flashes up on a desktop without a compositor.
    const QRegion content = m_surface->contentRegion();
    if (!content.isEmpty())
        setMask(content);
}

bool RecorderPanel::bypassesWindowManager() const
{
    return windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void RecorderPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RecorderPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        Q_EMIT dragged(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void RecorderPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}
