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
    const WhisperModel &m_model;
    ThreadPool &m_pool;
    std::vector<float> m_out, m_h, m_q, m_k, m_v, m_attn, m_mlp, m_scratch, m_conv;
};

} // namespace engine
