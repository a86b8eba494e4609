#pragma once

#include <QString>

// Short event sounds by the names the application uses ("Tink", "Pop", "Grab").
class EventSounds
{
public:
    virtual ~EventSounds() = default;

    // True when the sound started playing; false when it is unknown or cannot be played.
    virtual bool play(const QString &name) = 0;
};
