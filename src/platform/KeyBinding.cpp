/*
 * Maps the key codes that bindings store to X11 key symbols, Qt keys and display names through one
 * table. Bindings move between a compact JSON string, a Qt key plus modifiers, and text for the
 * user. A binding is valid only when its key code has a row and its flags stay inside
 * modifierMask. fromStoredString enforces that rule, and fromQtKey only builds from rows it finds.
 */
#include "platform/KeyBinding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// One key: keyCode is the number a binding stores, keysym is what x11Keysym returns, qtKey is what
// fromQtKey matches, and name is the last part of displayText.
struct KeyCodeRow
{
    int keyCode;
    quint32 keysym;
    // -1 on the keypad rows, which have no Qt key here, so they are reached by key code only.
    int qtKey;
    const char *name;
};

// Virtual key codes of the stored bindings, with the X11 key symbol and the Qt key of each.
// clang-format off
constexpr KeyCodeRow keyCodeTable[] = {
    {0, 0x61, Qt::Key_A, "A"},          {1, 0x73, Qt::Key_S, "S"},
    {2, 0x64, Qt::Key_D, "D"},          {3, 0x66, Qt::Key_F, "F"},
    {4, 0x68, Qt::Key_H, "H"},          {5, 0x67, Qt::Key_G, "G"},
    {6, 0x7a, Qt::Key_Z, "Z"},          {7, 0x78, Qt::Key_X, "X"},
    {8, 0x63, Qt::Key_C, "C"},          {9, 0x76, Qt::Key_V, "V"},
    {11, 0x62, Qt::Key_B, "B"},         {12, 0x71, Qt::Key_Q, "Q"},
    {13, 0x77, Qt::Key_W, "W"},         {14, 0x65, Qt::Key_E, "E"},
    {15, 0x72, Qt::Key_R, "R"},         {16, 0x79, Qt::Key_Y, "Y"},
    {17, 0x74, Qt::Key_T, "T"},         {18, 0x31, Qt::Key_1, "1"},
    {19, 0x32, Qt::Key_2, "2"},         {20, 0x33, Qt::Key_3, "3"},
    {21, 0x34, Qt::Key_4, "4"},         {22, 0x36, Qt::Key_6, "6"},
    {23, 0x35, Qt::Key_5, "5"},         {24, 0x3d, Qt::Key_Equal, "="},
    {25, 0x39, Qt::Key_9, "9"},         {26, 0x37, Qt::Key_7, "7"},
    {27, 0x2d, Qt::Key_Minus, "-"},     {28, 0x38, Qt::Key_8, "8"},
    {29, 0x30, Qt::Key_0, "0"},         {30, 0x5d, Qt::Key_BracketRight, "]"},
    {31, 0x6f, Qt::Key_O, "O"},         {32, 0x75, Qt::Key_U, "U"},
    {33, 0x5b, Qt::Key_BracketLeft, "["}, {34, 0x69, Qt::Key_I, "I"},
    {35, 0x70, Qt::Key_P, "P"},         {36, 0xff0d, Qt::Key_Return, "Return"},
    {37, 0x6c, Qt::Key_L, "L"},         {38, 0x6a, Qt::Key_J, "J"},
    {39, 0x27, Qt::Key_Apostrophe, "'"}, {40, 0x6b, Qt::Key_K, "K"},
    {41, 0x3b, Qt::Key_Semicolon, ";"}, {42, 0x5c, Qt::Key_Backslash, "\\"},
    {43, 0x2c, Qt::Key_Comma, ","},     {44, 0x2f, Qt::Key_Slash, "/"},
    {45, 0x6e, Qt::Key_N, "N"},         {46, 0x6d, Qt::Key_M, "M"},
    {47, 0x2e, Qt::Key_Period, "."},    {48, 0xff09, Qt::Key_Tab, "Tab"},
    {49, 0x20, Qt::Key_Space, "Space"}, {50, 0x60, Qt::Key_QuoteLeft, "`"},
    {51, 0xff08, Qt::Key_Backspace, "Backspace"}, {53, 0xff1b, Qt::Key_Escape, "Esc"},
    {65, 0xffae, -1, "Num ."},          {67, 0xffaa, -1, "Num *"},
    {69, 0xffab, -1, "Num +"},          {71, 0xff0b, Qt::Key_Clear, "Clear"},
    {75, 0xffaf, -1, "Num /"},          {76, 0xff8d, Qt::Key_Enter, "Enter"},
    {78, 0xffad, -1, "Num -"},          {81, 0xffbd, -1, "Num ="},
    {82, 0xffb0, -1, "Num 0"},          {83, 0xffb1, -1, "Num 1"},
    {84, 0xffb2, -1, "Num 2"},          {85, 0xffb3, -1, "Num 3"},
    {86, 0xffb4, -1, "Num 4"},          {87, 0xffb5, -1, "Num 5"},
    {88, 0xffb6, -1, "Num 6"},          {89, 0xffb7, -1, "Num 7"},
    {91, 0xffb8, -1, "Num 8"},          {92, 0xffb9, -1, "Num 9"},
    {96, 0xffc2, Qt::Key_F5, "F5"},     {97, 0xffc3, Qt::Key_F6, "F6"},
    {98, 0xffc4, Qt::Key_F7, "F7"},     {99, 0xffc0, Qt::Key_F3, "F3"},
    {100, 0xffc5, Qt::Key_F8, "F8"},    {101, 0xffc6, Qt::Key_F9, "F9"},
    {103, 0xffc8, Qt::Key_F11, "F11"},  {105, 0xffca, Qt::Key_F13, "F13"},
    {106, 0xffcd, Qt::Key_F16, "F16"},  {107, 0xffcb, Qt::Key_F14, "F14"},
    {109, 0xffc7, Qt::Key_F10, "F10"},  {111, 0xffc9, Qt::Key_F12, "F12"},
    {113, 0xffcc, Qt::Key_F15, "F15"},  {114, 0xff6a, Qt::Key_Help, "Help"},
    {115, 0xff50, Qt::Key_Home, "Home"}, {116, 0xff55, Qt::Key_PageUp, "Page Up"},
    {117, 0xffff, Qt::Key_Delete, "Delete"}, {118, 0xffc1, Qt::Key_F4, "F4"},
    {119, 0xff57, Qt::Key_End, "End"},  {120, 0xffbf, Qt::Key_F2, "F2"},
    {121, 0xff56, Qt::Key_PageDown, "Page Down"}, {122, 0xffbe, Qt::Key_F1, "F1"},
    {123, 0xff51, Qt::Key_Left, "Left"}, {124, 0xff53, Qt::Key_Right, "Right"},
    {125, 0xff54, Qt::Key_Down, "Down"}, {126, 0xff52, Qt::Key_Up, "Up"},
};
// clang-format on

