#pragma once

#include "platform/KeyBinding.h"

#include <QString>

#include <optional>

class GlobalShortcuts;

// How the sidebar writes a global shortcut on its key caps: the modifier names (Ctrl, Alt,
// Shift, Super, always in that order) followed by the key's name from a fixed table of 57
// keys; "?" for a key outside it, "Not set" for a shortcut without a binding.
namespace ShortcutText {

QString keyNameForKeyCode(int keyCode);
QString displayText(const std::optional<KeyBinding> &binding);
// The text of the binding currently stored for a named shortcut.
QString shortcutDisplayText(const GlobalShortcuts &shortcuts, const QString &name);

} // namespace ShortcutText
