// The small operators, against values worked out by hand.
#include "engine/HalfGemv.h"
#include "engine/Ops.h"
#include "engine/TensorTypes.h"
#include "engine/ThreadPool.h"
#include "engine/Vocabulary.h"
#include "engine/WindowDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

using namespace engine;

namespace {

TEST(Ops, GeluIsTheTanhApproximation)
{
    struct Row
    {
        float x, expected;
    };
    // 0.5 x (1 + tanh(0.7978845608 (x + 0.044715 x^3)))
    for (const Row &r : {Row{0.0f, 0.0f}, Row{1.0f, 0.841191990f}, Row{-1.0f, -0.158808010f},
                         Row{2.0f, 1.954597694f}, Row{-3.0f, -0.003637392f}, Row{10.0f, 10.0f}}) {
        SCOPED_TRACE(r.x);
        // The expected values come from the formula above; the 2e-6 bound allows for float
        // evaluation.
        EXPECT_NEAR(ops::gelu(r.x), r.expected, 2e-6);
    }
}

TEST(Ops, FastExpIsAccurate)
{
    // About 433 points from -80 to 80. The ratio checks relative error, so exp(-80) ≈ 1.8e-35,
    // still a normal float, counts as much as exp(80).
    for (float x = -80.0f; x <= 80.0f; x += 0.37f) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(ops::fastExp(x) / std::exp(x), 1.0f, 1e-6f);
    }
    // Zero must map to exactly 1, with no rounding.
    EXPECT_EQ(ops::fastExp(0.0f), 1.0f);
}

TEST(Ops, LayerNormUsesTheBiasedVarianceAndEpsilon)
{
    // Row [1, 2, 3, 4]: mean 2.5, biased variance 1.25.
    const float x[4] = {1, 2, 3, 4}, w[4] = {1, 2, 1, 1}, b[4] = {0, 0, 0, 0.5f};
    float y[4];
    ops::layerNorm(x, y, 1, 4, w, b);
    // Each output is (x - 2.5) * s * w + b. For example y[1] = (2 - 2.5) * s * 2, and y[3] = 1.5 *
    // s + 0.5.
    const float s = 1.0f / std::sqrt(1.25f + 1e-5f);
    EXPECT_NEAR(y[0], -1.5f * s, 1e-6);
    EXPECT_NEAR(y[1], 2 * -0.5f * s, 1e-6);
    EXPECT_NEAR(y[2], 0.5f * s, 1e-6);
    EXPECT_NEAR(y[3], 1.5f * s + 0.5f, 1e-6);
    // A constant row must stay finite: only epsilon keeps it from dividing by zero.
    const float c[4] = {3, 3, 3, 3};
    ops::layerNorm(c, y, 1, 4, w, b);
    // Every x - mean is 0, so each output reduces to its bias: y[3] = 0.5.
    EXPECT_FLOAT_EQ(y[3], 0.5f);
}

TEST(Ops, SoftmaxGivesMaskedEntriesZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Row 0: exp(0) = 1 and exp(ln 3) = 3 give 1/4 and 3/4, with -inf giving 0. Row 1 is masked
    // completely.
    float x[6] = {0, std::log(3.0f), -inf, -inf, -inf, -inf};
    ops::softmaxRows(x, 2, 3);
    EXPECT_NEAR(x[0], 0.25f, 1e-6);
    EXPECT_NEAR(x[1], 0.75f, 1e-6);
    EXPECT_EQ(x[2], 0.0f);
    EXPECT_EQ(x[3] + x[4] + x[5], 0.0f); // a fully masked row yields zeros, not NaN
}

