/*
 * Reads the core keyboard's locked modifiers through XKB to tell whether Caps Lock or Num Lock is
 * on.
 */
#include "LockState.h"

#include "platform/x11/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

bool lockIsOn(X11Connection &connection, LockKey key)
{
    XkbStateRec state;
    // A failed state query reads as the lock being off, so callers that poll simply keep waiting.
    if (XkbGetState(connection.display(), XkbUseCoreKbd, &state) != Success)
        return false;
    return state.locked_mods & (key == LockKey::CapsLock ? LockMask : Mod2Mask);
}
