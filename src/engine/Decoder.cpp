/*
 * Runs the transformer text decoder over a shared model and thread pool, one call at a time.
 * setAudio() must come first for each window: it projects the encoder output into every layer's
 * cross-attention keys and transposed values, stored as halves, and resets the position to 0.
 * forward() then embeds tokens at the next positions and runs each layer's blocks in turn:
 * self-attention against a key/value cache that grows with use, cross-attention against the stored
 * audio, and the MLP. The final hidden states are left in m_x, where logits() reads one row of the
 * latest forward() call against the token embedding table.
 */
#include "engine/Decoder.h"

#include "engine/EngineError.h"
#include "engine/HalfGemv.h"
#include "engine/Ops.h"
#include "engine/TensorTypes.h"
#include "engine/ThreadPool.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// Only the outer per-layer vectors are sized here. The self-attention caches grow inside
// forward(), and setAudio() fills the cross-attention tables.
Decoder::Decoder(const WhisperModel &model, ThreadPool &pool)
    : m_model(model)
    , m_pool(pool)
{
    const Hparams &hparams = model.hparams;
    m_selfK.resize(static_cast<size_t>(hparams.nTextLayer));
    m_selfV.resize(static_cast<size_t>(hparams.nTextLayer));
    m_crossK.resize(static_cast<size_t>(hparams.nTextLayer));
    m_crossVt.resize(static_cast<size_t>(hparams.nTextLayer));
}

// The halves are converted across the pool into m_widenedWeight. The returned pointer is only good
// until the next widened() call, which reuses the same buffer.
const float *Decoder::widened(const Linear &l)
{
    if (l.weightHalf.empty())
        return l.weight.data();
    m_widenedWeight.resize(l.weightHalf.size());
    const uint16_t *src = l.weightHalf.data();
    float *dst = m_widenedWeight.data();
    m_pool.parallelFor(
        static_cast<int>(m_widenedWeight.size()),
        [=](int b, int e) {
            tensortypes::toFloat(TensorType::F16, reinterpret_cast<const uint8_t *>(src + b), dst + b,
                                 static_cast<size_t>(e - b));
        },
        1 << 16);
    return dst;
}

void Decoder::setAudio(const std::vector<float> &encoderOutput)
{
    const int T = m_model.hparams.nTextState, heads = m_model.hparams.nTextHead, d = T / heads;
    // The encoder output is read as rows of nTextState floats, so the row count is its size
    // divided by T. For example, 1500 × 384 floats give 1500 rows.
    m_audioRows = static_cast<int>(encoderOutput.size() / static_cast<size_t>(T));
    const int rows = m_audioRows;
    m_crossTmp.resize(encoderOutput.size());
    for (size_t i = 0; i < m_model.decoderLayers.size(); ++i) {
        const DecoderLayer &l = m_model.decoderLayers[i];
        m_crossK[i].resize(encoderOutput.size());
        m_crossVt[i].resize(encoderOutput.size());
        // Keys are projected with no bias and values with a bias. Both pass through m_crossTmp
        // before they are rearranged into halves.
        ops::linear(encoderOutput.data(), rows, T, widened(l.crossKey), nullptr, T, m_crossTmp.data(),
                    &m_pool);
        uint16_t *k = m_crossK[i].data();
        const float *tmp = m_crossTmp.data();
        m_pool.parallelFor(
            rows,
            [=](int r0, int r1) {
                // Rearranges the [row][T] keys into [head][row][d] so that each head's keys form
                // one contiguous rows × d block for HalfGemv. For example, with d = 64, row 2 of
                // head 1 starts at (1 × rows + 2) × 64.
                for (int r = r0; r < r1; ++r)
                    for (int h = 0; h < heads; ++h)
                        for (int c = 0; c < d; ++c)
                            k[(static_cast<size_t>(h) * rows + r) * d + c] =
                                HalfGemv::floatToHalf(tmp[static_cast<size_t>(r) * T + h * d + c]);
            },
            64);
        ops::linear(encoderOutput.data(), rows, T, widened(l.crossValue), l.crossValue.bias.data(), T,
                    m_crossTmp.data(), &m_pool);
        uint16_t *vt = m_crossVt[i].data();
        m_pool.parallelFor(
            T,
            [=](int c0, int c1) {
                // Transposes the values to [column][row]. Since column = h × d + c, this is also
                // [head][d][row], so the weighted sum over audio rows becomes one matrix-vector
                // product per head.
                for (int c = c0; c < c1; ++c)
                    for (int r = 0; r < rows; ++r)
                        vt[static_cast<size_t>(c) * rows + r] =
                            HalfGemv::floatToHalf(tmp[static_cast<size_t>(r) * T + c]);
            },
            8);
    }
    // New audio starts decoding again at position 0, so the self-attention cache is overwritten
    // from its first row.
    m_past = 0;
}

