#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// y[o] = sum_i W[o][i] x[i] for `rows` rows of half-precision weights (the decoder's per-token
// products are bound by memory, and halves read half the bytes). Uses AVX2/F16C when the CPU has it.
class HalfGemv
{
public:
    static void run(const uint16_t *weight, const float *x, float *y, int rows, int cols);
    static uint16_t floatToHalf(float value); // round to nearest even
    static bool usesVectorUnit();
};

namespace detail {
void halfGemvAvx2(const uint16_t *weight, const float *x, float *y, int rows, int cols);
}

} // namespace engine
