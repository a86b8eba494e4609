/*
 * Gives every category a display name, a symbol name and a hex color. System categories take fixed
 * values from one switch, and custom categories return the fields the user stored. The hash uses
 * the kind as well as the value, so it agrees with the defaulted equality.
 */
#include "model/AnyCategory.h"

namespace {

struct SystemLook
{
    const char *displayName;
    const char *symbol;
    const char *colorHex;
};

// The uncategorized case breaks out to share the final return. Any value the switch does not match
// also gets the uncategorized look.
SystemLook look(NoteCategory category)
{
    switch (category) {
    case NoteCategory::idea:
        return {"Idea", "lightbulb.fill", "2f7f74"};
    case NoteCategory::task:
        return {"Task", "checkmark.circle.fill", "e15f32"};
    case NoteCategory::meeting:
        return {"Meeting Note", "calendar", "4f6fb5"};
    case NoteCategory::journal:
        return {"Journal", "book.closed.fill", "7a6a2f"};
    case NoteCategory::reference:
        return {"Reference", "paperclip", "6a6f78"};
    case NoteCategory::uncategorized:
        break;
    }
    return {"Uncategorized", "tray.fill", "9b8f80"};
}

} // namespace

QString AnyCategory::displayName() const
{
    return isSystem() ? QString::fromLatin1(look(systemCategory()).displayName) : customCategory().name;
}

QString AnyCategory::sfSymbol() const
{
    return isSystem() ? QString::fromLatin1(look(systemCategory()).symbol) : customCategory().sfSymbol;
}

QString AnyCategory::colorHex() const
{
    return isSystem() ? QString::fromLatin1(look(systemCategory()).colorHex) : customCategory().colorHex;
}

// A leading tag of 0 or 1 keeps the two kinds apart, so a system and a custom category never feed
// the same inputs to the hash.
size_t qHash(const AnyCategory &category, size_t seed) noexcept
{
    if (category.isSystem())
        return qHashMulti(seed, 0, category.systemCategory());
    return qHashMulti(seed, 1, category.customCategory());
}