void Decoder::crossAttention(size_t layer, int n)
{
    const int T = m_model.hparams.nTextState, heads = m_model.hparams.nTextHead, d = T / heads;
    const int rows = m_audioRows;
    const uint16_t *k = m_crossK[layer].data(), *vt = m_crossVt[layer].data();
    const float *q = m_q.data();
    float *out = m_attn.data();
    const float scale = 1.0f / std::sqrt(static_cast<float>(d));
    // Each of the heads × n tasks is one (token, head) pair. For example, with 4 heads, task 5 is
    // token 1, head 1.
    m_pool.parallelFor(heads * n, [=](int t0, int t1) {
        // The thread_local scratch is reused by whichever pool thread runs a chunk, so no task
        // allocates once the sizes are reached.
        thread_local std::vector<float> scores, qh;
        scores.resize(static_cast<size_t>(rows));
        qh.resize(static_cast<size_t>(d));
        for (int t = t0; t < t1; ++t) {
            const int h = t % heads, r = t / heads;
            for (int c = 0; c < d; ++c)
                qh[static_cast<size_t>(c)] = q[static_cast<size_t>(r) * T + h * d + c] * scale;
            // Gives one head's dot products of the scaled query with every audio key, scaled by
            // 1/sqrt(d) (0.125 for d = 64). The softmax over those rows scores turns them into
            // weights, and the transposed values times the weights write d outputs into this
            // head's slice of token r.
            HalfGemv::run(k + static_cast<size_t>(h) * rows * d, qh.data(), scores.data(), rows, d);
            ops::softmaxRows(scores.data(), 1, rows);
            HalfGemv::run(vt + static_cast<size_t>(h) * d * rows, scores.data(),
                          out + static_cast<size_t>(r) * T + h * d, d, rows);
        }
    });
}

