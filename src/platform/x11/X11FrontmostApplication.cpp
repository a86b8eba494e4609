#include "platform/x11/X11FrontmostApplication.h"

#include "platform/x11/X11WindowApplication.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11FrontmostApplication::X11FrontmostApplication(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
{
}

std::optional<unsigned long> X11FrontmostApplication::activeWindow()
{
    if (!m_connection)
        return std::nullopt;
    const auto window = X11WindowApplication::longProperty(
        m_connection->display(), m_connection->rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!window || *window == None)
        return std::nullopt;
    return window;
}

std::optional<RunningApplication> X11FrontmostApplication::frontmostApplication()
{
    const std::optional<unsigned long> window = activeWindow();
    if (!window)
        return std::nullopt;
    return X11WindowApplication::describeWindow(m_connection->display(), *window);
}

RunningApplication X11FrontmostApplication::withDesktopEntry(RunningApplication application) const
{
    return X11WindowApplication::withDesktopEntry(std::move(application));
}

std::optional<QString> X11FrontmostApplication::windowTitle(const RunningApplication &application)
{
    if (!m_connection || application.windowId == 0)
        return std::nullopt;
    if (auto title =
            X11WindowApplication::utf8Property(m_connection->display(), application.windowId, "_NET_WM_NAME"))
        return title;
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    XTextProperty property{nullptr, None, 0, 0};
    std::optional<QString> title;
    // WM_NAME may be STRING or COMPOUND_TEXT (Qt writes the latter).
    if (XGetWMName(display, application.windowId, &property) && trap.sync() == 0) {
        char **list = nullptr;
        int count = 0;
        if (property.nitems == 0) {
            title = QString();
        } else if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0 &&
                   list) {
            title = QString::fromUtf8(list[0]);
        }
        if (list)
            XFreeStringList(list);
    }
    if (property.value)
        XFree(property.value);
    return title;
}

bool X11FrontmostApplication::activate(const RunningApplication &application)
{
    if (!m_connection || application.windowId == 0)
        return false;
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, application.windowId, &attributes) || trap.sync() != 0)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = application.windowId;
    event.xclient.message_type = m_connection->atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // source: a pager, so the window manager does not refuse it
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    XSendEvent(display, m_connection->rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    return trap.sync() == 0;
}
