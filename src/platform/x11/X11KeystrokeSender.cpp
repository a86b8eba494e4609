#include "platform/x11/X11KeystrokeSender.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>

#include <vector>

X11KeystrokeSender::X11KeystrokeSender(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_available = XTestQueryExtension(m_connection->display(), &eventBase, &errorBase, &major, &minor);
}

bool X11KeystrokeSender::sendPasteKeystroke(PasteShortcut shortcut)
{
    if (!m_available)
        return false;
    Display *display = m_connection->display();
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    if (control == 0 || v == 0 || (shortcut == PasteShortcut::ControlShiftV && shift == 0))
        return false;
    std::vector<KeyCode> modifiers{control};
    if (shortcut == PasteShortcut::ControlShiftV)
        modifiers.push_back(shift);
    X11ErrorTrap trap(display);
    for (const KeyCode key : modifiers)
        XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    return trap.sync() == 0;
}
