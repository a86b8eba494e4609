#pragma once

#include "platform/RunningApplications.h"

#include <QByteArray>

// The applications of the client windows an EWMH window manager lists (_NET_CLIENT_LIST), in
// its order, one entry per application id. Each call opens a connection of its own, so it may
// run on a worker thread without touching the connection the main thread uses.
class X11RunningApplications : public RunningApplications
{
public:
    // An empty name: the DISPLAY of the environment.
    explicit X11RunningApplications(QByteArray displayName = {});

    // Empty when the display cannot be opened or the window manager lists no windows.
    QList<RunningApplication> runningApplications() override;

private:
    QByteArray m_displayName;
};
