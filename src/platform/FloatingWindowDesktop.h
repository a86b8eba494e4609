#pragma once

#include <QObject>

// What the desktop does for a floating window that must follow the user everywhere: put it on
// every workspace and above every other window, full-screen ones included; and whether a
// compositing manager draws translucent windows (without one, what is clear shows black).
class FloatingWindowDesktop : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Marks the native window (not yet mapped) as belonging to all workspaces and kept above.
    // The window manager drops such marks when a window is hidden, so call it before every show.
    virtual void prepareToShow(quintptr window) = 0;
    virtual bool compositing() const = 0;

Q_SIGNALS:
    // A compositing manager started or stopped.
    void compositingChanged();
};
