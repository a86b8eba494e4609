#pragma once

#include "platform/KeyGrabber.h"
#include "platform/x11/X11Connection.h"

#include <QList>

#include <memory>

// Passive key grabs on the root window. Each binding is grabbed with every combination of the
// lock modifiers (Caps Lock, Num Lock), so the shortcut works whatever lock is on.
class X11KeyGrabber : public KeyGrabber, private X11EventHandler
{
    Q_OBJECT
public:
    // A null connection (no display) grabs nothing: every grab is Unsupported.
    explicit X11KeyGrabber(std::shared_ptr<X11Connection> connection, QObject *parent = nullptr);
    ~X11KeyGrabber() override;

    GrabResult grab(const KeyBinding &binding) override;
    void ungrab(const KeyBinding &binding) override;

private:
    struct Grab
    {
        KeyBinding binding;
        int keycode = 0;
        unsigned int mask = 0;
    };

    void handleXEvent(_XEvent &event) override;
    bool resolve(const KeyBinding &binding, Grab &grab) const;
    void applyGrab(const Grab &grab, bool on);
    unsigned int lockMaskVariants(int index) const;
    void updateLockMasks();

    std::shared_ptr<X11Connection> m_connection;
    QList<Grab> m_grabs;
    unsigned int m_numLockMask = 0;
    int m_heldKeycode = 0;
};
