#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class ThreadPool;

// The small operators of the network, on row-major float32 data.
namespace ops {

constexpr float kLayerNormEps = 1e-5f;

float gelu(float x);
float fastExp(float x);
void geluInPlace(float *x, size_t n, ThreadPool *pool = nullptr);
// Normalises each of `rows` rows of `cols` values, then scales by weight and adds bias.
void layerNorm(const float *x, float *y, int rows, int cols, const float *weight, const float *bias,
               ThreadPool *pool = nullptr);
// Softmax of each row in place; -inf entries get probability 0.
void softmaxRows(float *x, int rows, int cols, ThreadPool *pool = nullptr);
// y (rows x out) = x (rows x in) * W^T + b, W stored as `out` rows of `in` values.
// With a pool the product is split by rows (many rows) or by output columns (few rows).
void linear(const float *x, int rows, int in, const float *weight, const float *bias, int out, float *y,
            ThreadPool *pool = nullptr);
void addRowVector(float *x, int rows, int cols, const float *v);
// x += y over n values.
void addInPlace(float *x, const float *y, size_t n, ThreadPool *pool = nullptr);
// As linear(), with the weight in half precision (split by output columns).
void linearHalf(const float *x, int rows, int in, const uint16_t *weight, const float *bias, int out,
                float *y, ThreadPool *pool = nullptr);
// 1-D convolution, kernel 3, padding 1, given stride. `x` is inChannels x inLen (channel-major);
// weight is outChannels rows of inChannels*3 (kernel tap fastest). Result is outLen x outChannels
// (time-major).
void conv1dK3(const float *x, int inChannels, int inLen, const float *weight, const float *bias,
              int outChannels, int stride, float *y, float *scratch, ThreadPool *pool = nullptr);
// Same, with the input time-major (inLen x inChannels).
void conv1dK3TimeMajor(const float *x, int inChannels, int inLen, const float *weight, const float *bias,
                       int outChannels, int stride, float *y, float *scratch, ThreadPool *pool = nullptr);
inline int conv1dOutLen(int inLen, int stride)
{
    return (inLen + 2 - 3) / stride + 1;
}

} // namespace ops
} // namespace engine

namespace engine::ops {

// One attention head: out (nq x d) = softmax(q k^T * scale + mask) v, with row strides ldq/ldk/ldv/ldo.
// With `causal`, query row i (at position firstPos + i) sees keys 0 .. firstPos + i.
void attentionHead(const float *q, int ldq, const float *k, int ldk, const float *v, int ldv, int nq, int nk,
                   int d, float *out, int ldo, bool causal, int firstPos, float *scores);
// Every head of a multi-head attention: q is nq rows and k, v are nk rows, all `heads * d` wide.
// Heads and blocks of query rows run in parallel.
void multiHeadAttention(const float *q, const float *k, const float *v, int nq, int nk, int heads, int d,
                        float *out, bool causal, int firstPos, ThreadPool *pool);

} // namespace engine::ops
