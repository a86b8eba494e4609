#include "platform/x11/X11KeyGrabber.h"

#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

X11KeyGrabber::X11KeyGrabber(std::shared_ptr<X11Connection> connection, QObject *parent)
    : KeyGrabber(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    // Without detectable auto-repeat a held shortcut would arrive as press/release pairs and
    // toggle the recording over and over.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_connection->display(), True, &supported);
    updateLockMasks();
    m_connection->addHandler(this);
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (!m_connection)
        return;
    m_connection->removeHandler(this);
    for (const Grab &grab : std::as_const(m_grabs))
        applyGrab(grab, false);
    XFlush(m_connection->display());
}

void X11KeyGrabber::updateLockMasks()
{
    Display *display = m_connection->display();
    m_numLockMask = 0;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                m_numLockMask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
}

unsigned int X11KeyGrabber::lockMaskVariants(int index) const
{
    static const unsigned int variants[] = {0, 1, 2, 3};
    const unsigned int bits = variants[index];
    return ((bits & 1) ? LockMask : 0) | ((bits & 2) ? m_numLockMask : 0);
}

bool X11KeyGrabber::resolve(const KeyBinding &binding, Grab &grab) const
{
    const quint32 keysym = binding.x11Keysym();
    if (keysym == 0)
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_connection->display(), keysym);
    if (keycode == 0)
        return false;
    unsigned int mask = 0;
    if (binding.modifierFlags & KeyBinding::shiftFlag)
        mask |= ShiftMask;
    if (binding.modifierFlags & KeyBinding::controlFlag)
        mask |= ControlMask;
    if (binding.modifierFlags & KeyBinding::altFlag)
        mask |= Mod1Mask;
    if (binding.modifierFlags & KeyBinding::superFlag)
        mask |= Mod4Mask;
    grab = Grab{binding, keycode, mask};
    return true;
}

void X11KeyGrabber::applyGrab(const Grab &grab, bool on)
{
    Display *display = m_connection->display();
    const Window root = m_connection->rootWindow();
    const int variants = m_numLockMask ? 4 : 2;
    for (int i = 0; i < variants; ++i) {
        const unsigned int mask = grab.mask | lockMaskVariants(i);
        if (on)
            XGrabKey(display, grab.keycode, mask, root, True, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, grab.keycode, mask, root);
    }
}

KeyGrabber::GrabResult X11KeyGrabber::grab(const KeyBinding &binding)
{
    for (const Grab &existing : std::as_const(m_grabs)) {
        if (existing.binding == binding)
            return GrabResult::Grabbed;
    }
    Grab grab;
    if (!m_connection || !resolve(binding, grab))
        return GrabResult::Unsupported;
    Display *display = m_connection->display();
    X11ErrorTrap trap(display);
    applyGrab(grab, true);
    // BadAccess arrives asynchronously when another client holds any of the variants.
    if (const int error = trap.sync()) {
        applyGrab(grab, false);
        return error == BadAccess ? GrabResult::Taken : GrabResult::Unsupported;
    }
    m_grabs.append(grab);
    return GrabResult::Grabbed;
}

void X11KeyGrabber::ungrab(const KeyBinding &binding)
{
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs[i].binding == binding) {
            X11ErrorTrap trap(m_connection->display());
            applyGrab(m_grabs[i], false);
            if (m_grabs[i].keycode == m_heldKeycode)
                m_heldKeycode = 0;
            m_grabs.removeAt(i);
            return;
        }
    }
}

void X11KeyGrabber::handleXEvent(XEvent &event)
{
    if (event.type == MappingNotify) {
        // A new keyboard layout moves keys: grab the same bindings at their new keycodes.
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingModifier || event.xmapping.request == MappingKeyboard) {
            const QList<Grab> old = m_grabs;
            m_grabs.clear();
            {
                X11ErrorTrap trap(m_connection->display());
                for (const Grab &grab : old)
                    applyGrab(grab, false);
            }
            updateLockMasks();
            for (const Grab &grab : old)
                this->grab(grab.binding);
        }
        return;
    }
    if (event.type == KeyRelease) {
        if (int(event.xkey.keycode) == m_heldKeycode)
            m_heldKeycode = 0;
        return;
    }
    if (event.type != KeyPress || event.xkey.window != m_connection->rootWindow())
        return;
    const int keycode = int(event.xkey.keycode);
    if (keycode == m_heldKeycode)
        return; // auto-repeat of a held shortcut
    const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    for (const Grab &grab : std::as_const(m_grabs)) {
        if (grab.keycode == keycode && (event.xkey.state & relevant) == grab.mask) {
            m_heldKeycode = keycode;
            Q_EMIT pressed(grab.binding);
            return;
        }
    }
}
