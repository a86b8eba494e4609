// Built with -mavx2 -mfma -mf16c; only called after a runtime check of the CPU.
#include "engine/HalfGemv.h"

#include <immintrin.h>

namespace engine::detail {

namespace {

// Adds the two 128-bit halves, then two horizontal adds fold four lanes into lane 0.
inline float horizontalSum(__m256 v)
{
    const __m128 lo = _mm256_castps256_ps128(v), hi = _mm256_extractf128_ps(v, 1);
    __m128 s = _mm_add_ps(lo, hi);
    s = _mm_hadd_ps(s, s);
    s = _mm_hadd_ps(s, s);
    return _mm_cvtss_f32(s);
}

// Reads 16 bytes (eight halves, unaligned) and widens them to floats, so eight halves must exist
// at p.
inline __m256 loadHalf8(const uint16_t *p)
{
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

} // namespace

void halfGemvAvx2(const uint16_t *weight, const float *x, float *y, int rows, int cols)
{
    // Column counts rounded down to multiples of 8 and 16: for cols = 45, pairCols = 32 and
    // vecCols = 40, and 5 columns go to the scalar tail.
    const int vecCols = cols & ~7;
    const int pairCols = cols & ~15;
    int r = 0;
    // Four rows at a time share each load of x; two accumulators per row keep more loads in flight.
    for (; r + 4 <= rows; r += 4) {
        const uint16_t *w0 = weight + static_cast<size_t>(r) * cols;
        const uint16_t *w1 = w0 + cols, *w2 = w1 + cols, *w3 = w2 + cols;
        __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
               a3 = _mm256_setzero_ps();
        __m256 b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps(), b2 = _mm256_setzero_ps(),
               b3 = _mm256_setzero_ps();
        // c carries over from the 16-wide loop, so the 8-wide loop starts where that one stopped.
        int c = 0;
        for (; c < pairCols; c += 16) {
            const __m256 xv = _mm256_loadu_ps(x + c), xw = _mm256_loadu_ps(x + c + 8);
            a0 = _mm256_fmadd_ps(loadHalf8(w0 + c), xv, a0);
            a1 = _mm256_fmadd_ps(loadHalf8(w1 + c), xv, a1);
            a2 = _mm256_fmadd_ps(loadHalf8(w2 + c), xv, a2);
            a3 = _mm256_fmadd_ps(loadHalf8(w3 + c), xv, a3);
            b0 = _mm256_fmadd_ps(loadHalf8(w0 + c + 8), xw, b0);
            b1 = _mm256_fmadd_ps(loadHalf8(w1 + c + 8), xw, b1);
            b2 = _mm256_fmadd_ps(loadHalf8(w2 + c + 8), xw, b2);
            b3 = _mm256_fmadd_ps(loadHalf8(w3 + c + 8), xw, b3);
        }
        // The second accumulators are folded in before the single-vector loop, which runs at most
        // once because vecCols - pairCols is 0 or 8.
        a0 = _mm256_add_ps(a0, b0);
        a1 = _mm256_add_ps(a1, b1);
        a2 = _mm256_add_ps(a2, b2);
        a3 = _mm256_add_ps(a3, b3);
        for (; c < vecCols; c += 8) {
            const __m256 xv = _mm256_loadu_ps(x + c);
            a0 = _mm256_fmadd_ps(loadHalf8(w0 + c), xv, a0);
            a1 = _mm256_fmadd_ps(loadHalf8(w1 + c), xv, a1);
            a2 = _mm256_fmadd_ps(loadHalf8(w2 + c), xv, a2);
            a3 = _mm256_fmadd_ps(loadHalf8(w3 + c), xv, a3);
        }
        // Columns past vecCols are converted one half at a time and added after the vector sums.
        float s0 = horizontalSum(a0), s1 = horizontalSum(a1), s2 = horizontalSum(a2), s3 = horizontalSum(a3);
        for (int c = vecCols; c < cols; ++c) {
            s0 += _cvtsh_ss(w0[c]) * x[c];
            s1 += _cvtsh_ss(w1[c]) * x[c];
            s2 += _cvtsh_ss(w2[c]) * x[c];
            s3 += _cvtsh_ss(w3[c]) * x[c];
        }
        y[r] = s0;
        y[r + 1] = s1;
        y[r + 2] = s2;
        y[r + 3] = s3;
    }
    // Leftover rows (rows % 4) each use one accumulator; when rows < 4 only this loop runs.
    for (; r < rows; ++r) {
        const uint16_t *w = weight + static_cast<size_t>(r) * cols;
        __m256 a = _mm256_setzero_ps();
        for (int c = 0; c < vecCols; c += 8)
            a = _mm256_fmadd_ps(loadHalf8(w + c), _mm256_loadu_ps(x + c), a);
        float s = horizontalSum(a);
        for (int c = vecCols; c < cols; ++c)
            s += _cvtsh_ss(w[c]) * x[c];
        y[r] = s;
    }
}

} // namespace engine::detail
