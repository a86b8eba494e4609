#pragma once

#include <QDateTime>

// Wall-clock time, so recording start times and screenshot offsets can be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