const KeyCodeRow *rowForKeyCode(int keyCode)
{
    // A linear scan. Codes missing from the table, such as 10 or 52, give null, which makes a
    // binding invalid and its keysym 0.
    for (const KeyCodeRow &row : keyCodeTable) {
        if (row.keyCode == keyCode)
            return &row;
    }
    return nullptr;
}

} // namespace

bool KeyBinding::isValid() const
{
    // Any bit outside modifierMask also makes the binding invalid, whatever the key.
    return rowForKeyCode(keyCode) && (modifierFlags & ~modifierMask) == 0;
}

quint32 KeyBinding::x11Keysym() const
{
    const KeyCodeRow *row = rowForKeyCode(keyCode);
    return row ? row->keysym : 0;
}

QString KeyBinding::displayText() const
{
    // Modifiers always come out in the order Ctrl, Alt, Shift, Super, whatever the order of their
    // bits. With control and shift set and key code 8, the text is Ctrl+Shift+C; an unknown key
    // code shows as "?".
    QStringList parts;
    if (modifierFlags & controlFlag)
        parts << QStringLiteral("Ctrl");
    if (modifierFlags & altFlag)
        parts << QStringLiteral("Alt");
    if (modifierFlags & shiftFlag)
        parts << QStringLiteral("Shift");
    if (modifierFlags & superFlag)
        parts << QStringLiteral("Super");
    const KeyCodeRow *row = rowForKeyCode(keyCode);
    parts << (row ? QString::fromLatin1(row->name) : QStringLiteral("?"));
    return parts.join(QLatin1Char('+'));
}

QString KeyBinding::toStoredString() const
{
    // The flags are widened to qint64 so the whole quint32 range fits the JSON number, matching
    // the 0 to 0xffffffff range that fromStoredString accepts.
    const QJsonObject object{{QStringLiteral("keyCode"), keyCode},
                             {QStringLiteral("modifierFlags"), static_cast<qint64>(modifierFlags)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<KeyBinding> KeyBinding::fromStoredString(const QString &text)
{
    // Text that is not a JSON object yields an empty object here, so both values are undefined,
    // fail isDouble and give nullopt.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue keyCode = object.value(QStringLiteral("keyCode"));
    const QJsonValue flags = object.value(QStringLiteral("modifierFlags"));
    if (!keyCode.isDouble() || !flags.isDouble())
        return std::nullopt;
    const double flagValue = flags.toDouble();
    // The range is checked on the double before the cast, because converting a negative or too
    // large double to quint32 is undefined. A fraction such as 3.7 passes and is truncated to 3.
    if (flagValue < 0 || flagValue > 0xffffffff)
        return std::nullopt;
    // toInt(-1) gives -1 for a key code that is not a whole number in int range, such as 8.5. -1
    // has no row, so isValid rejects it.
    KeyBinding binding{keyCode.toInt(-1), static_cast<quint32>(flagValue)};
    if (!binding.isValid())
        return std::nullopt;
    return binding;
}

std::optional<KeyBinding> KeyBinding::fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= altFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= superFlag;
    // Shift alone, or no modifier at all, is not enough: at least one of Ctrl, Alt or Super must
    // be held.
    if ((flags & (controlFlag | altFlag | superFlag)) == 0)
        return std::nullopt;
    // The first row with a matching Qt key gives the key code, so Qt::Key_C with Ctrl becomes key
    // code 8 with the control flag. A Qt key with no row gives nullopt.
    for (const KeyCodeRow &row : keyCodeTable) {
        if (row.qtKey == qtKey)
            return KeyBinding{row.keyCode, flags};
    }
    return std::nullopt;
}
