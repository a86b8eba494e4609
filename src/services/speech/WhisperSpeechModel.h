#pragma once

#include "engine/Engine.h"
#include "services/speech/SpeechModel.h"

#include <memory>
#include <mutex>

// A model loaded by our Whisper engine.
class WhisperSpeechModel : public SpeechModel
{
public:
    explicit WhisperSpeechModel(std::unique_ptr<engine::WhisperEngine> engine);

    QStringList transcribe(const QString &audioPath, const SpeechDecodingOptions &options) override;

    static engine::DecodingOptions engineOptions(const SpeechDecodingOptions &options);

private:
    // The engine keeps per-run decoder state, so two recordings never decode at once.
    std::mutex m_mutex;
    std::unique_ptr<engine::WhisperEngine> m_engine;
};
