#include "engine/Decoder.h"

#include "engine/Engine.h"
#include "engine/Ops.h"
#include "engine/TensorTypes.h"
#include "engine/ThreadPool.h"

#include <cblas.h>

#include <algorithm>
#include <cstring>

namespace engine {

Decoder::Decoder(const WhisperModel &model, ThreadPool &pool)
    : m_model(model)
    , m_pool(pool)
{
    const Hparams &hp = model.hparams;
    m_selfK.resize(static_cast<size_t>(hp.nTextLayer));
    m_selfV.resize(static_cast<size_t>(hp.nTextLayer));
    m_crossK.resize(static_cast<size_t>(hp.nTextLayer));
    m_crossV.resize(static_cast<size_t>(hp.nTextLayer));
}

void Decoder::setAudio(const std::vector<float> &encoderOutput)
{
    const int T = m_model.hparams.nTextState;
    m_audioRows = static_cast<int>(encoderOutput.size() / static_cast<size_t>(T));
    for (size_t i = 0; i < m_model.decoderLayers.size(); ++i) {
        const DecoderLayer &l = m_model.decoderLayers[i];
        m_crossK[i].resize(encoderOutput.size());
        m_crossV[i].resize(encoderOutput.size());
        ops::linear(encoderOutput.data(), m_audioRows, T, l.crossKey.weight.data(), nullptr, T, m_crossK[i].data(), &m_pool);
        ops::linear(encoderOutput.data(), m_audioRows, T, l.crossValue.weight.data(), l.crossValue.bias.data(), T,
                    m_crossV[i].data(), &m_pool);
    }
    m_past = 0;
}

void Decoder::forward(const int *tokens, int n)
{
    const Hparams &hp = m_model.hparams;
    const int T = hp.nTextState, heads = hp.nTextHead, d = T / heads;
    if (n <= 0)
        return;
    if (m_past + n > hp.nTextCtx)
        throw EngineError("The text to decode is longer than the model's context.");
    if (m_audioRows == 0)
        throw EngineError("No audio has been encoded before decoding.");
    const size_t nt = static_cast<size_t>(n) * T;
    m_x.resize(nt);
    m_h.resize(nt);
    m_q.resize(nt);
    m_k.resize(nt);
    m_v.resize(nt);
    m_attn.resize(nt);
    m_mlp.resize(nt * 4);

    for (int i = 0; i < n; ++i) {
        const int tok = tokens[i];
        if (tok < 0 || tok >= hp.nVocab)
            throw EngineError("A token id is outside the model's vocabulary.");
        const float *pos = m_model.decoderPositional.data() + static_cast<size_t>(m_past + i) * T;
        float *xi = m_x.data() + static_cast<size_t>(i) * T;
        if (m_model.tokenEmbeddingHalf.empty()) {
            const float *emb = m_model.tokenEmbedding.data() + static_cast<size_t>(tok) * T;
            for (int c = 0; c < T; ++c)
                xi[c] = emb[c] + pos[c];
        } else {
            const uint16_t *emb = m_model.tokenEmbeddingHalf.data() + static_cast<size_t>(tok) * T;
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
            const size_t grown = std::min(static_cast<size_t>(hp.nTextCtx) * T, std::max(needed, m_selfK[li].size() * 2));
            m_selfK[li].resize(grown);
            m_selfV[li].resize(grown);
        }
        float *cacheK = m_selfK[li].data(), *cacheV = m_selfV[li].data();

        ops::layerNorm(x, m_h.data(), n, T, l.attnLn.weight.data(), l.attnLn.bias.data(), &m_pool);
        project(l.query, m_h.data(), n, m_q.data());
        project(l.key, m_h.data(), n, cacheK + static_cast<size_t>(m_past) * T);
        project(l.value, m_h.data(), n, cacheV + static_cast<size_t>(m_past) * T);
        ops::multiHeadAttention(m_q.data(), cacheK, cacheV, n, m_past + n, heads, d, m_attn.data(), true, m_past,
                                n > 1 ? &m_pool : nullptr);
        project(l.out, m_attn.data(), n, m_h.data());
        for (size_t i = 0; i < nt; ++i)
            x[i] += m_h[i];

        ops::layerNorm(x, m_h.data(), n, T, l.crossLn.weight.data(), l.crossLn.bias.data(), &m_pool);
        project(l.crossQuery, m_h.data(), n, m_q.data());
        ops::multiHeadAttention(m_q.data(), m_crossK[li].data(), m_crossV[li].data(), n, m_audioRows, heads, d,
                                m_attn.data(), false, 0, &m_pool);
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
    ops::layerNorm(x, x, n, T, m_model.decoderLn.weight.data(), m_model.decoderLn.bias.data());
    m_past += n;
    m_rows = n;
}

void Decoder::logits(int row, float *out)
{
    const Hparams &hp = m_model.hparams;
    if (row < 0 || row >= m_rows)
        throw EngineError("Logits were asked for a token that was not decoded.");
    const float *h = m_x.data() + static_cast<size_t>(row) * hp.nTextState;
    if (m_model.tokenEmbeddingHalf.empty())
        ops::linear(h, 1, hp.nTextState, m_model.tokenEmbedding.data(), nullptr, hp.nVocab, out, &m_pool);
    else
        ops::linearHalf(h, 1, hp.nTextState, m_model.tokenEmbeddingHalf.data(), nullptr, hp.nVocab, out, &m_pool);
}

void Decoder::project(const Linear &l, const float *x, int rows, float *y)
{
    const float *bias = l.bias.empty() ? nullptr : l.bias.data();
    if (l.weightHalf.empty())
        ops::linear(x, rows, l.in, l.weight.data(), bias, l.out, y, &m_pool);
    else
        ops::linearHalf(x, rows, l.in, l.weightHalf.data(), bias, l.out, y, &m_pool);
}

} // namespace engine
