#include "platform/x11/X11KeyMonitor.h"

#include "platform/KeyBinding.h"

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The flag a modifier key holds while it is down; 0 for a key that is not a modifier.
quint32 modifierFlagOf(KeySym keysym)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return KeyBinding::shiftFlag;
    case XK_Control_L:
    case XK_Control_R:
        return KeyBinding::controlFlag;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
        return KeyBinding::altFlag;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
        return KeyBinding::superFlag;
    default:
        return 0;
    }
}

bool isLockKey(KeySym keysym)
{
    return keysym == XK_Caps_Lock || keysym == XK_Num_Lock || keysym == XK_Shift_Lock;
}

} // namespace

X11KeyMonitor::X11KeyMonitor(const QByteArray &displayName, QObject *parent)
    : KeyMonitor(parent)
    , m_connection(X11Connection::open(displayName))
{
    if (!m_connection)
        return;
    Display *display = m_connection->display();
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &m_xiOpcode, &event, &error))
        return;
    // 2.2, not 2.0: with 2.0 the server withholds raw events while another client holds an
    // active grab, and the releases during a shortcut's grab would be lost.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    X11ErrorTrap trap(display);
    XISelectEvents(display, m_connection->rootWindow(), &mask, 1);
    if (trap.sync() != 0)
        return;
    m_active = true;
    m_connection->addHandler(this);
}

X11KeyMonitor::~X11KeyMonitor()
{
    if (!m_active)
        return;
    m_connection->removeHandler(this);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    X11ErrorTrap trap(m_connection->display());
    XISelectEvents(m_connection->display(), m_connection->rootWindow(), &mask, 1);
}

void X11KeyMonitor::handleXEvent(XEvent &event)
{
    if (event.type != GenericEvent || event.xcookie.extension != m_xiOpcode)
        return;
    Display *display = m_connection->display();
    if (!XGetEventData(display, &event.xcookie))
        return;
    const int type = event.xcookie.evtype;
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
        const auto *raw = static_cast<const XIRawEvent *>(event.xcookie.data);
        handleRawKey(raw->detail, type == XI_RawKeyPress);
    }
    XFreeEventData(display, &event.xcookie);
}

quint32 X11KeyMonitor::currentFlags() const
{
    quint32 flags = 0;
    for (const quint32 flag : m_heldModifiers)
        flags |= flag;
    XkbStateRec state;
    if (XkbGetState(m_connection->display(), XkbUseCoreKbd, &state) == Success &&
        (state.locked_mods & LockMask))
        flags |= capsLockFlag;
    return flags;
}

void X11KeyMonitor::handleRawKey(int keycode, bool press)
{
    const KeySym keysym = XkbKeycodeToKeysym(m_connection->display(), KeyCode(keycode), 0, 0);
    const quint32 modifierFlag = modifierFlagOf(keysym);
    const Key key = keysym == XK_Super_R      ? Key::RightSuper
        : keysym == XK_Escape                 ? Key::Escape
        : (modifierFlag || isLockKey(keysym)) ? Key::OtherModifier
                                              : Key::Other;
    if (modifierFlag) {
        if (press) {
            if (m_heldModifiers.contains(keycode))
                return; // repeat of a held modifier
            m_heldModifiers.insert(keycode, modifierFlag);
        } else if (!m_heldModifiers.remove(keycode)) {
            return; // duplicate release (xdotool sends some)
        }
        Q_EMIT flagsChanged(key, currentFlags());
        return;
    }
    if (isLockKey(keysym)) {
        if (press)
            Q_EMIT flagsChanged(key, currentFlags());
        return;
    }
    if (press)
        Q_EMIT keyDown(key);
}
