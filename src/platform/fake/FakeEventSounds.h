#pragma once

#include "platform/EventSounds.h"

#include <QStringList>

// Records what was played; names in "missing" behave like sounds the theme lacks.
class FakeEventSounds : public EventSounds
{
public:
    bool play(const QString &name) override
    {
        attempted << name;
        if (missing.contains(name))
            return false;
        played << name;
        return true;
    }

    QStringList attempted;
    QStringList played;
    QStringList missing;
};
