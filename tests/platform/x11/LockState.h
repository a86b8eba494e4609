#pragma once

class X11Connection;

// Caps Lock and Num Lock as the X server has them (kept apart from the tests: Xlib's macros
// clash with GoogleTest's names).
enum class LockKey { CapsLock, NumLock };
bool lockIsOn(X11Connection &connection, LockKey key);
