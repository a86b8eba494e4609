#pragma once

#include "platform/KeystrokeSender.h"
#include "platform/x11/X11Connection.h"

#include <memory>

// Synthetic keys through the XTEST extension; they go to the window with the input focus.
class X11KeystrokeSender : public KeystrokeSender
{
public:
    // A null connection (no display) sends nothing.
    explicit X11KeystrokeSender(std::shared_ptr<X11Connection> connection);

    bool isAvailable() const { return m_available; }
    bool sendPasteKeystroke(PasteShortcut shortcut) override;

private:
    std::shared_ptr<X11Connection> m_connection;
    bool m_available = false;
};
