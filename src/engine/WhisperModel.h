#pragma once

#include "engine/Vocabulary.h"
#include "engine/WeightAllocator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using FloatWeights = std::vector<float, WeightAllocator<float>>;
using HalfWeights = std::vector<uint16_t, WeightAllocator<uint16_t>>;

struct Hparams
{
    int nVocab = 0, nAudioCtx = 0, nAudioState = 0, nAudioHead = 0, nAudioLayer = 0;
    int nTextCtx = 0, nTextState = 0, nTextHead = 0, nTextLayer = 0, nMels = 0, ftype = 0;
};

// A weight matrix stored as `rows` rows of `cols` contiguous floats (the file's ne = [cols, rows]).
struct Linear
{
    FloatWeights weight;    // float32, or empty when the weight is kept in halves
    HalfWeights weightHalf; // the weights of non-f32 files (all but the cross-attention keys/values)
    FloatWeights bias;      // empty when the layer has none
    int in = 0, out = 0;
};

struct Norm
{
    FloatWeights weight, bias;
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

    FloatWeights encoderPositional;      // nAudioCtx x state
    FloatWeights conv1Weight, conv1Bias; // state x (nMels * 3), state
    FloatWeights conv2Weight, conv2Bias; // state x (state * 3), state
    std::vector<EncoderLayer> encoderLayers;
    Norm encoderLnPost;

    FloatWeights decoderPositional; // nTextCtx x state
    FloatWeights tokenEmbedding;    // nVocab x state (f32 files)
    HalfWeights tokenEmbeddingHalf; // the same in halves (other files)
    std::vector<DecoderLayer> decoderLayers;
    Norm decoderLn;

    // A first-release distilled model: two decoder layers and no large-v3 vocabulary; it cannot place
    // timestamps.
    bool timestampsUnsupported() const { return hparams.nTextLayer == 2 && hparams.nVocab != 51866; }
};

} // namespace engine
