/*
 * Holds either a built-in NoteCategory or a user-made CustomCategory as one value type, and
 * registers it as a Qt meta-type so it can ride in a QVariant. The converting constructors let
 * either kind be passed wherever an AnyCategory is expected, and a default-built one is
 * uncategorized.
 */
#pragma once

#include "model/CustomCategory.h"
#include "model/NoteCategory.h"

#include <QMetaType>
#include <QString>

#include <variant>

// A system or a custom category: what the views and the category pickers work with.
class AnyCategory
{
public:
    AnyCategory(NoteCategory category = NoteCategory::uncategorized)
        : m_value(category)
    {
    }
    AnyCategory(const CustomCategory &category)
        : m_value(category)
    {
    }

    static AnyCategory system(NoteCategory category) { return AnyCategory(category); }
    static AnyCategory custom(const CustomCategory &category) { return AnyCategory(category); }

    bool isSystem() const { return std::holds_alternative<NoteCategory>(m_value); }
    bool isCustom() const { return !isSystem(); }
    // Valid only for the matching kind.
    NoteCategory systemCategory() const { return std::get<NoteCategory>(m_value); }
    // std::get throws std::bad_variant_access when the other kind is held, so check isSystem()
    // first.
    const CustomCategory &customCategory() const { return std::get<CustomCategory>(m_value); }

    QString displayName() const;
    QString sfSymbol() const;
    QString colorHex() const;

    // Two values of different kinds are never equal; values of the same kind compare by their
    // contents.
    friend bool operator==(const AnyCategory &, const AnyCategory &) = default;

private:
    std::variant<NoteCategory, CustomCategory> m_value;
};

size_t qHash(const AnyCategory &category, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(AnyCategory)
