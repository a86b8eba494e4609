#pragma once

#include "model/RawValue.h"

#include <QHashFunctions>

// How a transcript is shaped; carried by templates and the settings.
enum class CleanupStyle { clean, bullets, tasks, email };

template<>
struct RawValues<CleanupStyle>
{
    static constexpr std::array<std::pair<CleanupStyle, const char *>, 4> table{{
        {CleanupStyle::clean, "clean"},
        {CleanupStyle::bullets, "bullets"},
        {CleanupStyle::tasks, "tasks"},
        {CleanupStyle::email, "email"},
    }};
};

inline size_t qHash(CleanupStyle value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
