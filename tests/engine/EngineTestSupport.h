/*
 * Gives the engine tests their shared tools: fixture paths, raw file and float-dump readers, one
 * cached engine per model file, an error and cosine comparison of two float vectors, a temporary
 * folder that is deleted with its owner, and a call into the Python model generator. The cached
 * engines sit in a function-local static map, so each reference handed out stays valid until the
 * program exits. TempDir is independent of the engine: tests use it to hold generated or damaged
 * models for the length of one test.
 */
#pragma once

#include "engine/WhisperEngine.h"
#include "TestPaths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace enginetest {

// Fixtures live in tests/data/engine of the source tree.
inline std::string data(const std::string &relative)
{
    return testpaths::data(relative);
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes are taken as host-order floats, and a tail shorter than four bytes is dropped: a
// 10-byte file gives 2 floats.
inline std::vector<float> readFloats(const std::string &path)
{
    const std::string bytes = readFile(path);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

inline std::string refPath(const std::string &name)
{
    return enginetest::data("engine/ref/" + name);
}

// Loading is cheap for the small reference models, but tests share one engine per file anyway.
inline engine::WhisperEngine &cachedEngine(const std::string &file)
{
    // Function-local static: the engines live until program exit, so every reference returned
    // below stays valid for all tests in the process.
    static std::map<std::string, std::unique_ptr<engine::WhisperEngine>> engines;
    // operator[] inserts an empty slot on the first request for a file, and the model is loaded
    // into it just below.
    auto &slot = engines[file];
    if (!slot)
        slot = engine::WhisperEngine::fromPath(enginetest::data("engine/" + file), 4);
    return *slot;
}

struct Comparison
{
    double maxAbs = 0, meanAbs = 0, cosine = 0;
    size_t argmaxA = 0, argmaxB = 0;
};

// Only the common prefix of the two vectors is compared. Argmax keeps the earliest index on ties
// because the test is a strict greater-than. An all-zero vector makes the cosine denominator zero,
// so the cosine comes out NaN.
inline Comparison compare(const std::vector<float> &a, const std::vector<float> &b)
{
    Comparison c;
    double dot = 0, na = 0, nb = 0, sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = std::fabs(static_cast<double>(a[i]) - b[i]);
        c.maxAbs = std::max(c.maxAbs, d);
        sum += d;
        dot += static_cast<double>(a[i]) * b[i];
        na += static_cast<double>(a[i]) * a[i];
        nb += static_cast<double>(b[i]) * b[i];
        if (a[i] > a[c.argmaxA])
            c.argmaxA = i;
        if (b[i] > b[c.argmaxB])
            c.argmaxB = i;
    }
    c.meanAbs = a.empty() ? 0 : sum / static_cast<double>(a.size());
    c.cosine = dot / std::sqrt(na * nb);
    return c;
}

// A fresh folder under the system's temp folder, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a writable
        // std::string rather than a literal.
        std::string templ = (std::filesystem::temp_directory_path() / "vellicot-engine-XXXXXX").string();
        m_path = mkdtemp(templ.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path(const std::string &name) const { return m_path + "/" + name; }
    const std::string &root() const { return m_path; }

private:
    std::string m_path;
};

// Writes a random-weight model with the project's generator; returns false when python3 failed.
inline bool makeRandomModel(const std::string &out, const std::string &args)
{
    // The output path is wrapped in single quotes, but args is spliced in unquoted so that it
    // splits into separate options. All generator output is discarded.
    const std::string cmd = "python3 " + enginetest::data("engine/make_random_model.py") + " --out '" + out +
        "' " + args + " > /dev/null 2>&1";
    // std::system returns 0 only when the shell, and so python3, exited with status 0.
    return std::system(cmd.c_str()) == 0;
}

} // namespace enginetest