TEST(Ops, ConvolutionPadsByOneAndStrides)
{
    // One input channel [1, 2, 3, 4], one output channel, taps (a, b, c) = (1, 10, 100), bias 0.5.
    const float x[4] = {1, 2, 3, 4}, w[3] = {1, 10, 100}, bias[1] = {0.5f};
    float y[4], scratch[12];
    // With stride 1 the output keeps all four frames.
    ops::conv1dK3(x, 1, 4, w, bias, 1, 1, y, scratch);
    // y[t] = x[t-1] + 10 x[t] + 100 x[t+1] + 0.5, zero outside.
    EXPECT_FLOAT_EQ(y[0], 0 + 10 + 200 + 0.5f);
    EXPECT_FLOAT_EQ(y[1], 1 + 20 + 300 + 0.5f);
    EXPECT_FLOAT_EQ(y[3], 3 + 40 + 0 + 0.5f);
    float z[2];
    // With stride 2 only frames 0 and 2 are centred on, giving conv1dOutLen(4, 2) = 2 outputs.
    ops::conv1dK3TimeMajor(x, 1, 4, w, bias, 1, 2, z, scratch);
    ASSERT_EQ(ops::conv1dOutLen(4, 2), 2);
    EXPECT_FLOAT_EQ(z[0], 0 + 10 + 200 + 0.5f); // frames -1, 0, 1
    EXPECT_FLOAT_EQ(z[1], 2 + 30 + 400 + 0.5f); // frames 1, 2, 3
}

TEST(Ops, ConvolutionMixesChannelsInWeightOrder)
{
    // Two input channels, two output channels; weight row o is [c0k0 c0k1 c0k2 c1k0 c1k1 c1k2].
    const float x[4] = {1, 2, /* channel 1 */ 3, 4};
    // Output 0 takes the middle tap of channel 0, so it equals x0[t]. Output 1 takes the outer
    // taps of channel 1, so it equals x1[t-1] + x1[t+1].
    const float w[12] = {0, 1, 0, 0, 0, 0, /* out 1 */ 0, 0, 0, 1, 0, 1};
    float y[4], scratch[12];
    ops::conv1dK3(x, 2, 2, w, nullptr, 2, 1, y, scratch);
    // The output is time-major: y[t * 2 + o].
    EXPECT_FLOAT_EQ(y[0], 1);     // t0, out0 = x0[0]
    EXPECT_FLOAT_EQ(y[1], 0 + 4); // t0, out1 = x1[-1] + x1[1]
    EXPECT_FLOAT_EQ(y[2], 2);     // t1, out0 = x0[1]
    EXPECT_FLOAT_EQ(y[3], 3 + 0); // t1, out1 = x1[0] + x1[2]
}

TEST(Ops, CausalAttentionSeesOnlyEarlierPositions)
{
    // d = 1, equal scores: row i averages the values of positions 0..i.
    const float q[3] = {0, 0, 0}, k[3] = {0, 0, 0}, v[3] = {3, 6, 9};
    float out[3], scores[9];
    // Zero queries and keys give every score the same value, so the causal mask alone sets the
    // weights. Row 1 is (3 + 6) / 2 = 4.5 and row 2 is 18 / 3 = 6.
    ops::attentionHead(q, 1, k, 1, v, 1, 3, 3, 1, out, 1, true, 0, scores);
    EXPECT_FLOAT_EQ(out[0], 3);
    EXPECT_FLOAT_EQ(out[1], 4.5f);
    EXPECT_FLOAT_EQ(out[2], 6);
}

