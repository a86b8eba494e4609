#pragma once

// Synthetic keystrokes into whatever window has the keyboard focus.
class KeystrokeSender
{
public:
    enum class PasteShortcut {
        ControlV,
        ControlShiftV, // terminal emulators
        ShiftInsert,   // the X terminals (xterm, urxvt), which paste the PRIMARY selection
    };

    virtual ~KeystrokeSender() = default;

    // False when the desktop does not accept synthetic keys.
    virtual bool sendPasteKeystroke(PasteShortcut shortcut) = 0;
};
