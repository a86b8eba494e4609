#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

// Receives the events of an X11Connection; each handler decides whether an event is its own.
class X11EventHandler
{
public:
    virtual ~X11EventHandler() = default;
    virtual void handleXEvent(_XEvent &event) = 0;
};

// Our own Xlib connection to the display, separate from Qt's, read from the Qt event loop.
// Shared by the X11 backends. X errors never reach Xlib's default handler, which would end the
// process: inside an X11ErrorTrap they are recorded, outside one they are logged and ignored.
class X11Connection : public QObject
{
    Q_OBJECT
public:
    // Null when the display cannot be opened (no X server, or DISPLAY unset).
    static std::shared_ptr<X11Connection> open(const QByteArray &displayName = {});
    ~X11Connection() override;

    _XDisplay *display() const { return m_display; }
    unsigned long rootWindow() const { return m_root; }
    unsigned long atom(const char *name);

    void addHandler(X11EventHandler *handler);
    void removeHandler(X11EventHandler *handler);

    // Reads and dispatches every event already received.
    void dispatchPendingEvents();

private:
    explicit X11Connection(_XDisplay *display);
    void flushBeforeBlocking();

    _XDisplay *m_display;
    unsigned long m_root;
    QSocketNotifier *m_notifier;
    std::vector<X11EventHandler *> m_handlers;
    QHash<QByteArray, unsigned long> m_atoms;
    bool m_dispatching = false;
};

// Records the X errors of one display while it lives (trap, call, check): the errors of an
// asynchronous request such as XGrabKey arrive later, so check with sync(), which waits for them.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(_XDisplay *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits for the replies of every request sent so far; returns the first error code (0: none).
    int sync();
    int errorCode() const { return m_errorCode; }

    _XDisplay *display() const { return m_display; }
    void recordError(int code)
    {
        if (m_errorCode == 0)
            m_errorCode = code;
    }

private:
    _XDisplay *m_display;
    int m_errorCode = 0;
};
