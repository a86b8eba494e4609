#pragma once

#include "services/speech/SpeechModel.h"

#include <memory>
#include <mutex>

// The engine stays behind the driver: only its sources see the engine's headers.
namespace engine {
class WhisperEngine;
struct DecodingOptions;
} // namespace engine

// A model loaded by our Whisper engine.
class WhisperSpeechModel : public SpeechModel
{
public:
    explicit WhisperSpeechModel(std::unique_ptr<engine::WhisperEngine> engine);
    ~WhisperSpeechModel() override;

    QStringList transcribe(const QString &audioPath, const SpeechDecodingOptions &options) override;

    static engine::DecodingOptions engineOptions(const SpeechDecodingOptions &options);

private:
    // The engine keeps per-run decoder state, so two recordings never decode at once.
    std::mutex m_mutex;
    std::unique_ptr<engine::WhisperEngine> m_engine;
};
