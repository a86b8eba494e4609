#include "platform/x11/X11FloatingWindowDesktop.h"

#include <X11/extensions/Xfixes.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>

namespace {

// EWMH's "all desktops".
constexpr unsigned long allDesktops = 0xFFFFFFFF;

} // namespace

X11FloatingWindowDesktop::X11FloatingWindowDesktop(std::shared_ptr<X11Connection> connection, QObject *parent)
    : FloatingWindowDesktop(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    Display *display = m_connection->display();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    m_selection = m_connection->atom(name.constData());
    int errorBase = 0;
    if (XFixesQueryExtension(display, &m_fixesEventBase, &errorBase)) {
        XFixesSelectSelectionInput(display, m_connection->rootWindow(), m_selection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        m_connection->addHandler(this);
    } else {
        m_fixesEventBase = -1;
    }
    m_compositing = readCompositing();
}

X11FloatingWindowDesktop::~X11FloatingWindowDesktop()
{
    if (m_connection && m_fixesEventBase >= 0)
        m_connection->removeHandler(this);
}

bool X11FloatingWindowDesktop::readCompositing() const
{
    return XGetSelectionOwner(m_connection->display(), m_selection) != None;
}

void X11FloatingWindowDesktop::handleXEvent(_XEvent &event)
{
    if (event.type != m_fixesEventBase + XFixesSelectionNotify)
        return;
    const auto &notify = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    if (notify.selection != m_selection)
        return;
    const bool now = readCompositing();
    if (now == m_compositing)
        return;
    m_compositing = now;
    Q_EMIT compositingChanged();
}

void X11FloatingWindowDesktop::prepareToShow(quintptr window)
{
    if (!m_connection || window == 0)
        return;
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    const unsigned long desktop = allDesktops;
    XChangeProperty(display, window, m_connection->atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&desktop), 1);
    // Qt adds its own states to these when it maps the window.
    const std::array<Atom, 3> states{m_connection->atom("_NET_WM_STATE_STICKY"),
                                     m_connection->atom("_NET_WM_STATE_ABOVE"),
                                     m_connection->atom("_NET_WM_STATE_SKIP_TASKBAR")};
    XChangeProperty(display, window, m_connection->atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states.data()), int(states.size()));
    trap.sync();
}