TEST(TensorTypes, HalfPrecisionDecodes)
{
    struct Row
    {
        uint16_t bits;
        float value;
    };
    // The rows include the largest finite half 0x7BFF, the smallest subnormal 0x0001 (2^-24) and
    // the smallest normal 0x0400 (2^-14). The -0.0 row also passes for +0.0, because EXPECT_EQ
    // treats the two as equal.
    for (const Row &r :
         {Row{0x3C00, 1.0f}, Row{0xC000, -2.0f}, Row{0x3555, 0.333251953125f}, Row{0x7BFF, 65504.0f},
          Row{0x0001, 5.9604645e-8f}, Row{0x0400, 6.1035156e-5f}, Row{0x8000, -0.0f}}) {
        SCOPED_TRACE(r.bits);
        EXPECT_EQ(tensortypes::halfToFloat(r.bits), r.value);
    }
    // An exponent of all ones means infinity with a zero mantissa (0x7C00) and NaN with a nonzero
    // one (0x7E00).
    EXPECT_TRUE(std::isinf(tensortypes::halfToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(tensortypes::halfToFloat(0x7E00)));
}

// Blocks built by hand: scale d = 0.5 (0x3800), minimum m = -1 (0xBC00).
TEST(TensorTypes, QuantizedBlocksDecode)
{
    float out[32];
    {
        // A Q8_0 block is a half scale followed by 32 signed bytes, each value being q * d. Here q
        // = j - 16, so out[j] = (j - 16) * 0.5.
        uint8_t b[34] = {0x00, 0x38};
        for (int j = 0; j < 32; ++j)
            b[2 + j] = static_cast<uint8_t>(static_cast<int8_t>(j - 16));
        tensortypes::toFloat(TensorType::Q8_0, b, out, 32);
        for (int j = 0; j < 32; ++j)
            EXPECT_FLOAT_EQ(out[j], (j - 16) * 0.5f) << j;
    }
    {
        // Low nibbles give elements 0-15, high nibbles 16-31.
        uint8_t b[18] = {0x00, 0x38};
        for (int j = 0; j < 16; ++j)
            b[2 + j] = static_cast<uint8_t>(j | ((15 - j) << 4));
        tensortypes::toFloat(TensorType::Q4_0, b, out, 32);
        for (int j = 0; j < 16; ++j) {
            EXPECT_FLOAT_EQ(out[j], (j - 8) * 0.5f) << j;
            EXPECT_FLOAT_EQ(out[16 + j], (15 - j - 8) * 0.5f) << j;
        }
        // A Q4_1 block is scale, minimum, then the nibbles, each value being q * d + m with no
        // offset. Element 3 gives 3 * 0.5 - 1 = 0.5.
        uint8_t c[20] = {0x00, 0x38, 0x00, 0xBC};
        std::memcpy(c + 4, b + 2, 16);
        tensortypes::toFloat(TensorType::Q4_1, c, out, 32);
        EXPECT_FLOAT_EQ(out[3], 3 * 0.5f - 1);
        EXPECT_FLOAT_EQ(out[16], 15 * 0.5f - 1);
    }
    {
        // Fifth bit of element j is bit j of qh: set for elements 1 and 17.
        uint8_t b[22] = {0x00, 0x38, 0x02, 0x00, 0x02, 0x00};
        for (int j = 0; j < 16; ++j)
            b[6 + j] = 0x33;
        tensortypes::toFloat(TensorType::Q5_0, b, out, 32);
        EXPECT_FLOAT_EQ(out[0], (3 - 16) * 0.5f);
        EXPECT_FLOAT_EQ(out[1], (19 - 16) * 0.5f);
        EXPECT_FLOAT_EQ(out[16], (3 - 16) * 0.5f);
        EXPECT_FLOAT_EQ(out[17], (19 - 16) * 0.5f);
        // A Q5_1 block is scale, minimum, qh, then nibbles, each value being q * d + m with no
        // subtraction.
        uint8_t c[24] = {0x00, 0x38, 0x00, 0xBC, 0x02, 0x00, 0x02, 0x00};
        std::memcpy(c + 8, b + 6, 16);
        tensortypes::toFloat(TensorType::Q5_1, c, out, 32);
        EXPECT_FLOAT_EQ(out[0], 3 * 0.5f - 1);
        EXPECT_FLOAT_EQ(out[17], 19 * 0.5f - 1);
    }
}

TEST(TensorTypes, FloatToHalfRoundsToNearestEven)
{
    struct Row
    {
        float value;
        uint16_t bits;
    };
    // 1 + 1/2048 lies halfway between 0x3C00 and 0x3C01, and 1 + 3/2048 halfway between 0x3C01 and
    // 0x3C02, so ties go to the even code. 2^-25 is half the smallest subnormal and rounds to 0.
    // 65520 is halfway to 65536 and rounds to infinity.
    for (const Row &r :
         {Row{1.0f, 0x3C00}, Row{-2.0f, 0xC000}, Row{65504.0f, 0x7BFF}, Row{65520.0f, 0x7C00},
          Row{1.0f + 1.0f / 2048, 0x3C00}, Row{1.0f + 3.0f / 2048, 0x3C02}, Row{5.9604645e-8f, 0x0001},
          Row{2.9802322e-8f, 0x0000}, Row{6.1035156e-5f, 0x0400}, Row{0.0f, 0x0000}}) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(HalfGemv::floatToHalf(r.value), r.bits);
    }
    // Every seventh finite non-negative half must come back to the same bits.
    for (uint32_t bits = 0; bits < 0x7C00; bits += 7) // every finite half survives the round trip
        ASSERT_EQ(HalfGemv::floatToHalf(tensortypes::halfToFloat(static_cast<uint16_t>(bits))), bits);
}

