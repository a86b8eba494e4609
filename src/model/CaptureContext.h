/*
 * Pairs each CaptureContext with the text it is stored as, through the RawValues table, and hashes
 * a context by that text.
 */
#pragma once

#include "model/RawValue.h"

#include <QHashFunctions>

// The kind of application a capture came from.
enum class CaptureContext { code, colleague, email, browser, writing, general };

template<>
struct RawValues<CaptureContext>
{
    // The strings are the stored forms, so changing one breaks the reading of values already
    // saved.
    static constexpr std::array<std::pair<CaptureContext, const char *>, 6> table{{
        {CaptureContext::code, "code"},
        {CaptureContext::colleague, "colleague"},
        {CaptureContext::email, "email"},
        {CaptureContext::browser, "browser"},
        {CaptureContext::writing, "writing"},
        {CaptureContext::general, "general"},
    }};
};

inline size_t qHash(CaptureContext value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}
