/*
 * Numeric kernels for the engine: GELU, element-wise add, layer norm, row softmax, dense layers
 * over float or half weights, kernel-3 1-D convolution and scaled dot-product multi-head
 * attention. Most take an optional ThreadPool. With one, the work is split into ranges through
 * parallelFor with a minimum grain; without it, the same body runs over the whole range on the
 * calling thread. Inner loops live in anonymous-namespace helpers cloned per vector width, and
 * reductions use a fixed 16-lane order so the chosen clone does not change the sums. The
 * convolutions reduce to linear, and attention builds on BLAS products and softmaxRows.
 */
#include "engine/Ops.h"

#include "engine/HalfGemv.h"
#include "engine/ThreadPool.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace engine::ops {

// The element-wise loops are built for the vector units the processor has, chosen when the
// program starts. Without FMA in the chosen sets, every value is rounded exactly as the plain
// build rounds it: only the width of the loops changes, never the results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VELLICOT_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VELLICOT_VECTOR_CLONES
#endif

namespace {

// exp(x) = 2^k * exp(r), |r| <= ln2/2, with a degree-6 polynomial (relative error ~2e-7).
// Branch-free so the loops that call it vectorise; the encoder calls it tens of millions of times.
inline __attribute__((always_inline)) float fastExpInline(float x)
{
    // Keeps the exponent field normal. At x = 88, k is 127, giving biased exponent 254; at x =
    // -87, k rounds to -126, giving 1.
    x = std::clamp(x, -87.0f, 88.0f);
    // Round to nearest by the 1.5 * 2^23 trick: a library call would stop the vectoriser.
    const float k = (x * 1.44269504089f + 12582912.0f) - 12582912.0f;
    // Subtracts k·ln2 in a coarse part and a small correction, so r keeps its precision for large
    // k.
    const float r = x - k * 0.693145751953125f - k * 1.428606765330187e-06f;
    // Horner evaluation of 1 + r + r²/2 + r³/6 + r⁴/24 + r⁵/120 + r⁶/720.
    float p = 1.0f / 720;
    p = p * r + 1.0f / 120;
    p = p * r + 1.0f / 24;
    p = p * r + 1.0f / 6;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    // Builds 2^k directly in the exponent bits. For example, k = 3 gives 130 << 23, which is 8.0f.
    const int32_t bits = (static_cast<int32_t>(k) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, 4);
    return p * scale;
}

// The tanh approximation: the form these model files are run with.
// tanh(u) = 1 - 2 / (exp(2u) + 1), which saturates correctly at both ends.
inline __attribute__((always_inline)) float geluInline(float x)
{
    // These are the usual tanh-form GELU constants, sqrt(2/pi) and 0.044715.
    const float u = 0.7978845608f * (x + 0.044715f * x * x * x);
    // For large positive u, the exponential clamps near 1.6e38 and t becomes 1. For large negative
    // u, it nears zero and t becomes -1.
    const float t = 1.0f - 2.0f / (fastExpInline(2.0f * u) + 1.0f);
    return 0.5f * x * (1.0f + t);
}

VELLICOT_VECTOR_CLONES void geluSpan(float *x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = geluInline(x[i]);
}

VELLICOT_VECTOR_CLONES void addSpan(float *x, const float *y, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] += y[i];
}

// Partial sums and maxima run in this many lanes whatever the vector unit, so every build of a
// loop adds in the same order and gives the same result.
constexpr int kLanes = 16;

// Exponentials of (row - largest), -inf giving 0; returns their sum.
VELLICOT_VECTOR_CLONES float expShifted(float *row, int n, float largest)
{
    constexpr float kNegInf = -std::numeric_limits<float>::infinity();
    // -inf must be mapped to 0 explicitly: fastExp clamps at -87, so it would otherwise give
    // masked positions a small nonzero weight.
    for (int c = 0; c < n; ++c)
        row[c] = row[c] == kNegInf ? 0.0f : fastExpInline(row[c] - largest);
    float lanes[kLanes] = {};
    int c = 0;
    // Whole groups of 16 go into fixed lanes, the tail is summed first, and the lanes are added in
    // order, matching every clone.
    for (; c + kLanes <= n; c += kLanes)
        for (int l = 0; l < kLanes; ++l)
            lanes[l] += row[c + l];
    float sum = 0;
    for (; c < n; ++c)
        sum += row[c];
    for (int l = 0; l < kLanes; ++l)
        sum += lanes[l];
    return sum;
}

