/*
 * A key monitor that always reports itself active and emits key events only when a test calls its
 * send methods.
 */
#pragma once

#include "platform/KeyMonitor.h"

class FakeKeyMonitor : public KeyMonitor
{
    Q_OBJECT
public:
    using KeyMonitor::KeyMonitor;

    bool isActive() const override { return true; }

    void sendFlagsChanged(Key key, quint32 flags) { Q_EMIT flagsChanged(key, flags); }
    void sendKeyDown(Key key) { Q_EMIT keyDown(key); }
};
