#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// A keyboard shortcut in its stored form: a virtual key code and the modifier flags of the
// key tables (Space is 49, Shift+Alt is 0xa0000). The desktop backends translate it to their
// own key symbols only when they grab it, so stored bindings stay valid across backends.
struct KeyBinding
{
    static constexpr quint32 shiftFlag = 0x20000;
    static constexpr quint32 controlFlag = 0x40000;
    static constexpr quint32 altFlag = 0x80000;    // "Option" in the key tables
    static constexpr quint32 superFlag = 0x100000; // "Command" in the key tables
    static constexpr quint32 modifierMask = shiftFlag | controlFlag | altFlag | superFlag;

    int keyCode = -1;
    quint32 modifierFlags = 0;

    bool isValid() const;
    bool operator==(const KeyBinding &other) const = default;

    // X11 key symbol of the key code, 0 when the key is not in the table.
    quint32 x11Keysym() const;
    // "Shift+Alt+Space": the text shown wherever a shortcut is displayed.
    QString displayText() const;

    // The stored form: {"keyCode":49,"modifierFlags":655360}.
    QString toStoredString() const;
    static std::optional<KeyBinding> fromStoredString(const QString &text);

    // What a shortcut recorder builds from a key press; none for keys outside the table or
    // a press without Control, Alt or Super (a bare letter would block typing everywhere).
    static std::optional<KeyBinding> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
};

Q_DECLARE_METATYPE(KeyBinding)
