#pragma once

#include "engine/WhisperModel.h"

#include <vector>

namespace engine {

class ThreadPool;

// Where one encoder window's time goes, by kind of work, with the floating-point work each did.
struct EncoderProfile
{
    enum Part {
        Convolutions,
        LayerNorms,
        QueryKeyValue,
        Attention,
        OutProjection,
        Mlp1,
        Gelu,
        Mlp2,
        Residual,
        HalvesWidened,
        PartCount
    };
    static const char *name(int part);
    double milliseconds[PartCount] = {};
    double flops[PartCount] = {};
    int windows = 0;
};

// The audio encoder: two convolutions, the positional table and the transformer blocks.
class Encoder
{
public:
    Encoder(const WhisperModel &model, ThreadPool &pool);
    // melWindow holds nMels bands of 2 * nAudioCtx frames (band-major).
    void encode(const float *melWindow);
    const std::vector<float> &output() const { return m_out; } // nAudioCtx rows of the state width
    // Adds each encode's time by part to `profile` (null: no timing).
    void setProfile(EncoderProfile *profile) { m_profile = profile; }

private:
    // The layer's weight as float32: its own, or its halves widened into a reused buffer.
    const float *widen(const Linear &l);

    template<typename Work>
    void timed(EncoderProfile::Part part, double flops, Work &&work);

    EncoderProfile *m_profile = nullptr;
    const WhisperModel &m_model;
    ThreadPool &m_pool;
    std::vector<float> m_out, m_h, m_queryKey, m_v, m_attn, m_mlp, m_widened;
};

} // namespace engine
