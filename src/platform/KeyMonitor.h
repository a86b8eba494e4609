#pragma once

#include <QObject>

// Watches the keyboard everywhere on the desktop, whichever window has the focus, and
// reports only what the right-Super tap and the Escape cancel need. Every other key is
// reported as "Other" without its identity: nothing the user types is kept or passed on.
class KeyMonitor : public QObject
{
    Q_OBJECT
public:
    enum class Key {
        RightSuper,
        Escape,
        OtherModifier, // Shift, Control, Alt, left Super, Caps Lock...
        Other,
    };
    Q_ENUM(Key)

    using QObject::QObject;

    virtual bool isActive() const = 0;

Q_SIGNALS:
    // A modifier key went down or up. modifierFlags are the held modifiers after the change,
    // in KeyBinding's flag form, plus capsLockFlag while Caps Lock is on.
    void flagsChanged(KeyMonitor::Key key, quint32 modifierFlags);
    // A key that is not a modifier went down (auto-repeat included).
    void keyDown(KeyMonitor::Key key);

public:
    static constexpr quint32 capsLockFlag = 0x10000;
};
