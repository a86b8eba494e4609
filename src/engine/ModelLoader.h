#pragma once

#include "engine/WhisperModel.h"

#include <memory>
#include <string>

namespace engine {

// Reads a ggml Whisper model file. Every size is checked against the bytes the file really
// holds before anything is allocated, so a damaged file fails with an EngineError, never a crash.
class ModelLoader
{
public:
    static std::unique_ptr<WhisperModel> load(const std::string &path);
    // The single model file of a folder, or the path itself when it is a file.
    static std::string resolveModelPath(const std::string &folderOrFile);
};

} // namespace engine
