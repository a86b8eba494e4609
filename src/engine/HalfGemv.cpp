/*
 * Multiplies a matrix of half-precision weights by a float vector, choosing once per process
 * between the AVX2 kernel and a scalar loop. The choice rests on a CPU probe run during static
 * initialization and cached in kHasAvx2, which both run() and usesVectorUnit() read. floatToHalf
 * converts the other way in scalar code, rounding to nearest even.
 */
#include "engine/HalfGemv.h"

#include "engine/TensorTypes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace engine {

namespace {

bool detectAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // Leaf 1 ECX must report FMA, OSXSAVE, AVX and F16C, because the kernel uses fused
    // multiply-add and half conversions besides AVX2.
    const bool fma = c & (1u << 12), osxsave = c & (1u << 27), avx = c & (1u << 28), f16c = c & (1u << 29);
    if (!(fma && osxsave && avx && f16c))
        return false;
    // The system must save the AVX registers on task switches.
    unsigned xcr0Low, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    // XCR0 bits 1 and 2 must both be set, meaning the SSE and AVX register state is enabled.
    if ((xcr0Low & 6u) != 6u)
        return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return b & (1u << 5);
#else
    return false;
#endif
}

// Evaluated once at static initialization, so the probe never runs per call.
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
    // Scalar fallback: row r starts r * cols halves into the row-major weights. Results can differ
    // from the AVX2 path in the low bits because the sums are grouped differently.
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
        // For exponents 102..112 the shift is 126 minus the exponent, 14 to 24 bits. Below 102 the
        // value rounds to zero, and so does the exact tie at exponent 102 (ties go to even).
        const int shift = 113 - static_cast<int>(absBits >> 23) + 13;
        uint32_t half = mant >> shift;
        const uint32_t rest = mant & ((1u << shift) - 1u), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    // Rebias the exponent and keep the top 10 mantissa bits: 1.0f (0x3F800000) gives 0x1FC00 -
    // 0x1C000 = 0x3C00. A carry from rounding moves into the exponent field.
    uint32_t half = ((absBits >> 13) - (112u << 10));
    const uint32_t rest = absBits & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;
    return static_cast<uint16_t>(sign | half);
}

} // namespace engine
