#include "engine/Encoder.h"

#include "engine/Ops.h"
#include "engine/TensorTypes.h"
#include "engine/ThreadPool.h"

#include <chrono>

namespace engine {

const char *EncoderProfile::name(int part)
{
    static const char *const names[PartCount] = {"convolutions", "layer norms", "query/key/value", "attention",
                                                  "out projection", "mlp 1", "gelu", "mlp 2", "residual adds",
                                                  "halves widened"};
    return names[part];
}

template<typename Work>
void Encoder::timed(EncoderProfile::Part part, double flops, Work &&work)
{
    if (!m_profile) {
        work();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    work();
    m_profile->milliseconds[part]
        += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m_profile->flops[part] += flops;
}

Encoder::Encoder(const WhisperModel &model, ThreadPool &pool)
    : m_model(model)
    , m_pool(pool)
{
}

const float *Encoder::widen(const Linear &l, std::vector<float> &buffer)
{
    if (l.weightHalf.empty())
        return l.weight.data();
    buffer.resize(l.weightHalf.size());
    const uint16_t *src = l.weightHalf.data();
    float *dst = buffer.data();
    m_pool.parallelFor(static_cast<int>(buffer.size()), [=](int b, int e) {
        tensortypes::toFloat(TensorType::F16, reinterpret_cast<const uint8_t *>(src + b), dst + b,
                             static_cast<size_t>(e - b));
    }, 1 << 16);
    return dst;
}

void Encoder::encode(const float *melWindow)
{
    using P = EncoderProfile;
    const Hparams &hparams = m_model.hparams;
    const int S = hparams.nAudioState, N = hparams.nAudioCtx, M = hparams.nMels, frames = 2 * N;
    const size_t ns = static_cast<size_t>(N) * S;
    const double product = 2.0 * N * S * S; // one state-by-state product over the window

    timed(P::Convolutions, 2.0 * frames * S * M * 3 + 2.0 * N * S * S * 3, [&] {
        m_conv.resize(static_cast<size_t>(frames) * S);
        m_scratch.resize(static_cast<size_t>(frames) * std::max(M, S) * 3);
        ops::conv1dK3(melWindow, M, frames, m_model.conv1Weight.data(), m_model.conv1Bias.data(), S, 1, m_conv.data(),
                      m_scratch.data(), &m_pool);
        ops::geluInPlace(m_conv.data(), m_conv.size(), &m_pool);
        m_out.resize(ns);
        ops::conv1dK3TimeMajor(m_conv.data(), S, frames, m_model.conv2Weight.data(), m_model.conv2Bias.data(), S, 2,
                               m_out.data(), m_scratch.data(), &m_pool);
        ops::geluInPlace(m_out.data(), ns, &m_pool);
        ops::addInPlace(m_out.data(), m_model.encoderPositional.data(), ns, &m_pool);
    });
    if (m_profile)
        ++m_profile->windows;

    m_h.resize(ns);
    m_q.resize(ns);
    m_k.resize(ns);
    m_v.resize(ns);
    m_attn.resize(ns);
    m_mlp.resize(ns * 4);
    const int heads = hparams.nAudioHead, d = S / heads;
    float *x = m_out.data();
    for (const EncoderLayer &l : m_model.encoderLayers) {
        const float *wq = nullptr, *wk = nullptr, *wv = nullptr, *wo = nullptr, *w1 = nullptr, *w2 = nullptr;
        timed(P::HalvesWidened, 0, [&] {
            wq = widen(l.query, m_wq);
            wk = widen(l.key, m_wk);
            wv = widen(l.value, m_wv);
            wo = widen(l.out, m_wo);
            w1 = widen(l.fc1, m_w1);
            w2 = widen(l.fc2, m_w2);
        });
        timed(P::LayerNorms, 0, [&] {
            ops::layerNorm(x, m_h.data(), N, S, l.attnLn.weight.data(), l.attnLn.bias.data(), &m_pool);
        });
        timed(P::QueryKeyValue, 3 * product, [&] {
            ops::linear(m_h.data(), N, S, wq, l.query.bias.data(), S, m_q.data(), &m_pool);
            ops::linear(m_h.data(), N, S, wk, nullptr, S, m_k.data(), &m_pool);
            ops::linear(m_h.data(), N, S, wv, l.value.bias.data(), S, m_v.data(), &m_pool);
        });
        timed(P::Attention, 4.0 * N * N * S, [&] {
            ops::multiHeadAttention(m_q.data(), m_k.data(), m_v.data(), N, N, heads, d, m_attn.data(), false, 0,
                                    &m_pool);
        });
        timed(P::OutProjection, product, [&] {
            ops::linear(m_attn.data(), N, S, wo, l.out.bias.data(), S, m_h.data(), &m_pool);
        });
        timed(P::Residual, 0, [&] { ops::addInPlace(x, m_h.data(), ns, &m_pool); });

        timed(P::LayerNorms, 0, [&] {
            ops::layerNorm(x, m_h.data(), N, S, l.mlpLn.weight.data(), l.mlpLn.bias.data(), &m_pool);
        });
        timed(P::Mlp1, 4 * product, [&] {
            ops::linear(m_h.data(), N, S, w1, l.fc1.bias.data(), 4 * S, m_mlp.data(), &m_pool);
        });
        timed(P::Gelu, 0, [&] { ops::geluInPlace(m_mlp.data(), m_mlp.size(), &m_pool); });
        timed(P::Mlp2, 4 * product, [&] {
            ops::linear(m_mlp.data(), N, 4 * S, w2, l.fc2.bias.data(), S, m_h.data(), &m_pool);
        });
        timed(P::Residual, 0, [&] { ops::addInPlace(x, m_h.data(), ns, &m_pool); });
    }
    timed(P::LayerNorms, 0, [&] {
        ops::layerNorm(x, x, N, S, m_model.encoderLnPost.weight.data(), m_model.encoderLnPost.bias.data(), &m_pool);
    });
}

} // namespace engine