VELLICOT_VECTOR_CLONES void scaleSpan(float *x, int n, float factor)
{
    for (int i = 0; i < n; ++i)
        x[i] *= factor;
}

// Returns -inf for an empty or all -inf row, which softmaxRows relies on.
VELLICOT_VECTOR_CLONES float largestOf(const float *x, int n)
{
    float lanes[kLanes];
    std::fill(lanes, lanes + kLanes, -std::numeric_limits<float>::infinity());
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int l = 0; l < kLanes; ++l)
            lanes[l] = lanes[l] > x[i + l] ? lanes[l] : x[i + l];
    float largest = -std::numeric_limits<float>::infinity();
    for (; i < n; ++i)
        largest = std::max(largest, x[i]);
    for (int l = 0; l < kLanes; ++l)
        largest = std::max(largest, lanes[l]);
    return largest;
}

VELLICOT_VECTOR_CLONES void normaliseRow(const float *x, float *y, int n, float mean, float scale,
                                         const float *weight, const float *bias)
{
    for (int c = 0; c < n; ++c)
        y[c] = (x[c] - mean) * scale * weight[c] + bias[c];
}

} // namespace

float fastExp(float x)
{
    return fastExpInline(x);
}

float gelu(float x)
{
    return geluInline(x);
}

void geluInPlace(float *x, size_t n, ThreadPool *pool)
{
    auto body = [x](int b, int e) { geluSpan(x + b, e - b); };
    if (pool)
        pool->parallelFor(static_cast<int>(n), body, 16384);
    else
        body(0, static_cast<int>(n));
}

void layerNorm(const float *x, float *y, int rows, int cols, const float *weight, const float *bias,
               ThreadPool *pool)
{
    auto body = [=](int b, int e) {
        for (int r = b; r < e; ++r) {
            const float *xr = x + static_cast<size_t>(r) * cols;
            float *yr = y + static_cast<size_t>(r) * cols;
            // The mean and variance are accumulated in double, in two passes over the row. The
            // variance divides by cols.
            double sum = 0;
            for (int c = 0; c < cols; ++c)
                sum += xr[c];
            const float mean = static_cast<float>(sum / cols);
            double var = 0;
            for (int c = 0; c < cols; ++c) {
                const double d = xr[c] - mean;
                var += d * d;
            }
            const float scale = static_cast<float>(1.0 / std::sqrt(var / cols + kLayerNormEps));
            normaliseRow(xr, yr, cols, mean, scale, weight, bias);
        }
    };
    if (pool)
        pool->parallelFor(rows, body, 16);
    else
        body(0, rows);
}

void softmaxRows(float *x, int rows, int cols, ThreadPool *pool)
{
    auto body = [=](int b, int e) {
        for (int r = b; r < e; ++r) {
            float *xr = x + static_cast<size_t>(r) * cols;
            const float largest = largestOf(xr, cols);
            // A fully masked row would otherwise give 0/0. Setting it to zeros gives it no weight
            // instead of NaN.
            if (largest == -std::numeric_limits<float>::infinity()) {
                std::fill(xr, xr + cols, 0.0f);
                continue;
            }
            const float sum = expShifted(xr, cols, largest);
            scaleSpan(xr, cols, 1.0f / sum);
        }
    };
    if (pool)
        pool->parallelFor(rows, body, 8);
    else
        body(0, rows);
}

// Runs serially and is used by linear to add a bias to each row.
void addRowVector(float *x, int rows, int cols, const float *v)
{
    for (int r = 0; r < rows; ++r) {
        float *xr = x + static_cast<size_t>(r) * cols;
        for (int c = 0; c < cols; ++c)
            xr[c] += v[c];
    }
}

void addInPlace(float *x, const float *y, size_t n, ThreadPool *pool)
{
    auto body = [=](int b, int e) { addSpan(x + b, y + b, e - b); };
    if (pool)
        pool->parallelFor(static_cast<int>(n), body, 65536);
    else
        body(0, static_cast<int>(n));
}

