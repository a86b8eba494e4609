#include "platform/x11/X11FrontmostApplication.h"

#include "platform/xdg/DesktopEntries.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One XGetWindowProperty read of up to maxLongs 32-bit units; Xlib's copy of the data is freed
// with the reply.
struct PropertyReply
{
    PropertyReply(Display *display, unsigned long window, Atom property, long maxLongs, Atom requestedType)
    {
        unsigned long remaining = 0;
        status = XGetWindowProperty(display, window, property, 0, maxLongs, False, requestedType, &type,
                                    &format, &count, &remaining, &data);
    }
    PropertyReply(const PropertyReply &) = delete;
    PropertyReply &operator=(const PropertyReply &) = delete;
    ~PropertyReply()
    {
        if (data)
            XFree(data);
    }

    int status = BadImplementation;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char *data = nullptr;
};

} // namespace

X11FrontmostApplication::X11FrontmostApplication(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
{
}

std::optional<unsigned long> X11FrontmostApplication::activeWindow()
{
    if (!m_connection)
        return std::nullopt;
    const auto window = longProperty(m_connection->rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!window || *window == None)
        return std::nullopt;
    return window;
}

std::optional<unsigned long> X11FrontmostApplication::longProperty(unsigned long window, const char *name,
                                                                   unsigned long type)
{
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    const PropertyReply reply(display, window, m_connection->atom(name), 1, type);
    // Xlib hands 32-bit items back as longs.
    if (reply.status == Success && reply.type == type && reply.format == 32 && reply.count == 1 && reply.data)
        return *reinterpret_cast<unsigned long *>(reply.data);
    return std::nullopt;
}

std::optional<QString> X11FrontmostApplication::utf8Property(unsigned long window, const char *name)
{
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    const Atom utf8 = m_connection->atom("UTF8_STRING");
    // Titles are short; 64 KiB bounds what a hostile window can make us read.
    const PropertyReply reply(display, window, m_connection->atom(name), 16384, utf8);
    if (reply.status == Success && trap.sync() == 0 && reply.type == utf8 && reply.format == 8)
        return QString::fromUtf8(reinterpret_cast<const char *>(reply.data), qsizetype(reply.count));
    return std::nullopt;
}

std::optional<RunningApplication> X11FrontmostApplication::frontmostApplication()
{
    const std::optional<unsigned long> window = activeWindow();
    if (!window)
        return std::nullopt;
    Display *display = m_connection->display();
    RunningApplication application;
    application.windowId = *window;

    QString windowClass;
    {
        X11ErrorTrap trap(display);
        XClassHint hint{nullptr, nullptr};
        const Status ok = XGetClassHint(display, *window, &hint);
        // openbox leaves a destroyed window's id behind: the window is simply not there.
        if (trap.sync() == BadWindow)
            return std::nullopt;
        if (ok) {
            if (hint.res_class)
                windowClass = QString::fromLocal8Bit(hint.res_class);
        }
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }

    if (const auto pid = longProperty(*window, "_NET_WM_PID", XA_CARDINAL))
        application.processId = qint64(*pid);

    if (const auto gtkId = utf8Property(*window, "_GTK_APPLICATION_ID"); gtkId && !gtkId->isEmpty()) {
        application.applicationId = *gtkId;
    } else if (const auto desktopFile = utf8Property(*window, "_KDE_NET_WM_DESKTOP_FILE");
               desktopFile && !desktopFile->isEmpty()) {
        application.applicationId = *desktopFile;
    } else {
        application.applicationId = windowClass.toLower();
    }
    application.windowClass = windowClass;
    application.name = DesktopEntries::displayName(windowClass);
    return application;
}

QString X11FrontmostApplication::desktopEntryName(const RunningApplication &application) const
{
    return DesktopEntries::applicationName(application.applicationId, application.windowClass);
}

std::optional<QString> X11FrontmostApplication::windowTitle(const RunningApplication &application)
{
    if (!m_connection || application.windowId == 0)
        return std::nullopt;
    if (auto title = utf8Property(application.windowId, "_NET_WM_NAME"))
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
