#pragma once

#include "platform/FloatingWindowDesktop.h"
#include "platform/x11/X11Connection.h"

#include <memory>

// The all-workspaces and keep-above hints of EWMH, and the compositing manager as the owner of
// the _NET_WM_CM_S<screen> selection, followed through XFixes selection events.
class X11FloatingWindowDesktop : public FloatingWindowDesktop, private X11EventHandler
{
    Q_OBJECT

public:
    // Without a connection nothing is marked and compositing is taken to be on.
    explicit X11FloatingWindowDesktop(std::shared_ptr<X11Connection> connection, QObject *parent = nullptr);
    ~X11FloatingWindowDesktop() override;

    void prepareToShow(quintptr window) override;
    bool compositing() const override { return m_compositing; }

private:
    void handleXEvent(_XEvent &event) override;
    bool readCompositing() const;

    std::shared_ptr<X11Connection> m_connection;
    unsigned long m_selection = 0;
    int m_fixesEventBase = -1;
    bool m_compositing = true;
};