// Computes y = x·Wᵀ + bias, where W is out rows of in values. x is rows × in and y is rows × out.
void linear(const float *x, int rows, int in, const float *weight, const float *bias, int out, float *y,
            ThreadPool *pool)
{
    auto byRows = [=](int r0, int r1) {
        const int n = r1 - r0;
        float *yr = y + static_cast<size_t>(r0) * out;
        // A single row uses sgemv, which skips the matrix-product packing.
        if (n == 1)
            cblas_sgemv(CblasRowMajor, CblasNoTrans, out, in, 1.0f, weight, in,
                        x + static_cast<size_t>(r0) * in, 1, 0.0f, yr, 1);
        else
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, n, out, in, 1.0f,
                        x + static_cast<size_t>(r0) * in, in, weight, in, 0.0f, yr, out);
        if (bias)
            addRowVector(yr, n, out, bias);
    };
    // Computes output features o0..o1 for every row, writing a column block of y with stride out.
    auto byColumns = [=](int o0, int o1) {
        const int n = o1 - o0;
        const float *w = weight + static_cast<size_t>(o0) * in;
        if (rows == 1)
            cblas_sgemv(CblasRowMajor, CblasNoTrans, n, in, 1.0f, w, in, x, 1, 0.0f, y + o0, 1);
        else
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, rows, n, in, 1.0f, x, in, w, in, 0.0f,
                        y + o0, out);
        if (bias)
            for (int r = 0; r < rows; ++r)
                for (int o = o0; o < o1; ++o)
                    y[static_cast<size_t>(r) * out + o] += bias[o];
    };
    // For example, with 8 threads a 1500-row input is split by rows, while a one-row decoder step
    // is split by output columns in parts of at least 32.
    if (!pool || pool->size() == 1)
        byRows(0, rows);
    else if (rows >= 32 * pool->size())
        pool->parallelFor(rows, byRows);
    else
        pool->parallelFor(out, byColumns, 32);
}

void linearHalf(const float *x, int rows, int in, const uint16_t *weight, const float *bias, int out,
                float *y, ThreadPool *pool)
{
    // Always split by output columns. Each part runs one HalfGemv per input row over its block of
    // weight rows.
    auto byColumns = [=](int o0, int o1) {
        for (int r = 0; r < rows; ++r) {
            float *yr = y + static_cast<size_t>(r) * out;
            HalfGemv::run(weight + static_cast<size_t>(o0) * in, x + static_cast<size_t>(r) * in, yr + o0,
                          o1 - o0, in);
            if (bias)
                for (int o = o0; o < o1; ++o)
                    yr[o] += bias[o];
        }
    };
    // Parts of at least ~64k weights: below that, waking threads costs more than it saves.
    const int minColumns = std::max(8, 65536 / std::max(1, in));
    if (pool)
        pool->parallelFor(out, byColumns, minColumns);
    else
        byColumns(0, out);
}

// x is channel-major: inChannels rows of inLen. scratch must hold outLen × inChannels × 3 floats,
// and weight is outChannels rows of those (channel, tap) values.
void conv1dK3(const float *x, int inChannels, int inLen, const float *weight, const float *bias,
              int outChannels, int stride, float *y, float *scratch, ThreadPool *pool)
{
    // Unfold into outLen rows of inChannels*3 (channel, tap), then one matrix product.
    const int outLen = conv1dOutLen(inLen, stride);
    const int width = inChannels * 3;
    auto unfold = [=](int t0, int t1) {
        for (int t = t0; t < t1; ++t) {
            float *row = scratch + static_cast<size_t>(t) * width;
            for (int c = 0; c < inChannels; ++c) {
                const float *xc = x + static_cast<size_t>(c) * inLen;
                for (int k = 0; k < 3; ++k) {
                    // Padding of one on each side: with stride 2 and t = 0, the taps read -1, 0
                    // and 1, and the first is zero.
                    const int src = t * stride - 1 + k;
                    row[c * 3 + k] = (src >= 0 && src < inLen) ? xc[src] : 0.0f;
                }
            }
        }
    };
    if (pool)
        pool->parallelFor(outLen, unfold, 64);
    else
        unfold(0, outLen);
    linear(scratch, outLen, width, weight, bias, outChannels, y, pool);
}

