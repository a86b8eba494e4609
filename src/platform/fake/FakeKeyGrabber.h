#pragma once

#include "platform/KeyGrabber.h"

#include <QList>

// Grabs in memory; a test marks combinations as held by "another program" and presses keys.
class FakeKeyGrabber : public KeyGrabber
{
    Q_OBJECT
public:
    using KeyGrabber::KeyGrabber;

    GrabResult grab(const KeyBinding &binding) override
    {
        if (takenByOthers.contains(binding))
            return GrabResult::Taken;
        if (!binding.isValid())
            return GrabResult::Unsupported;
        if (!grabbed.contains(binding))
            grabbed.append(binding);
        return GrabResult::Grabbed;
    }
    void ungrab(const KeyBinding &binding) override { grabbed.removeAll(binding); }

    // Like a key-down on the keyboard: only a grabbed combination is reported.
    void press(const KeyBinding &binding)
    {
        if (grabbed.contains(binding))
            Q_EMIT pressed(binding);
    }

    QList<KeyBinding> grabbed;
    QList<KeyBinding> takenByOthers;
};
