/*
 * Declares the recorder's two positions with the raw strings stored for each. qHash hashes the raw
 * string, so the enum can key Qt hash containers.
 */
#pragma once

#include "model/RawValue.h"

#include <QHashFunctions>

// Where the floating recorder sits.
enum class PillPositionMode { free, notch };

template<>
struct RawValues<PillPositionMode>
{
    static constexpr std::array<std::pair<PillPositionMode, const char *>, 2> table{{
        {PillPositionMode::free, "free"},
        {PillPositionMode::notch, "notch"},
    }};
};

inline size_t qHash(PillPositionMode value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