// The same as conv1dK3, except x is inLen rows of inChannels. The unfolded layout is identical, so
// the same weights apply.
void conv1dK3TimeMajor(const float *x, int inChannels, int inLen, const float *weight, const float *bias,
                       int outChannels, int stride, float *y, float *scratch, ThreadPool *pool)
{
    const int outLen = conv1dOutLen(inLen, stride);
    const int width = inChannels * 3;
    auto unfold = [=](int t0, int t1) {
        for (int t = t0; t < t1; ++t) {
            float *row = scratch + static_cast<size_t>(t) * width;
            for (int k = 0; k < 3; ++k) {
                const int src = t * stride - 1 + k;
                const float *xs =
                    (src >= 0 && src < inLen) ? x + static_cast<size_t>(src) * inChannels : nullptr;
                for (int c = 0; c < inChannels; ++c)
                    row[c * 3 + k] = xs ? xs[c] : 0.0f;
            }
        }
    };
    if (pool)
        pool->parallelFor(outLen, unfold, 64);
    else
        unfold(0, outLen);
    linear(scratch, outLen, width, weight, bias, outChannels, y, pool);
}

} // namespace engine::ops

namespace engine::ops {

// scores must hold nq × nk floats. Query i sits at absolute position firstPos + i; the
// single-query path applies no mask, so the caller limits nk instead.
void attentionHead(const float *q, int ldq, const float *k, int ldk, const float *v, int ldv, int nq, int nk,
                   int d, float *out, int ldo, bool causal, int firstPos, float *scores)
{
    const float scale = 1.0f / std::sqrt(static_cast<float>(d));
    if (nq == 1) {
        // One query (a decoder step): matrix-vector products, without a matrix product's packing.
        cblas_sgemv(CblasRowMajor, CblasNoTrans, nk, d, scale, k, ldk, q, 1, 0.0f, scores, 1);
        softmaxRows(scores, 1, nk);
        cblas_sgemv(CblasRowMajor, CblasTrans, nk, d, 1.0f, v, ldv, scores, 1, 0.0f, out, 1);
        return;
    }
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, nq, nk, d, scale, q, ldq, k, ldk, 0.0f, scores, nk);
    if (causal) {
        // Hides keys after each query's own position. With firstPos 0, query 0 keeps only key 0.
        for (int i = 0; i < nq; ++i)
            for (int j = firstPos + i + 1; j < nk; ++j)
                scores[static_cast<size_t>(i) * nk + j] = -std::numeric_limits<float>::infinity();
    }
    softmaxRows(scores, nq, nk);
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, nq, d, nk, 1.0f, scores, nk, v, ldv, 0.0f, out,
                ldo);
}

// q, k, v and out are rows of heads × d values, with head h at columns h·d onward. Each task is
// one head and one block of up to 64 query rows: t / blocks gives the head, and t % blocks gives
// the block.
void multiHeadAttention(const float *q, const float *k, const float *v, int nq, int nk, int heads, int d,
                        float *out, bool causal, int firstPos, ThreadPool *pool)
{
    constexpr int kBlock = 64; // query rows per task: the scores of a block stay in cache
    const int width = heads * d;
    const int blocks = (nq + kBlock - 1) / kBlock;
    auto body = [=](int t0, int t1) {
        // Reused across calls: zeroing a fresh block of scores per part showed up in profiles.
        thread_local std::vector<float> scores;
        // The buffer only grows, and each thread keeps its own through thread_local.
        if (scores.size() < static_cast<size_t>(std::min(kBlock, nq)) * nk)
            scores.resize(static_cast<size_t>(std::min(kBlock, nq)) * nk);
        for (int t = t0; t < t1; ++t) {
            // Limits the keys to those a block's queries can see. For example, firstPos 10 with r0
            // 64 and n 64 keeps min(nk, 138).
            const int h = t / blocks, r0 = (t % blocks) * kBlock, n = std::min(kBlock, nq - r0);
            const size_t rowOff = static_cast<size_t>(r0) * width + static_cast<size_t>(h) * d;
            attentionHead(q + rowOff, width, k + static_cast<size_t>(h) * d, width,
                          v + static_cast<size_t>(h) * d, width, n,
                          causal ? std::min(nk, firstPos + r0 + n) : nk, d, out + rowOff, width, causal,
                          firstPos + r0, scores.data());
        }
    };
    if (pool)
        pool->parallelFor(heads * blocks, body);
    else
        body(0, heads * blocks);
}

} // namespace engine::ops
