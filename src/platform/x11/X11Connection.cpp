#include "platform/x11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>

namespace {

// Innermost trap last; traps are scoped, so this is a stack.
thread_local std::vector<X11ErrorTrap *> activeTraps;
std::vector<Display *> ourDisplays;
std::mutex ourDisplaysMutex;

int x11ErrorHandler(Display *display, XErrorEvent *error)
{
    for (auto it = activeTraps.rbegin(); it != activeTraps.rend(); ++it) {
        X11ErrorTrap *trap = *it;
        if (trap->display() == display) {
            trap->recordError(error->error_code);
            return 0;
        }
    }
    std::lock_guard lock(ourDisplaysMutex);
    if (std::find(ourDisplays.begin(), ourDisplays.end(), display) != ourDisplays.end()) {
        qWarning("Ignored X error %d (request %d.%d)", int(error->error_code), int(error->request_code),
                 int(error->minor_code));
    }
    // Errors of other connections in the process (Qt's own) are ignored, as Qt itself does.
    return 0;
}

void installErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&x11ErrorHandler); });
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    installErrorHandler();
    activeTraps.push_back(this);
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Errors of requests made inside the trap must still land here, not in the log.
    XSync(m_display, False);
    activeTraps.erase(std::find(activeTraps.begin(), activeTraps.end(), this));
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    return m_errorCode;
}

std::shared_ptr<X11Connection> X11Connection::open(const QByteArray &displayName)
{
    installErrorHandler();
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    return std::shared_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display *display)
    : m_display(display)
    , m_root(DefaultRootWindow(display))
    , m_notifier(new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this))
{
    {
        std::lock_guard lock(ourDisplaysMutex);
        ourDisplays.push_back(display);
    }
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPendingEvents);
    // Replies read by synchronous calls can leave events in Xlib's queue without the socket
    // becoming readable again, and requests wait in Xlib's buffer: both are handled each time
    // the event loop is about to sleep.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &X11Connection::flushBeforeBlocking);
    QTimer::singleShot(0, this, &X11Connection::dispatchPendingEvents);
}

X11Connection::~X11Connection()
{
    {
        std::lock_guard lock(ourDisplaysMutex);
        ourDisplays.erase(std::find(ourDisplays.begin(), ourDisplays.end(), m_display));
    }
    delete m_notifier;
    XCloseDisplay(m_display);
}

unsigned long X11Connection::atom(const char *name)
{
    const QByteArray key(name);
    auto it = m_atoms.constFind(key);
    if (it != m_atoms.cend())
        return *it;
    const Atom value = XInternAtom(m_display, name, False);
    m_atoms.insert(key, value);
    return value;
}

void X11Connection::addHandler(X11EventHandler *handler)
{
    m_handlers.push_back(handler);
}

void X11Connection::removeHandler(X11EventHandler *handler)
{
    std::replace(m_handlers.begin(), m_handlers.end(), handler, static_cast<X11EventHandler *>(nullptr));
    if (!m_dispatching)
        std::erase(m_handlers, nullptr);
}

void X11Connection::dispatchPendingEvents()
{
    if (m_dispatching)
        return;
    m_dispatching = true;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        // Handlers may remove themselves (or others) while an event is dispatched.
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            if (m_handlers[i])
                m_handlers[i]->handleXEvent(event);
        }
    }
    std::erase(m_handlers, nullptr);
    m_dispatching = false;
}

void X11Connection::flushBeforeBlocking()
{
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        QTimer::singleShot(0, this, &X11Connection::dispatchPendingEvents);
    XFlush(m_display);
}
