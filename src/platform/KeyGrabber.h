#pragma once

#include "platform/KeyBinding.h"

#include <QObject>

// System-wide grabs of key combinations: the backend of GlobalShortcuts.
class KeyGrabber : public QObject
{
    Q_OBJECT
public:
    enum class GrabResult {
        Grabbed,
        Taken,       // another program holds the combination
        Unsupported, // the key does not exist on this keyboard, or there is no display
    };
    Q_ENUM(GrabResult)

    using QObject::QObject;

    virtual GrabResult grab(const KeyBinding &binding) = 0;
    virtual void ungrab(const KeyBinding &binding) = 0;

Q_SIGNALS:
    // Key-down of a grabbed combination; auto-repeat while it is held does not repeat it.
    void pressed(const KeyBinding &binding);
};