void Decoder::forward(const int *tokens, int n)
{
    const Hparams &hparams = m_model.hparams;
    const int T = hparams.nTextState, heads = hparams.nTextHead, d = T / heads;
    // An empty call changes nothing, not even m_rows, so logits() still refers to the previous
    // call.
    if (n <= 0)
        return;
    if (m_past + n > hparams.nTextCtx)
        throw EngineError("The text to decode is longer than the model's context.");
    // setAudio() must have run first; m_audioRows stays 0 until it does.
    if (m_audioRows == 0)
        throw EngineError("No audio has been encoded before decoding.");
    const size_t nt = static_cast<size_t>(n) * T;
    m_x.resize(nt);
    m_h.resize(nt);
    m_q.resize(nt);
    m_k.resize(nt);
    m_v.resize(nt);
    m_attn.resize(nt);
    // The MLP's hidden layer is four times the state width, so its buffer holds 4 × n × T floats.
    m_mlp.resize(nt * 4);

    for (int i = 0; i < n; ++i) {
        const int token = tokens[i];
        if (token < 0 || token >= hparams.nVocab)
            throw EngineError("A token id is outside the model's vocabulary.");
        // Positions continue from m_past, so token i of a call made at past 3 uses positional row
        // 3 + i.
        const float *pos = m_model.decoderPositional.data() + static_cast<size_t>(m_past + i) * T;
        float *xi = m_x.data() + static_cast<size_t>(i) * T;
        // The embedding table is held either as float32 or as halves; whichever one is non-empty
        // is used.
        if (m_model.tokenEmbeddingHalf.empty()) {
            const float *emb = m_model.tokenEmbedding.data() + static_cast<size_t>(token) * T;
            for (int c = 0; c < T; ++c)
                xi[c] = emb[c] + pos[c];
        } else {
            const uint16_t *emb = m_model.tokenEmbeddingHalf.data() + static_cast<size_t>(token) * T;
            for (int c = 0; c < T; ++c)
                xi[c] = tensortypes::halfToFloat(emb[c]) + pos[c];
        }
    }

    float *x = m_x.data();
    for (size_t li = 0; li < m_model.decoderLayers.size(); ++li) {
        const DecoderLayer &l = m_model.decoderLayers[li];
        // The cache grows with use: its size follows the tokens decoded, not the context the file claims.
        const size_t needed = static_cast<size_t>(m_past + n) * T;
        if (m_selfK[li].size() < needed) {
            // Capacity doubles but is capped at the context. For example, a cache of 10 rows grows
            // to 20 rows when an 11th token arrives, and never past nTextCtx rows.
            const size_t grown =
                std::min(static_cast<size_t>(hparams.nTextCtx) * T, std::max(needed, m_selfK[li].size() * 2));
            m_selfK[li].resize(grown);
            m_selfV[li].resize(grown);
        }
        // The pointers are taken after the resize, because growing may move the storage.
        float *cacheK = m_selfK[li].data(), *cacheV = m_selfV[li].data();

        ops::layerNorm(x, m_h.data(), n, T, l.attnLn.weight.data(), l.attnLn.bias.data(), &m_pool);
        project(l.query, m_h.data(), n, m_q.data());
        // New keys and values are written straight into the cache rows after m_past, so the
        // attention below sees past and current tokens together.
        project(l.key, m_h.data(), n, cacheK + static_cast<size_t>(m_past) * T);
        project(l.value, m_h.data(), n, cacheV + static_cast<size_t>(m_past) * T);
        // Causal attention runs over m_past + n keys, with m_past as the position of the first
        // query. A single-token step runs without the pool.
        ops::multiHeadAttention(m_q.data(), cacheK, cacheV, n, m_past + n, heads, d, m_attn.data(), true,
                                m_past, n > 1 ? &m_pool : nullptr);
        project(l.out, m_attn.data(), n, m_h.data());
        // x carries the running hidden state, while m_h is scratch for each sublayer's output
        // before it is added back.
        for (size_t i = 0; i < nt; ++i)
            x[i] += m_h[i];

        ops::layerNorm(x, m_h.data(), n, T, l.crossLn.weight.data(), l.crossLn.bias.data(), &m_pool);
        project(l.crossQuery, m_h.data(), n, m_q.data());
        crossAttention(li, n);
        project(l.crossOut, m_attn.data(), n, m_h.data());
        for (size_t i = 0; i < nt; ++i)
            x[i] += m_h[i];

        ops::layerNorm(x, m_h.data(), n, T, l.mlpLn.weight.data(), l.mlpLn.bias.data(), &m_pool);
        project(l.fc1, m_h.data(), n, m_mlp.data());
        ops::geluInPlace(m_mlp.data(), nt * 4, &m_pool);
        project(l.fc2, m_mlp.data(), n, m_h.data());
        for (size_t i = 0; i < nt; ++i)
            x[i] += m_h[i];
    }
    // The final norm runs in place, so m_x holds exactly what logits() reads.
    ops::layerNorm(x, x, n, T, m_model.decoderLn.weight.data(), m_model.decoderLn.bias.data());
    m_past += n;
    // m_rows limits logits() to the rows of this call.
    m_rows = n;
}

// The token embedding table also serves as the output weights: each of the nVocab logits is one
// dot product with the row's nTextState values.
void Decoder::logits(int row, float *out)
{
    const Hparams &hparams = m_model.hparams;
    if (row < 0 || row >= m_rows)
        throw EngineError("Logits were asked for a token that was not decoded.");
    const float *h = m_x.data() + static_cast<size_t>(row) * hparams.nTextState;
    if (m_model.tokenEmbeddingHalf.empty())
        ops::linear(h, 1, hparams.nTextState, m_model.tokenEmbedding.data(), nullptr, hparams.nVocab, out,
                    &m_pool);
    else
        ops::linearHalf(h, 1, hparams.nTextState, m_model.tokenEmbeddingHalf.data(), nullptr, hparams.nVocab,
                        out, &m_pool);
}

void Decoder::project(const Linear &l, const float *x, int rows, float *y)
{
    // Picks float32 or half weights by which one is present, and passes no bias when the layer has
    // none.
    const float *bias = l.bias.empty() ? nullptr : l.bias.data();
    if (l.weightHalf.empty())
        ops::linear(x, rows, l.in, l.weight.data(), bias, l.out, y, &m_pool);
    else
        ops::linearHalf(x, rows, l.in, l.weightHalf.data(), bias, l.out, y, &m_pool);
}

} // namespace engine
