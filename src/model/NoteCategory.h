/*
 * Declares the fixed system categories and the ways a note got its category, each with a table of
 * the raw strings that rawValue gives and the stored notes hold. Each also gets a qHash overload
 * so it can key Qt hash containers.
 */
#pragma once

#include "model/RawValue.h"

#include <QHashFunctions>

// The fixed system categories; the raw value is what is stored.
enum class NoteCategory { idea, task, meeting, journal, reference, uncategorized };

template<>
struct RawValues<NoteCategory>
{
    // The array size must equal the number of entries, and each enumerator has its own string;
    // these strings are the stored form.
    static constexpr std::array<std::pair<NoteCategory, const char *>, 6> table{{
        {NoteCategory::idea, "idea"},
        {NoteCategory::task, "task"},
        {NoteCategory::meeting, "meeting"},
        {NoteCategory::journal, "journal"},
        {NoteCategory::reference, "reference"},
        {NoteCategory::uncategorized, "uncategorized"},
    }};
};

// How a note got its category.
enum class CategorySource { aiAuto, userConfirmed, userOverridden };

template<>
struct RawValues<CategorySource>
{
    static constexpr std::array<std::pair<CategorySource, const char *>, 3> table{{
        {CategorySource::aiAuto, "ai_auto"},
        {CategorySource::userConfirmed, "user_confirmed"},
        {CategorySource::userOverridden, "user_overridden"},
    }};
};

inline size_t qHash(NoteCategory value, size_t seed = 0) noexcept
{
    // Hashing the raw string agrees with equality, since each enumerator maps to a distinct
    // string.
    return qHash(rawValue(value), seed);
}

inline size_t qHash(CategorySource value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
