/*
 * Reads what X properties say about a client window and turns it into a RunningApplication.
 * PropertyReply wraps one XGetWindowProperty call. longListProperty, longProperty and utf8Property
 * check its status, type and format under an X error trap and give nothing on any mismatch.
 * describeWindow needs the WM_CLASS hint first, then takes the id from the GTK property, else the
 * KDE one, else the class. withDesktopEntry adds the desktop entry's name and further ids, and
 * describe chains the two.
 */
#include "platform/x11/X11WindowApplication.h"

#include "platform/x11/X11Connection.h"
#include "platform/xdg/DesktopEntries.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Titles and ids are short; 64 KiB bounds what a hostile window can make us read.
constexpr long largestTextLongs = 16384;

// One XGetWindowProperty read of up to maxLongs 32-bit units; Xlib's copy of the data is freed
// with the reply.
struct PropertyReply
{
    // Reads from offset 0 with delete False, so the property stays on the window; a longer value
    // is cut at maxLongs units and the remainder is ignored.
    PropertyReply(Display *display, unsigned long window, Atom property, long maxLongs, Atom requestedType)
    {
        unsigned long remaining = 0;
        status = XGetWindowProperty(display, window, property, 0, maxLongs, False, requestedType, &type,
                                    &format, &count, &remaining, &data);
    }
    PropertyReply(const PropertyReply &) = delete;
    PropertyReply &operator=(const PropertyReply &) = delete;
    // data stays null when the window has no such property, so XFree runs only on a copy Xlib
    // allocated.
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

// The WM_CLASS class; none when the window is gone.
std::optional<QString> windowClass(Display *display, unsigned long window)
{
    // X errors from XGetClassHint, such as a vanished window, are collected by the trap and read
    // back by sync below.
    X11ErrorTrap trap(display);
    XClassHint hint{nullptr, nullptr};
    const Status ok = XGetClassHint(display, window, &hint);
    QString result;
    // A window without a class gives an empty string, not none; only BadWindow gives none.
    if (ok && hint.res_class)
        result = QString::fromLocal8Bit(hint.res_class);
    // Each string Xlib set is freed on its own, since either may be null.
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    // openbox leaves a destroyed window's id behind: the window is simply not there.
    if (trap.sync() == BadWindow)
        return std::nullopt;
    return result;
}

} // namespace

namespace X11WindowApplication {

std::optional<unsigned long> longProperty(Display *display, unsigned long window, const char *name,
                                          unsigned long type)
{
    // Only one item is asked for, so a longer property still yields one; only a missing, mistyped
    // or unreadable property gives none.
    const QList<unsigned long> items = longListProperty(display, window, name, type, 1);
    if (items.size() == 1)
        return items.first();
    return std::nullopt;
}

QList<unsigned long> longListProperty(Display *display, unsigned long window, const char *name,
                                      unsigned long type, long maxItems)
{
    X11ErrorTrap trap(display);
    const PropertyReply reply(display, window, XInternAtom(display, name, False), maxItems, type);
    QList<unsigned long> items;
    // Every field is checked after the trap syncs. A property stored with another type than the
    // one asked, or not in 32-bit format, gives an empty list.
    if (reply.status != Success || trap.sync() != 0 || reply.type != type || reply.format != 32 ||
        !reply.data)
        return items;
    // Xlib hands 32-bit items back as longs.
    const auto *values = reinterpret_cast<const unsigned long *>(reply.data);
    // count is the number of 32-bit items read, at most maxItems.
    items.reserve(qsizetype(reply.count));
    for (unsigned long i = 0; i < reply.count; ++i)
        items.append(values[i]);
    return items;
}

std::optional<QString> utf8Property(Display *display, unsigned long window, const char *name)
{
    X11ErrorTrap trap(display);
    // A property stored as STRING or another type fails the type check below and gives none.
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const PropertyReply reply(display, window, XInternAtom(display, name, False), largestTextLongs, utf8);
    // With format 8, count is the number of bytes, which fromUtf8 takes as the length, so no
    // terminating zero is needed.
    if (reply.status == Success && trap.sync() == 0 && reply.type == utf8 && reply.format == 8)
        return QString::fromUtf8(reinterpret_cast<const char *>(reply.data), qsizetype(reply.count));
    return std::nullopt;
}

std::optional<RunningApplication> describeWindow(Display *display, unsigned long window)
{
    const std::optional<QString> wmClass = windowClass(display, window);
    // Only a BadWindow on the class read ends the description here; the properties below are not
    // read for a gone window.
    if (!wmClass)
        return std::nullopt;
    RunningApplication application;
    application.windowId = window;
    // A missing or mistyped _NET_WM_PID leaves processId as RunningApplication sets it.
    if (const auto pid = longProperty(display, window, "_NET_WM_PID", XA_CARDINAL))
        application.processId = qint64(*pid);

    // An empty property counts as absent: a window with an empty _GTK_APPLICATION_ID, no KDE
    // desktop file and WM_CLASS "Firefox" gets the id "firefox".
    if (const auto gtkId = utf8Property(display, window, "_GTK_APPLICATION_ID"); gtkId && !gtkId->isEmpty()) {
        application.applicationId = *gtkId;
    } else if (const auto desktopFile = utf8Property(display, window, "_KDE_NET_WM_DESKTOP_FILE");
               desktopFile && !desktopFile->isEmpty()) {
        application.applicationId = *desktopFile;
    } else {
        application.applicationId = wmClass->toLower();
    }
    application.windowClass = *wmClass;
    // The cleaned class is the fallback name; withDesktopEntry replaces it when an entry names the
    // application.
    application.name = DesktopEntries::displayName(*wmClass);
    return application;
}

RunningApplication withDesktopEntry(RunningApplication application)
{
    const DesktopEntries::Match entry =
        DesktopEntries::findApplication(application.applicationId, application.windowClass);
    // An entry that was not found has an empty name, so the class-based name stays.
    if (!entry.name.isEmpty())
        application.name = entry.name;
    // A template may name the application by any of these (older versions stored the file id).
    for (const QString &id :
         {entry.fileId, entry.startupWMClass.toLower(), application.windowClass.toLower()}) {
        // Empty ids, the main id and duplicates are skipped: for id "firefox", file id "firefox",
        // StartupWMClass "Firefox" and class "Firefox", nothing is added.
        if (!id.isEmpty() && id != application.applicationId && !application.otherIds.contains(id))
            application.otherIds.append(id);
    }
    return application;
}

std::optional<RunningApplication> describe(Display *display, unsigned long window)
{
    std::optional<RunningApplication> application = describeWindow(display, window);
    // Only a described window goes on to the desktop entry lookup, which reads files.
    if (application)
        application = withDesktopEntry(std::move(*application));
    return application;
}

} // namespace X11WindowApplication
