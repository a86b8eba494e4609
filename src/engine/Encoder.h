#pragma once

#include "engine/WhisperModel.h"

#include <vector>

namespace engine {

class ThreadPool;

// The audio encoder: two convolutions, the positional table and the transformer blocks.
class Encoder
{
public:
    Encoder(const WhisperModel &model, ThreadPool &pool);
    // melWindow holds nMels bands of 2 * nAudioCtx frames (band-major).
    void encode(const float *melWindow);
    const std::vector<float> &output() const { return m_out; } // nAudioCtx rows of the state width

private:
    // The layer's weight as float32: its own, or its halves widened into a reused buffer.
    const float *widen(const Linear &l, std::vector<float> &buffer);

    const WhisperModel &m_model;
    ThreadPool &m_pool;
    std::vector<float> m_out, m_h, m_q, m_k, m_v, m_attn, m_mlp, m_scratch, m_conv, m_wq, m_wk, m_wv, m_wo, m_w1, m_w2;
};

} // namespace engine
