#pragma once

#include "platform/RunningApplication.h"

#include <QList>

// The applications that have windows on the desktop now, one entry per application id, each
// identified as the capture context identifies the window in front.
class RunningApplications
{
public:
    virtual ~RunningApplications() = default;

    // Reads the desktop afresh; safe to call from a worker thread (it may read files).
    virtual QList<RunningApplication> runningApplications() = 0;
};
