#pragma once

namespace engine {

struct ModelInfo
{
    int nVocab = 0, nAudioCtx = 0, nAudioState = 0, nAudioHead = 0, nAudioLayer = 0;
    int nTextCtx = 0, nTextState = 0, nTextHead = 0, nTextLayer = 0, nMels = 0, ftype = 0;
    int tensorCount = 0;
    bool multilingual = false;
    int endOfText = 0, timestampBegin = 0, languageCount = 0; // token ids and languages of the vocabulary
};

} // namespace engine
