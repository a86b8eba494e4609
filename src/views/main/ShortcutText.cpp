/*
 * Turns a global shortcut's stored binding into the text on a key cap. shortcutDisplayText asks
 * GlobalShortcuts for the binding by name and passes it to displayText, which writes the set
 * modifier names as prefixes and appends the key's name from keyNameForKeyCode.
 */
#include "views/main/ShortcutText.h"

#include "services/desktop/GlobalShortcuts.h"

#include <QHash>

namespace ShortcutText {

// The name table is built on the first call only and shared by every later call; C++ runs the
// initialising lambda once even if calls race.
QString keyNameForKeyCode(int keyCode)
{
    // Virtual key codes of the ANSI layout, as the stored bindings use them.
    static const QHash<int, QString> names = [] {
        const std::pair<int, const char *> rows[] = {
            {49, "Space"},   {36, "\u21a9"},  {51, "\u232b"},  {53, "\u238b"},  {48, "\u21e5"},
            {126, "\u2191"}, {125, "\u2193"}, {123, "\u2190"}, {124, "\u2192"}, {0, "A"},
            {11, "B"},       {8, "C"},        {2, "D"},        {14, "E"},       {3, "F"},
            {5, "G"},        {4, "H"},        {34, "I"},       {38, "J"},       {40, "K"},
            {37, "L"},       {46, "M"},       {45, "N"},       {31, "O"},       {35, "P"},
            {12, "Q"},       {15, "R"},       {1, "S"},        {17, "T"},       {32, "U"},
            {9, "V"},        {13, "W"},       {7, "X"},        {16, "Y"},       {6, "Z"},
            {18, "1"},       {19, "2"},       {20, "3"},       {21, "4"},       {23, "5"},
            {22, "6"},       {26, "7"},       {28, "8"},       {25, "9"},       {29, "0"},
            {122, "F1"},     {120, "F2"},     {99, "F3"},      {118, "F4"},     {96, "F5"},
            {97, "F6"},      {98, "F7"},      {100, "F8"},     {101, "F9"},     {109, "F10"},
            {103, "F11"},    {111, "F12"},
        };
        QHash<int, QString> table;
        for (const auto &[code, name] : rows)
            table.insert(code, QString::fromUtf8(name));
        return table;
    }();
    // A code missing from the table, such as 200, reads as "?" rather than as an empty name.
    return names.value(keyCode, QStringLiteral("?"));
}

QString displayText(const std::optional<KeyBinding> &binding)
{
    // A negative key code counts as no binding at all, the same as an absent one.
    if (!binding || binding->keyCode < 0)
        return QStringLiteral("Not set");
    // The array's order, not the flag bits, fixes the prefix order: control and shift flags with
    // key code 0 give "Ctrl+Shift+A".
    const std::pair<quint32, const char *> modifiers[] = {
        {KeyBinding::controlFlag, "Ctrl+"},
        {KeyBinding::altFlag, "Alt+"},
        {KeyBinding::shiftFlag, "Shift+"},
        {KeyBinding::superFlag, "Super+"},
    };
    QString text;
    for (const auto &[flag, name] : modifiers) {
        if (binding->modifierFlags & flag)
            text += QString::fromLatin1(name);
    }
    return text + keyNameForKeyCode(binding->keyCode);
}

QString shortcutDisplayText(const GlobalShortcuts &shortcuts, const QString &name)
{
    return displayText(shortcuts.binding(name));
}

} // namespace ShortcutText
