#pragma once

#include "engine/Vocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Hparams
{
    int nVocab = 0, nAudioCtx = 0, nAudioState = 0, nAudioHead = 0, nAudioLayer = 0;
    int nTextCtx = 0, nTextState = 0, nTextHead = 0, nTextLayer = 0, nMels = 0, ftype = 0;
};

// A weight matrix stored as `rows` rows of `cols` contiguous floats (the file's ne = [cols, rows]).
struct Linear
{
    std::vector<float> weight;      // float32, or empty when the weight is kept in halves
    std::vector<uint16_t> weightHalf; // the weights of non-f32 files (all but the cross-attention keys/values)
    std::vector<float> bias; // empty when the layer has none
    int in = 0, out = 0;
};

struct Norm
{
    std::vector<float> weight, bias;
};

struct EncoderLayer
{
    Norm attnLn;
    Linear query, key, value, out;
    Norm mlpLn;
    Linear fc1, fc2;
};

struct DecoderLayer
{
    Norm attnLn;
    Linear query, key, value, out;
    Norm crossLn;
    Linear crossQuery, crossKey, crossValue, crossOut;
    Norm mlpLn;
    Linear fc1, fc2;
};

// All weights as float32, converted once at load.
class WhisperModel
{
public:
    Hparams hparams;
    int melFftBins = 0;
    std::vector<float> melFilters; // nMels rows of melFftBins
    Vocabulary vocabulary;
    int tensorCount = 0;

    std::vector<float> encoderPositional; // nAudioCtx x state
    std::vector<float> conv1Weight, conv1Bias; // state x (nMels * 3), state
    std::vector<float> conv2Weight, conv2Bias; // state x (state * 3), state
    std::vector<EncoderLayer> encoderLayers;
    Norm encoderLnPost;

    std::vector<float> decoderPositional; // nTextCtx x state
    std::vector<float> tokenEmbedding;    // nVocab x state (f32 files)
    std::vector<uint16_t> tokenEmbeddingHalf; // the same in halves (other files)
    std::vector<DecoderLayer> decoderLayers;
    Norm decoderLn;

    // A first-release distilled model: two decoder layers and no large-v3 vocabulary; it cannot place timestamps.
    bool timestampsUnsupported() const { return hparams.nTextLayer == 2 && hparams.nVocab != 51866; }
};

} // namespace engine
