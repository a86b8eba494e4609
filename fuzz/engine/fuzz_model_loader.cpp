// Feeds arbitrary bytes to the model loader as a model file. Any outcome other than a loaded
// model or an EngineError (a crash, a sanitizer report, a huge allocation) is a finding.
#include "engine/Engine.h"
#include "engine/ModelLoader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/vellicot-fuzz-model-" + std::to_string(getpid()) + ".bin";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        auto model = engine::ModelLoader::load(path);
        (void)model;
    } catch (const engine::EngineError &) {
    }
    return 0;
}
