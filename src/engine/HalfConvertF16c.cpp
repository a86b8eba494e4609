// Built with -mavx -mf16c; only called after a runtime check of the CPU.
#include "engine/TensorTypes.h"

#include "engine/HalfGemv.h"

#include <immintrin.h>

namespace engine::detail {

// The hardware conversion is exact, so it gives the same floats as the table.
void halfToFloatF16c(const uint8_t *src, float *dst, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(dst + i,
                         _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 2 * i))));
    for (; i < count; ++i)
        dst[i] = tensortypes::halfToFloat(static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
}

// Rounds to nearest even like HalfGemv::floatToHalf; only a NaN's payload may differ.
void floatToHalfF16c(const float *src, uint16_t *dst, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(dst + i),
            _mm256_cvtps_ph(_mm256_loadu_ps(src + i), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    for (; i < count; ++i)
        dst[i] = HalfGemv::floatToHalf(src[i]);
}

} // namespace engine::detail
