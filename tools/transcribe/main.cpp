// transcribe MODEL AUDIO [--threads N] [--language CODE|auto] [--translate] [--timestamps]
//            [--dump-mel FILE] [--dump-logits FILE] [--trace FILE]
// Greedy decoding at temperature 0 without fallback; one segment per line.
// --trace writes one JSON object per sampling step: the window, the step, the chosen token and its
// logit, and the runner-up and its logit (after the decoding rules), so a departure from another
// decoder can be judged against the margin between its two best tokens.
#include "engine/WhisperEngine.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::cerr
        << "usage: transcribe MODEL AUDIO [--threads N] [--language CODE|auto] [--translate] [--timestamps]"
           " [--dump-mel FILE] [--dump-logits FILE] [--trace FILE]\n";
    return 2;
}

// Writes raw floats in host byte order with no header; a file that cannot be opened or fully
// written raises EngineError.
void writeFloats(const std::string &path, const float *data, size_t count)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(count * sizeof(float)));
    if (!out)
        throw engine::EngineError("Cannot write \"" + path + "\".");
}

void writeTraceLine(std::FILE *out, const engine::DecodingStep &step)
{
    // Emits one JSON line per step; margin is the chosen logit minus the runner-up's, or 0 when
    // runnerUp is negative and so no runner-up exists.
    std::fprintf(out,
                 "{\"window\":%d,\"seek\":%.2f,\"temperature\":%.2f,\"step\":%d,\"token\":%d,\"logit\":%.6f,"
                 "\"runner_up\":%d,\"runner_up_logit\":%.6f,\"margin\":%.6f}\n",
                 step.window, step.seek, static_cast<double>(step.temperature), step.step, step.token,
                 static_cast<double>(step.logit), step.runnerUp, static_cast<double>(step.runnerUpLogit),
                 step.runnerUp < 0 ? 0.0 : static_cast<double>(step.logit - step.runnerUpLogit));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string modelPath = argv[1], audioPath = argv[2];
    int threads = 0;
    std::string language = "en", dumpMel, dumpLogits, tracePath;
    bool translate = false, timestamps = false;
    // Options start after MODEL and AUDIO; value() consumes the next argument by advancing i, and
    // a flag left without one throws, as does a non-numeric --threads, so both end in the usage
    // message and exit code 2, like any unknown flag.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(a);
            return argv[++i];
        };
        try {
            if (a == "--threads")
                threads = std::stoi(value());
            else if (a == "--language")
                language = value();
            else if (a == "--translate")
                translate = true;
            else if (a == "--timestamps")
                timestamps = true;
            else if (a == "--dump-mel")
                dumpMel = value();
            else if (a == "--dump-logits")
                dumpLogits = value();
            else if (a == "--trace")
                tracePath = value();
            else
                return usage();
        } catch (const std::exception &) {
            return usage();
        }
    }

    try {
        auto whisper = engine::WhisperEngine::fromPath(modelPath, threads);
        // The dumps are computed before, and apart from, the transcription below, which still runs
        // afterwards.
        if (!dumpMel.empty() || !dumpLogits.empty()) {
            // Only the dumps need the whole recording in memory at once.
            const std::vector<float> pcm = engine::WhisperEngine::readAudio(audioPath);
            const engine::LogMelEnergies mel = whisper->logMel(pcm);
            const engine::ModelInfo info = whisper->info();
            if (!dumpMel.empty()) {
                // The dump always holds bandCount × 3000 floats, band-major: frames past 3000 are
                // dropped and missing ones are zero, so a recording of 1000 frames gives 1000
                // values then 2000 zeros per band.
                std::vector<float> window(static_cast<size_t>(mel.bandCount) * 3000);
                for (int m = 0; m < mel.bandCount; ++m)
                    for (int t = 0; t < 3000; ++t)
                        window[static_cast<size_t>(m) * 3000 + t] =
                            t < mel.frameCount ? mel.data[static_cast<size_t>(m) * mel.frameCount + t] : 0.0f;
                writeFloats(dumpMel, window.data(), window.size());
            }
            if (!dumpLogits.empty()) {
                // Encoding comes first here, before detectLanguage and decodeLogits.
                whisper->encode(mel, 0);
                // Multilingual prompts are sot, a language token at sot + 1 + lang, a task token,
                // then translateToken + 5; others are sot and one fixed token. E.g. lang 0 gives
                // 50259, and a 51866-token vocabulary moves translateToken, and so the task
                // tokens, up by one.
                const int sot = info.multilingual ? 50258 : 50257;
                std::vector<int> prompt{sot};
                if (info.multilingual) {
                    int lang = language == "auto" ? whisper->detectLanguage() : engine::languageId(language);
                    // A negative id from either lookup stops the run with EngineError and exit
                    // code 1.
                    if (lang < 0)
                        throw engine::EngineError("The language \"" + language + "\" is not known.");
                    const int translateToken = info.nVocab == 51866 ? 50359 : 50358;
                    prompt.push_back(sot + 1 + lang);
                    prompt.push_back(translate ? translateToken : translateToken + 1);
                    prompt.push_back(translateToken + 5);
                } else {
                    prompt.push_back(50362);
                }
                // The logits are written as raw floats like the mel dump, their count being
                // whatever decodeLogits returns.
                const std::vector<float> logits = whisper->decodeLogits(prompt);
                writeFloats(dumpLogits, logits.data(), logits.size());
            }
        }

        engine::DecodingOptions options = engine::greedyReferenceOptions(timestamps);
        options.task = translate ? engine::Task::Translate : engine::Task::Transcribe;
        // Clearing the language leaves it unset; any other code is passed on unchecked here.
        if (language == "auto")
            options.language.reset();
        else
            options.language = language;
        // fclose as deleter closes the trace on every exit, thrown errors included; the callback
        // keeps only the raw pointer, which stays valid because trace outlives the transcribe loop
        // in this block.
        std::unique_ptr<std::FILE, int (*)(std::FILE *)> trace(nullptr, std::fclose);
        if (!tracePath.empty()) {
            trace.reset(std::fopen(tracePath.c_str(), "w"));
            if (!trace)
                throw engine::EngineError("Cannot write \"" + tracePath + "\".");
            options.onStep = [out = trace.get()](const engine::DecodingStep &step) {
                writeTraceLine(out, step);
            };
        }
        // Read window by window, as the application does: memory stays flat however long the file.
        for (const auto &result : whisper->transcribe(audioPath, options)) {
            // Segments print one per line, with start and end to two decimals, tab-separated
            // before the text.
            for (const auto &segment : result.segments) {
                if (timestamps)
                    std::printf("%.2f\t%.2f\t%s\n", segment.start, segment.end, segment.text.c_str());
                else
                    std::printf("%s\n", segment.text.c_str());
            }
        }
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "transcribe: " << e.what() << "\n";
        return 1;
    }
}
