#pragma once

#include "engine/WhisperModel.h"

#include <cstdint>
#include <vector>

namespace engine {

class ThreadPool;

// The text decoder with its self-attention key/value cache and the cross-attention keys/values of one window.
class Decoder
{
public:
    Decoder(const WhisperModel &model, ThreadPool &pool);
    // Computes the cross-attention keys and values of every layer from the encoder output.
    void setAudio(const std::vector<float> &encoderOutput);
    void reset() { m_past = 0; }
    int past() const { return m_past; }
    // Runs `n` tokens at the next positions; their final hidden states are kept for logits().
    void forward(const int *tokens, int n);
    // Logits of row `row` of the last forward call (nVocab values).
    void logits(int row, float *out);

private:
    void project(const Linear &l, const float *x, int rows, float *y);
    // The layer's weight as float32: its own, or its halves widened into a reused buffer.
    const float *widened(const Linear &l);

    const WhisperModel &m_model;
    ThreadPool &m_pool;
    int m_past = 0, m_rows = 0, m_audioRows = 0;
    void crossAttention(size_t layer, int n);

    std::vector<std::vector<float>> m_selfK, m_selfV;
    // Cross-attention keys [head][audio row][d] and transposed values [head][d][audio row] in halves:
    // every decoded token reads all of them, so their size sets the speed of a step.
    std::vector<std::vector<uint16_t>> m_crossK, m_crossVt;
    std::vector<float> m_crossTmp, m_widenedWeight;
    std::vector<float> m_x, m_h, m_q, m_k, m_v, m_attn, m_mlp;
};

} // namespace engine
