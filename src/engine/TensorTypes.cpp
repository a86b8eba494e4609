/*
 * Converts tensor data from the model file into float32, converts float32 into halves, and reports
 * each type's name, block size and block bytes. Plain floats are copied. Halves go through a
 * vector-unit path when HalfGemv reports one, and otherwise through a lookup table that is built
 * on first use. Quantised types are decoded 32 values at a time, and each block begins with a
 * half-precision scale.
 */
#include "engine/TensorTypes.h"

#include "engine/HalfGemv.h"

#include <array>
#include <cmath>
#include <cstring>

namespace engine::tensortypes {

// Accepts exactly the ids that have a TensorType enumerator; name() also returns text for ids 10
// to 14, which this rejects.
bool isSupported(int32_t id)
{
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        return true;
    default:
        return false;
    }
}

const char *name(int32_t id)
{
    switch (id) {
    case 0:
        return "f32";
    case 1:
        return "f16";
    case 2:
        return "q4_0";
    case 3:
        return "q4_1";
    case 6:
        return "q5_0";
    case 7:
        return "q5_1";
    case 8:
        return "q8_0";
    case 10:
        return "q2_K";
    case 11:
        return "q3_K";
    case 12:
        return "q4_K";
    case 13:
        return "q5_K";
    case 14:
        return "q6_K";
    default:
        return "unknown";
    }
}

// Every quantised type handled here packs 32 values per block.
int blockValues(TensorType type)
{
    return (type == TensorType::F32 || type == TensorType::F16) ? 1 : 32;
}

// These sizes match what toFloat reads. For example, Q4_0 is a 2-byte half scale plus 16 bytes of
// paired 4-bit values, 18 in all. Q5_1 is a scale, a minimum, 4 bytes of high bits and 16 bytes of
// nibbles, 24 in all.
int blockBytes(TensorType type)
{
    switch (type) {
    case TensorType::F32:
        return 4;
    case TensorType::F16:
        return 2;
    case TensorType::Q4_0:
        return 18;
    case TensorType::Q4_1:
        return 20;
    case TensorType::Q5_0:
        return 22;
    case TensorType::Q5_1:
        return 24;
    case TensorType::Q8_0:
        return 34;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// Exponent 0 gives zero or subnormals as mantissa * 2^-24, and 31 gives infinity or NaN. For
// example, 0x3C00 has exponent 15 and mantissa 0, giving 1.0 * 2^0 = 1.0.
static float computeHalf(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1u;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    const uint32_t mantissa = h & 0x3FFu;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, static_cast<int>(exponent) - 15);
    return sign ? -value : value;
}

float halfToFloat(uint16_t h)
{
    // Model loading converts hundreds of millions of halves: a table makes it a lookup.
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> t{};
        for (uint32_t i = 0; i < 65536; ++i)
            t[i] = computeHalf(static_cast<uint16_t>(i));
        return t;
    }();
    return table[h];
}

// Little-endian reads, independent of the host's byte order.
static uint16_t readU16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

static uint32_t readU32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void toHalf(const float *src, uint16_t *dst, size_t count)
{
    if (HalfGemv::usesVectorUnit()) {
        detail::floatToHalfF16c(src, dst, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] = HalfGemv::floatToHalf(src[i]);
}

void toFloat(TensorType type, const uint8_t *src, float *dst, size_t count)
{
    switch (type) {
    case TensorType::F32:
        std::memcpy(dst, src, count * 4);
        return;
    case TensorType::F16:
        if (HalfGemv::usesVectorUnit()) {
            detail::halfToFloatF16c(src, dst, count);
            return;
        }
        for (size_t i = 0; i < count; ++i)
            dst[i] = halfToFloat(readU16(src + 2 * i));
        return;
    default:
        break;
    }
    // The header requires count to be a multiple of 32 here; blocks advance src by blockBytes and
    // dst by 32 values.
    const size_t blocks = count / 32;
    const int bb = blockBytes(type);
    for (size_t b = 0; b < blocks; ++b, src += bb, dst += 32) {
        // Every quantised block starts with its scale d as a little-endian half.
        const float d = halfToFloat(readU16(src));
        switch (type) {
        case TensorType::Q4_0:
            for (int j = 0; j < 16; ++j) {
                // Byte j holds value j in its low nibble and value j+16 in its high nibble, with 8
                // subtracted. For example, byte 0x3A with d = 0.5 gives (10-8)*0.5 = 1.0 and
                // (3-8)*0.5 = -2.5.
                dst[j] = static_cast<float>((src[2 + j] & 0xF) - 8) * d;
                dst[j + 16] = static_cast<float>((src[2 + j] >> 4) - 8) * d;
            }
            break;
        case TensorType::Q4_1: {
            // Q4_1 stores a minimum m after the scale and adds it instead of subtracting an
            // offset.
            const float m = halfToFloat(readU16(src + 2));
            for (int j = 0; j < 16; ++j) {
                dst[j] = static_cast<float>(src[4 + j] & 0xF) * d + m;
                dst[j + 16] = static_cast<float>(src[4 + j] >> 4) * d + m;
            }
            break;
        }
        case TensorType::Q5_0: {
            // Bit j of qh is the fifth bit of value j, and bit j+16 is the fifth bit of value
            // j+16. For example, nibble 3 with its bit set gives 19, and 19-16 = 3.
            const uint32_t qh = readU32(src + 2);
            for (int j = 0; j < 16; ++j) {
                const int lo = (src[6 + j] & 0xF) | static_cast<int>(((qh >> j) & 1u) << 4);
                const int hi = (src[6 + j] >> 4) | static_cast<int>(((qh >> (j + 16)) & 1u) << 4);
                dst[j] = static_cast<float>(lo - 16) * d;
                dst[j + 16] = static_cast<float>(hi - 16) * d;
            }
            break;
        }
        case TensorType::Q5_1: {
            const float m = halfToFloat(readU16(src + 2));
            const uint32_t qh = readU32(src + 4);
            for (int j = 0; j < 16; ++j) {
                const int lo = (src[8 + j] & 0xF) | static_cast<int>(((qh >> j) & 1u) << 4);
                const int hi = (src[8 + j] >> 4) | static_cast<int>(((qh >> (j + 16)) & 1u) << 4);
                dst[j] = static_cast<float>(lo) * d + m;
                dst[j + 16] = static_cast<float>(hi) * d + m;
            }
            break;
        }
        case TensorType::Q8_0:
            for (int j = 0; j < 32; ++j)
                dst[j] = static_cast<float>(static_cast<int8_t>(src[2 + j])) * d;
            break;
        default:
            break;
        }
    }
}

} // namespace engine::tensortypes
