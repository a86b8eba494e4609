#pragma once

#include "model/RawValue.h"

#include <QHashFunctions>

// The speech model variants; the raw value is both the engine's variant name and the
// stored setting. Lives here because the settings need it below the services.
enum class TranscriberModelSize { small, medium, large };

template<>
struct RawValues<TranscriberModelSize>
{
    static constexpr std::array<std::pair<TranscriberModelSize, const char *>, 3> table{{
        {TranscriberModelSize::small, "openai_whisper-small"},
        {TranscriberModelSize::medium, "openai_whisper-medium"},
        {TranscriberModelSize::large, "openai_whisper-large-v3"},
    }};
};

inline size_t qHash(TranscriberModelSize value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
