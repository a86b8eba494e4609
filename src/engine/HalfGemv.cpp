#include "engine/HalfGemv.h"

#include "engine/TensorTypes.h"

#include <cstring>

namespace engine {

namespace {

bool detectAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
#else
    return false;
#endif
}

const bool kHasAvx2 = detectAvx2();

} // namespace

bool HalfGemv::usesVectorUnit()
{
    return kHasAvx2;
}

void HalfGemv::run(const uint16_t *weight, const float *x, float *y, int rows, int cols)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kHasAvx2) {
        detail::halfGemvAvx2(weight, x, y, rows, cols);
        return;
    }
#endif
    for (int r = 0; r < rows; ++r) {
        const uint16_t *w = weight + static_cast<size_t>(r) * cols;
        float sum = 0;
        for (int c = 0; c < cols; ++c)
            sum += tensortypes::halfToFloat(w[c]) * x[c];
        y[r] = sum;
    }
}

uint16_t HalfGemv::floatToHalf(float value)
{
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000u;
    const uint32_t absBits = f & 0x7FFFFFFFu;
    if (absBits >= 0x7F800000u) // inf or NaN
        return static_cast<uint16_t>(sign | 0x7C00u | (absBits > 0x7F800000u ? 0x200u : 0u));
    if (absBits >= 0x477FF000u) // rounds to a value beyond the largest half
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (absBits < 0x38800000u) { // subnormal half (or zero)
        if (absBits < 0x33000000u)
            return static_cast<uint16_t>(sign);
        const uint32_t mant = (absBits & 0x7FFFFFu) | 0x800000u;
        const int shift = 113 - static_cast<int>(absBits >> 23) + 13;
        uint32_t half = mant >> shift;
        const uint32_t rest = mant & ((1u << shift) - 1u), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = ((absBits >> 13) - (112u << 10));
    const uint32_t rest = absBits & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;
    return static_cast<uint16_t>(sign | half);
}

} // namespace engine
