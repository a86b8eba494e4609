/*
 * Runs the audio encoder over one mel window and, when a profile is set, times it by kind of work.
 * encode() applies two kernel-3 convolutions with GELU and adds the positional table. It then runs
 * each layer's attention and MLP blocks with residual adds and ends with a final norm, leaving the
 * result in m_out for output(). Weights held as halves are widened to float32 one at a time into a
 * shared buffer just before use. All buffers are members reused across windows, so repeated
 * encodes allocate only when sizes grow.
 */
#include "engine/Encoder.h"

#include "engine/Ops.h"
#include "engine/TensorTypes.h"
#include "engine/ThreadPool.h"

#include <chrono>

namespace engine {

const char *EncoderProfile::name(int part)
{
    // The order must match EncoderProfile::Part, because a part's value indexes this table.
    static const char *const names[PartCount] = {
        "convolutions", "layer norms", "query/key/value", "attention",     "out projection",
        "mlp 1",        "gelu",        "mlp 2",           "residual adds", "halves widened"};
    return names[part];
}

// Without a profile the work simply runs. With one, its wall time in milliseconds and the given
// flop count are added to the part's totals, so parts run many times, such as LayerNorms,
// accumulate.
template<typename Work>
void Encoder::timed(EncoderProfile::Part part, double flops, Work &&work)
{
    if (!m_profile) {
        work();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    work();
    m_profile->milliseconds[part] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m_profile->flops[part] += flops;
}

Encoder::Encoder(const WhisperModel &model, ThreadPool &pool)
    : m_model(model)
    , m_pool(pool)
{
}

const float *Encoder::widen(const Linear &l)
{
    if (l.weightHalf.empty())
        return l.weight.data();
    m_widened.resize(l.weightHalf.size());
    const uint16_t *src = l.weightHalf.data();
    float *dst = m_widened.data();
    // Widening is recorded as time only, with zero flops.
    timed(EncoderProfile::HalvesWidened, 0, [&] {
        m_pool.parallelFor(
            static_cast<int>(m_widened.size()),
            [=](int b, int e) {
                tensortypes::toFloat(TensorType::F16, reinterpret_cast<const uint8_t *>(src + b), dst + b,
                                     static_cast<size_t>(e - b));
            },
            1 << 16);
    });
    return dst;
}

void Encoder::encode(const float *melWindow)
{
    using P = EncoderProfile;
    const Hparams &hparams = m_model.hparams;
    // The mel window holds twice as many frames as the encoder has positions. The stride-2 second
    // convolution halves them, for example from 3000 frames to 1500.
    const int S = hparams.nAudioState, N = hparams.nAudioCtx, M = hparams.nMels, frames = 2 * N;
    const size_t ns = static_cast<size_t>(N) * S;
    // A linear map of N rows from S to S values costs 2·N·S·S flops, one multiply and one add per
    // weight per row. Each MLP layer is counted as four of these.
    const double product = 2.0 * N * S * S; // one state-by-state product over the window

    timed(P::Convolutions, 2.0 * frames * S * M * 3 + 2.0 * N * S * S * 3, [&] {
        // Until the layers run, the first convolution's output lives in the queries' and keys' buffer
        // and both convolutions unfold their input into the MLP's: a window holds no buffer of its own.
        const size_t convolved = static_cast<size_t>(frames) * S;
        // m_queryKey must hold the first convolution's output (frames × S) and later the queries
        // and keys side by side (2 × N × S). Since frames = 2N, both come to 2NS.
        m_queryKey.resize(std::max(convolved, 2 * ns));
        // m_mlp must hold the MLP hidden layer (4·N·S) and the unfolded convolution inputs:
        // frames·M·3 for the first convolution and N·S·3 for the second.
        m_mlp.resize(std::max({ns * 4, static_cast<size_t>(frames) * M * 3, ns * 3}));
        float *conv = m_queryKey.data();
        ops::conv1dK3(melWindow, M, frames, m_model.conv1Weight.data(), m_model.conv1Bias.data(), S, 1, conv,
                      m_mlp.data(), &m_pool);
        ops::geluInPlace(conv, convolved, &m_pool);
        m_out.resize(ns);
        // Reads the first convolution's output time-major with stride 2 and writes N rows of S
        // into m_out, which then serves as the residual stream x.
        ops::conv1dK3TimeMajor(conv, S, frames, m_model.conv2Weight.data(), m_model.conv2Bias.data(), S, 2,
                               m_out.data(), m_mlp.data(), &m_pool);
        ops::geluInPlace(m_out.data(), ns, &m_pool);
        ops::addInPlace(m_out.data(), m_model.encoderPositional.data(), ns, &m_pool);
    });
    if (m_profile)
        ++m_profile->windows;

    m_h.resize(ns);
    // Queries take the first N·S floats of m_queryKey and keys the next N·S, overwriting the
    // convolution output, which is no longer needed.
    float *queries = m_queryKey.data(), *keys = queries + ns;
    m_v.resize(ns);
    m_attn.resize(ns);
    const int heads = hparams.nAudioHead, d = S / heads;
    float *x = m_out.data();
    for (const EncoderLayer &l : m_model.encoderLayers) {
        timed(P::LayerNorms, 0, [&] {
            ops::layerNorm(x, m_h.data(), N, S, l.attnLn.weight.data(), l.attnLn.bias.data(), &m_pool);
        });
        // One buffer takes each layer's widened weight in turn: holding all six costs more memory than
        // widening costs time.
        const float *queryWeight = widen(l.query);
        // Each widen() reuses m_widened, so each weight pointer is used before the next widen().
        // Keys are projected with no bias.
        timed(P::QueryKeyValue, product,
              [&] { ops::linear(m_h.data(), N, S, queryWeight, l.query.bias.data(), S, queries, &m_pool); });
        const float *keyWeight = widen(l.key);
        timed(P::QueryKeyValue, product,
              [&] { ops::linear(m_h.data(), N, S, keyWeight, nullptr, S, keys, &m_pool); });
        const float *valueWeight = widen(l.value);
        timed(P::QueryKeyValue, product, [&] {
            ops::linear(m_h.data(), N, S, valueWeight, l.value.bias.data(), S, m_v.data(), &m_pool);
        });
        timed(P::Attention, 4.0 * N * N * S, [&] {
            // Attention here is not causal: every position sees all N positions.
            ops::multiHeadAttention(queries, keys, m_v.data(), N, N, heads, d, m_attn.data(), false, 0,
                                    &m_pool);
        });
        const float *outWeight = widen(l.out);
        timed(P::OutProjection, product, [&] {
            ops::linear(m_attn.data(), N, S, outWeight, l.out.bias.data(), S, m_h.data(), &m_pool);
        });
        // x is m_out itself, so the residual adds build the encoder output in place.
        timed(P::Residual, 0, [&] { ops::addInPlace(x, m_h.data(), ns, &m_pool); });

        timed(P::LayerNorms, 0, [&] {
            ops::layerNorm(x, m_h.data(), N, S, l.mlpLn.weight.data(), l.mlpLn.bias.data(), &m_pool);
        });
        const float *fc1Weight = widen(l.fc1);
        timed(P::Mlp1, 4 * product, [&] {
            ops::linear(m_h.data(), N, S, fc1Weight, l.fc1.bias.data(), 4 * S, m_mlp.data(), &m_pool);
        });
        // GELU is applied to all 4·N·S hidden values.
        timed(P::Gelu, 0, [&] { ops::geluInPlace(m_mlp.data(), ns * 4, &m_pool); });
        const float *fc2Weight = widen(l.fc2);
        timed(P::Mlp2, 4 * product, [&] {
            ops::linear(m_mlp.data(), N, 4 * S, fc2Weight, l.fc2.bias.data(), S, m_h.data(), &m_pool);
        });
        timed(P::Residual, 0, [&] { ops::addInPlace(x, m_h.data(), ns, &m_pool); });
    }
    timed(P::LayerNorms, 0, [&] {
        // The final norm runs in place, so output() returns the normalized rows.
        ops::layerNorm(x, x, N, S, m_model.encoderLnPost.weight.data(), m_model.encoderLnPost.bias.data(),
                       &m_pool);
    });
}

} // namespace engine
