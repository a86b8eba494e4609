#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Element types of the model file (ggml type ids).
enum class TensorType : int32_t { F32 = 0, F16 = 1, Q4_0 = 2, Q4_1 = 3, Q5_0 = 6, Q5_1 = 7, Q8_0 = 8 };

namespace tensortypes {

bool isSupported(int32_t id);
const char *name(int32_t id);
// Values per block (1 for plain floats) and bytes per block.
int blockValues(TensorType type);
int blockBytes(TensorType type);

float halfToFloat(uint16_t h);
// Converts `count` values (a multiple of the block size) of `type` at `src` to float32.
void toFloat(TensorType type, const uint8_t *src, float *dst, size_t count);
// Rounds `count` floats to halves (nearest even).
void toHalf(const float *src, uint16_t *dst, size_t count);

} // namespace tensortypes

namespace detail {
void halfToFloatF16c(const uint8_t *src, float *dst, size_t count);
void floatToHalfF16c(const float *src, uint16_t *dst, size_t count);
} // namespace detail
} // namespace engine