// The vector kernel handles rows in fours and columns in eights: odd sizes exercise every tail.
TEST(Ops, HalfMatrixVectorProductMatchesPlainSum)
{
    // Seven rows are one group of four plus 3 left over; 37 columns are four groups of eight plus
    // 5.
    const int rows = 7, cols = 37;
    std::vector<uint16_t> w(static_cast<size_t>(rows) * cols);
    std::vector<float> x(static_cast<size_t>(cols)), y(static_cast<size_t>(rows));
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = HalfGemv::floatToHalf(static_cast<float>(static_cast<int>(i % 11) - 5) * 0.25f);
    for (int c = 0; c < cols; ++c)
        x[static_cast<size_t>(c)] = static_cast<float>(c % 5) - 2.0f;
    HalfGemv::run(w.data(), x.data(), y.data(), rows, cols);
    for (int r = 0; r < rows; ++r) {
        double expected = 0;
        for (int c = 0; c < cols; ++c)
            expected +=
                tensortypes::halfToFloat(w[static_cast<size_t>(r) * cols + c]) * x[static_cast<size_t>(c)];
        EXPECT_FLOAT_EQ(y[static_cast<size_t>(r)], static_cast<float>(expected)) << r;
    }
    ThreadPool pool(3);
    std::vector<float> bias(static_cast<size_t>(rows), 1.0f), z(static_cast<size_t>(rows) * 2);
    std::vector<float> x2 = x;
    x2.insert(x2.end(), x.begin(), x.end());
    // Two input rows, each a copy of x, with bias 1. Each output row is y + 1, the second starting
    // at z[rows].
    ops::linearHalf(x2.data(), 2, cols, w.data(), bias.data(), rows, z.data(), &pool);
    for (int r = 0; r < rows; ++r) {
        EXPECT_FLOAT_EQ(z[static_cast<size_t>(r)], y[static_cast<size_t>(r)] + 1.0f);
        EXPECT_FLOAT_EQ(z[static_cast<size_t>(rows + r)], y[static_cast<size_t>(r)] + 1.0f);
    }
}

TEST(Text, InvalidUtf8IsReplaced)
{
    struct Row
    {
        std::string in, out;
    };
    // Each byte of a broken sequence that is not used becomes one U+FFFD (EF BF BD). A truncated
    // two-byte lead gives one; the two-byte prefix of a three-byte sequence, the overlong C0 AF
    // and the encoded surrogate ED A0 80 give one per byte. Valid two-byte and four-byte sequences
    // pass through unchanged.
    for (const Row &r :
         {Row{"plain", "plain"}, Row{"caf\xC3\xA9", "caf\xC3\xA9"}, Row{"a\xC3", "a\xEF\xBF\xBD"},
          Row{"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"}, Row{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
          Row{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
          Row{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}}) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(repairUtf8(r.in), r.out);
    }
}

TEST(Text, CompressionRatioFlagsRepetition)
{
    // Empty text gives 0 rather than a division by zero.
    EXPECT_EQ(compressionRatio(""), 0.0);
    std::string repeated;
    // Forty copies of " Canada" make 280 characters that compress well, pushing the ratio above
    // 2.4, while the varied sentence below stays under it.
    for (int i = 0; i < 40; ++i)
        repeated += " Canada";
    EXPECT_GT(compressionRatio(repeated), 2.4);
    EXPECT_LT(compressionRatio(" The quick brown fox jumps over the lazy dog."), 2.4);
}

TEST(ThreadPool, CoversEveryIndexOnce)
{
    ThreadPool pool(4);
    // Sizes below, equal to and far above the worker count. A total of n with a minimum of 1 means
    // each index was visited exactly once.
    for (int n : {1, 3, 4, 1000}) {
        std::vector<int> hits(static_cast<size_t>(n));
        pool.parallelFor(n, [&](int b, int e) {
            for (int i = b; i < e; ++i)
                ++hits[static_cast<size_t>(i)];
        });
        EXPECT_EQ(std::accumulate(hits.begin(), hits.end(), 0), n);
        EXPECT_EQ(*std::min_element(hits.begin(), hits.end()), 1);
    }
}

} // namespace
