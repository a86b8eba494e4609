/*
 * Lists running applications by reading the window manager's _NET_CLIENT_LIST on the root window
 * and describing each window through X11WindowApplication. Each call opens and closes a display
 * connection of its own. Windows without a description or with an empty application id are
 * skipped. A later window whose id was already seen is dropped, so the first window in the
 * manager's order stands for each id.
 */
#include "platform/x11/X11RunningApplications.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowApplication.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

namespace {

// A window manager lists a few hundred windows at most; this bounds what a hostile one can
// make us read.
constexpr long largestClientList = 65536;

// The deleter lets unique_ptr close the display on every return path of runningApplications.
struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

QList<unsigned long> clientWindows(Display *display)
{
    return X11WindowApplication::longListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST",
                                                  XA_WINDOW, largestClientList);
}

} // namespace

X11RunningApplications::X11RunningApplications(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

QList<RunningApplication> X11RunningApplications::runningApplications()
{
    const std::unique_ptr<Display, DisplayCloser> display(
        XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData()));
    // A display that cannot be opened gives an empty list rather than an error.
    if (!display)
        return {};
    QList<RunningApplication> applications;
    for (const unsigned long window : clientWindows(display.get())) {
        const std::optional<RunningApplication> application =
            X11WindowApplication::describe(display.get(), window);
        if (!application || application->applicationId.isEmpty())
            continue;
        // A linear search keeps the window manager's order, and the lists involved are small.
        const bool listed = std::any_of(applications.cbegin(), applications.cend(), [&](const auto &known) {
            return known.applicationId == application->applicationId;
        });
        if (!listed)
            applications.append(*application);
    }
    return applications;
}
