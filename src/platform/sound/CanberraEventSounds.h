#pragma once

#include "platform/EventSounds.h"

struct ca_context;

// Event sounds of the freedesktop sound theme, played through libcanberra.
class CanberraEventSounds : public EventSounds
{
public:
    CanberraEventSounds();
    ~CanberraEventSounds() override;
    CanberraEventSounds(const CanberraEventSounds &) = delete;
    CanberraEventSounds &operator=(const CanberraEventSounds &) = delete;

    bool play(const QString &name) override;

    // The freedesktop event id for one of the application's sound names; the name itself
    // for any other (so themes may add their own).
    static QString eventId(const QString &name);

private:
    ca_context *m_context = nullptr;
};
