/*
 * Sends a paste shortcut as synthetic key events through XTEST on a shared display connection. The
 * constructor asks the server once whether XTEST is there and keeps the answer. sendPasteKeystroke
 * maps the chosen shortcut to keysyms and then to the current keymap's keycodes. It presses the
 * modifiers, taps the key and releases the modifiers, all inside one X error trap.
 */
#include "platform/x11/X11KeystrokeSender.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

X11KeystrokeSender::X11KeystrokeSender(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
{
    // Without a connection m_available stays false, so sendPasteKeystroke returns false before it
    // touches the display.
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
    std::vector<KeySym> modifiers;
    KeySym key = XK_v;
    switch (shortcut) {
    case PasteShortcut::ControlV:
        modifiers = {XK_Control_L};
        break;
    case PasteShortcut::ControlShiftV:
        modifiers = {XK_Control_L, XK_Shift_L};
        break;
    case PasteShortcut::ShiftInsert:
        modifiers = {XK_Shift_L};
        key = XK_Insert;
        break;
    }
    std::vector<KeyCode> held;
    for (const KeySym modifier : modifiers)
        held.push_back(XKeysymToKeycode(display, modifier));
    const KeyCode pressed = XKeysymToKeycode(display, key);
    // A keysym the keymap lacks maps to keycode 0; if any key, modifier or not, is missing, the
    // call fails before a single event is sent, so no modifier is left pressed.
    if (pressed == 0 || std::find(held.begin(), held.end(), KeyCode(0)) != held.end())
        return false;
    X11ErrorTrap trap(display);
    for (const KeyCode code : held)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, pressed, True, CurrentTime);
    XTestFakeKeyEvent(display, pressed, False, CurrentTime);
    // Releases run in reverse order of pressing: for Control+Shift+V, Shift is released before
    // Control.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    // The result is true only when the trap's sync reports 0 for the queued fake events.
    return trap.sync() == 0;
}
