#include "engine/ModelLoader.h"

#include "engine/EngineError.h"
#include "engine/TensorTypes.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace engine {

namespace {

constexpr uint32_t kMagic = 0x67676d6c;

// A bounded reader over the model file: every read says what it was for, so errors can too.
class FileReader
{
public:
    explicit FileReader(const std::string &path)
        : m_path(path)
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec)
            throw EngineError("The model file \"" + path + "\" cannot be read: " + ec.message() + ".");
        m_size = static_cast<uint64_t>(size);
        m_file = std::fopen(path.c_str(), "rb");
        if (!m_file)
            throw EngineError("The model file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".");
    }
    ~FileReader()
    {
        if (m_file)
            std::fclose(m_file);
    }
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    uint64_t remaining() const { return m_size - m_offset; }
    bool atEnd() const { return m_offset >= m_size; }

    void read(void *dst, uint64_t bytes, const std::string &what)
    {
        if (bytes > remaining())
            throw EngineError("The model file is truncated: it ends inside " + what + ".");
        if (bytes && std::fread(dst, 1, bytes, m_file) != bytes)
            throw EngineError("The model file could not be read at " + what + ".");
        m_offset += bytes;
    }
    // Steps over `bytes` that readAt will fetch later; checked against the file like a read.
    void skip(uint64_t bytes, const std::string &what)
    {
        if (bytes > remaining())
            throw EngineError("The model file is truncated: it ends inside " + what + ".");
        m_offset += bytes;
        if (std::fseek(m_file, static_cast<long>(m_offset), SEEK_SET) != 0)
            throw EngineError("The model file could not be read at " + what + ".");
    }
    uint64_t offset() const { return m_offset; }
    // Safe to call from several threads at once: it does not move the sequential position.
    void readAt(void *dst, uint64_t offset, uint64_t bytes, const std::string &what) const
    {
        auto *out = static_cast<uint8_t *>(dst);
        while (bytes > 0) {
            const ssize_t got = ::pread(fileno(m_file), out, static_cast<size_t>(bytes), static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw EngineError("The model file could not be read at " + what + ".");
            out += got;
            offset += static_cast<uint64_t>(got);
            bytes -= static_cast<uint64_t>(got);
        }
    }
    int32_t readI32(const std::string &what)
    {
        uint8_t b[4];
        read(b, 4, what);
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8)
                                    | (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    }

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
};

struct Expected
{
    std::vector<int64_t> ne;
    FloatWeights *dst;
    // Where the tensor goes when it is not float32 in the file: the decoder reads these weights once
    // per token, and halves halve that traffic (exact for f16 files).
    HalfWeights *half = nullptr;
};

// A run of whole rows of one tensor, read and converted by one worker.
struct Slice
{
    TensorType type;
    uint64_t offset, bytes;   // in the file
    uint64_t first, count;    // elements
    float *dst;
    uint16_t *half;
    const std::string *name;
};

void loadSlice(const FileReader &in, const Slice &p, std::vector<uint8_t> &raw, std::vector<float> &floats)
{
    const std::string what = "the tensor \"" + *p.name + "\"";
    if (p.half && p.type == TensorType::F16) {
        in.readAt(p.half + p.first, p.offset, p.bytes, what);
        return;
    }
    if (!p.half && p.type == TensorType::F32) {
        in.readAt(p.dst + p.first, p.offset, p.bytes, what);
        return;
    }
    raw.resize(p.bytes);
    in.readAt(raw.data(), p.offset, p.bytes, what);
    if (!p.half) {
        tensortypes::toFloat(p.type, raw.data(), p.dst + p.first, p.count);
        return;
    }
    floats.resize(p.count);
    tensortypes::toFloat(p.type, raw.data(), floats.data(), p.count);
    tensortypes::toHalf(floats.data(), p.half + p.first, p.count);
}

// The slices are independent, and one thread can neither convert nor fault in fresh memory
// fast enough for a model of hundreds of MB.
void loadSlices(const FileReader &in, const std::vector<Slice> &slices)
{
    const unsigned workers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u);
    std::atomic<size_t> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
    auto work = [&] {
        std::vector<uint8_t> raw;
        std::vector<float> floats;
        try {
            for (size_t i = next++; i < slices.size(); i = next++)
                loadSlice(in, slices[i], raw, floats);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error)
                error = std::current_exception();
            next = slices.size();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (unsigned t = 1; t < workers && t < slices.size(); ++t)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads only make the load slower; the ones running still take every slice.
    }
    work();
    for (auto &t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

void checkRange(const char *name, int value, int lo, int hi)
{
    if (value < lo || value > hi)
        throw EngineError("The model file is corrupt: its " + std::string(name) + " (" + std::to_string(value)
                          + ") is out of range.");
}

Hparams readHparams(FileReader &in)
{
    Hparams hp;
    int *fields[] = {&hp.nVocab, &hp.nAudioCtx, &hp.nAudioState, &hp.nAudioHead, &hp.nAudioLayer, &hp.nTextCtx,
                     &hp.nTextState, &hp.nTextHead, &hp.nTextLayer, &hp.nMels, &hp.ftype};
    for (int *f : fields)
        *f = in.readI32("the header");
    // Generous bounds: far above every published model, low enough that sizes derived from them fit in 64 bits.
    checkRange("vocabulary size", hp.nVocab, 51864, 1 << 20);
    checkRange("audio context", hp.nAudioCtx, 1, 1500);
    checkRange("audio width", hp.nAudioState, 1, 1 << 14);
    checkRange("audio head count", hp.nAudioHead, 1, 1 << 10);
    checkRange("audio layer count", hp.nAudioLayer, 1, 1 << 10);
    checkRange("text context", hp.nTextCtx, 8, 1 << 14);
    checkRange("text width", hp.nTextState, 1, 1 << 14);
    checkRange("text head count", hp.nTextHead, 1, 1 << 10);
    checkRange("text layer count", hp.nTextLayer, 1, 1 << 10);
    checkRange("mel band count", hp.nMels, 1, 1024);
    if (hp.nAudioState % hp.nAudioHead != 0 || hp.nTextState % hp.nTextHead != 0)
        throw EngineError("The model file is corrupt: its width is not a multiple of its head count.");
    if (hp.nTextState != hp.nAudioState)
        throw EngineError("The model file is not supported: its text and audio widths differ.");
    return hp;
}

std::string shapeText(const std::vector<int64_t> &ne)
{
    std::string s = "[";
    for (size_t i = 0; i < ne.size(); ++i)
        s += (i ? ", " : "") + std::to_string(ne[i]);
    return s + "]";
}

} // namespace

std::string ModelLoader::resolveModelPath(const std::string &folderOrFile)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(folderOrFile, ec))
        throw EngineError("The model path \"" + folderOrFile + "\" does not exist.");
    if (!fs::is_directory(folderOrFile, ec))
        return folderOrFile;
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folderOrFile, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind("ggml-", 0) == 0 && name.size() > 4
            && name.compare(name.size() - 4, 4, ".bin") == 0)
            found.push_back(entry.path().string());
    }
    if (ec)
        throw EngineError("The model folder \"" + folderOrFile + "\" cannot be read: " + ec.message() + ".");
    if (found.empty())
        throw EngineError("The model folder \"" + folderOrFile + "\" holds no ggml-*.bin model file.");
    if (found.size() > 1)
        throw EngineError("The model folder \"" + folderOrFile + "\" holds more than one ggml-*.bin model file.");
    return found.front();
}

std::unique_ptr<WhisperModel> ModelLoader::load(const std::string &path)
{
    FileReader in(path);
    auto model = std::make_unique<WhisperModel>();

    if (in.remaining() < 4 || static_cast<uint32_t>(in.readI32("the magic number")) != kMagic)
        throw EngineError("The file \"" + path + "\" is not a ggml Whisper model (wrong magic number).");
    Hparams &hp = model->hparams;
    hp = readHparams(in);

    const int nMel = in.readI32("the mel filters");
    const int nFft = in.readI32("the mel filters");
    if (nMel != hp.nMels || nFft != 201)
        throw EngineError("The model file is corrupt: its mel filter block has the wrong size.");
    model->melFftBins = nFft;
    model->melFilters.resize(static_cast<size_t>(nMel) * nFft);
    in.read(model->melFilters.data(), model->melFilters.size() * 4, "the mel filters");

    const int count = in.readI32("the vocabulary");
    if (count < 0 || count > hp.nVocab)
        throw EngineError("The model file is corrupt: its vocabulary count (" + std::to_string(count)
                          + ") is out of range.");
    std::vector<std::string> tokens;
    // Each record takes at least 4 bytes, so the count is bounded by the file before reserving.
    if (static_cast<uint64_t>(count) * 4 > in.remaining())
        throw EngineError("The model file is truncated: it ends inside the vocabulary.");
    tokens.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t len = static_cast<uint32_t>(in.readI32("the vocabulary"));
        if (len > in.remaining())
            throw EngineError("The model file is truncated: it ends inside the vocabulary.");
        std::string bytes(len, '\0');
        in.read(bytes.data(), len, "the vocabulary");
        tokens.push_back(std::move(bytes));
    }
    model->vocabulary.setTokens(std::move(tokens), hp.nVocab);

    const int64_t S = hp.nAudioState, T = hp.nTextState, M = hp.nMels, V = hp.nVocab, A = hp.nAudioCtx,
                  C = hp.nTextCtx;
    std::map<std::string, Expected> expected;
    auto linear = [&](const std::string &name, Linear &l, int64_t inDim, int64_t outDim, bool bias,
                      bool halves = false) {
        l.in = static_cast<int>(inDim);
        l.out = static_cast<int>(outDim);
        expected[name + ".weight"] = {{inDim, outDim}, &l.weight, halves ? &l.weightHalf : nullptr};
        if (bias)
            expected[name + ".bias"] = {{outDim}, &l.bias};
    };
    auto norm = [&](const std::string &name, Norm &n, int64_t dim) {
        expected[name + ".weight"] = {{dim}, &n.weight};
        expected[name + ".bias"] = {{dim}, &n.bias};
    };

    expected["encoder.positional_embedding"] = {{S, A}, &model->encoderPositional};
    expected["encoder.conv1.weight"] = {{3, M, S}, &model->conv1Weight};
    expected["encoder.conv1.bias"] = {{1, S}, &model->conv1Bias};
    expected["encoder.conv2.weight"] = {{3, S, S}, &model->conv2Weight};
    expected["encoder.conv2.bias"] = {{1, S}, &model->conv2Bias};
    model->encoderLayers.resize(static_cast<size_t>(hp.nAudioLayer));
    for (int i = 0; i < hp.nAudioLayer; ++i) {
        const std::string p = "encoder.blocks." + std::to_string(i);
        EncoderLayer &l = model->encoderLayers[static_cast<size_t>(i)];
        norm(p + ".attn_ln", l.attnLn, S);
        // Halves in memory too: widened one layer at a time while encoding.
        linear(p + ".attn.query", l.query, S, S, true, true);
        linear(p + ".attn.key", l.key, S, S, false, true);
        linear(p + ".attn.value", l.value, S, S, true, true);
        linear(p + ".attn.out", l.out, S, S, true, true);
        norm(p + ".mlp_ln", l.mlpLn, S);
        linear(p + ".mlp.0", l.fc1, S, 4 * S, true, true);
        linear(p + ".mlp.2", l.fc2, 4 * S, S, true, true);
    }
    norm("encoder.ln_post", model->encoderLnPost, S);
    expected["decoder.positional_embedding"] = {{T, C}, &model->decoderPositional};
    expected["decoder.token_embedding.weight"] = {{T, V}, &model->tokenEmbedding, &model->tokenEmbeddingHalf};
    model->decoderLayers.resize(static_cast<size_t>(hp.nTextLayer));
    for (int i = 0; i < hp.nTextLayer; ++i) {
        const std::string p = "decoder.blocks." + std::to_string(i);
        DecoderLayer &l = model->decoderLayers[static_cast<size_t>(i)];
        norm(p + ".attn_ln", l.attnLn, T);
        linear(p + ".attn.query", l.query, T, T, true, true);
        linear(p + ".attn.key", l.key, T, T, false, true);
        linear(p + ".attn.value", l.value, T, T, true, true);
        linear(p + ".attn.out", l.out, T, T, true, true);
        norm(p + ".cross_attn_ln", l.crossLn, T);
        linear(p + ".cross_attn.query", l.crossQuery, T, T, true, true);
        linear(p + ".cross_attn.key", l.crossKey, T, T, false);
        linear(p + ".cross_attn.value", l.crossValue, T, T, true);
        linear(p + ".cross_attn.out", l.crossOut, T, T, true, true);
        norm(p + ".mlp_ln", l.mlpLn, T);
        linear(p + ".mlp.0", l.fc1, T, 4 * T, true, true);
        linear(p + ".mlp.2", l.fc2, 4 * T, T, true, true);
    }
    norm("decoder.ln", model->decoderLn, T);

    std::set<std::string> seen;
    std::vector<Slice> slices;
    while (!in.atEnd()) {
        const int32_t nDims = in.readI32("a tensor header");
        const int32_t nameLen = in.readI32("a tensor header");
        const int32_t type = in.readI32("a tensor header");
        if (nDims < 1 || nDims > 4)
            throw EngineError("The model file is corrupt: a tensor has " + std::to_string(nDims) + " dimensions.");
        if (nameLen < 1 || nameLen > 256)
            throw EngineError("The model file is corrupt: a tensor name has an invalid length.");
        std::vector<int64_t> ne(static_cast<size_t>(nDims));
        for (auto &d : ne)
            d = in.readI32("a tensor header");
        std::string name(static_cast<size_t>(nameLen), '\0');
        in.read(name.data(), static_cast<uint64_t>(nameLen), "a tensor name");

        const auto it = expected.find(name);
        if (it == expected.end())
            throw EngineError("The model file is corrupt or not a Whisper model: it holds an unknown tensor \""
                              + name + "\".");
        if (!seen.insert(name).second)
            throw EngineError("The model file is corrupt: the tensor \"" + name + "\" appears twice.");
        if (ne != it->second.ne)
            throw EngineError("The model file is corrupt: the tensor \"" + name + "\" has the shape " + shapeText(ne)
                              + " instead of " + shapeText(it->second.ne) + ".");
        if (!tensortypes::isSupported(type))
            throw EngineError("The model file is not supported: the tensor \"" + name + "\" has the element type "
                              + tensortypes::name(type) + " (" + std::to_string(type) + ").");
        const auto ttype = static_cast<TensorType>(type);
        // The expected shapes come from the checked header, so this product cannot overflow.
        uint64_t elements = 1;
        for (int64_t d : ne)
            elements *= static_cast<uint64_t>(d);
        const uint64_t bv = static_cast<uint64_t>(tensortypes::blockValues(ttype));
        if (ne[0] % static_cast<int64_t>(bv) != 0)
            throw EngineError("The model file is corrupt: the tensor \"" + name
                              + "\" does not fill whole quantization blocks.");
        const uint64_t bytes = elements / bv * static_cast<uint64_t>(tensortypes::blockBytes(ttype));
        if (bytes > in.remaining())
            throw EngineError("The model file is truncated: it ends inside the tensor \"" + name + "\".");
        const uint64_t dataOffset = in.offset();
        in.skip(bytes, "the tensor \"" + name + "\"");

        // Only now, with the whole tensor known to be in the file, is its memory taken.
        FloatWeights &dst = *it->second.dst;
        HalfWeights *half = ttype == TensorType::F32 ? nullptr : it->second.half;
        if (half)
            half->resize(elements);
        else
            dst.resize(elements);
        // Slices of about 256K values spread the work evenly and keep each worker's buffers small.
        const uint64_t rowBytes = static_cast<uint64_t>(ne[0]) / bv * static_cast<uint64_t>(tensortypes::blockBytes(ttype));
        const uint64_t rows = elements / static_cast<uint64_t>(ne[0]);
        const uint64_t rowsPerSlice = std::max<uint64_t>(1, (uint64_t(1) << 18) / static_cast<uint64_t>(ne[0]));
        for (uint64_t r = 0; r < rows; r += rowsPerSlice) {
            const uint64_t n = std::min(rowsPerSlice, rows - r);
            slices.push_back({ttype, dataOffset + r * rowBytes, n * rowBytes, r * static_cast<uint64_t>(ne[0]),
                              n * static_cast<uint64_t>(ne[0]), half ? nullptr : dst.data(),
                              half ? half->data() : nullptr, &it->first});
        }
    }
    if (seen.size() != expected.size()) {
        for (const auto &[name, e] : expected)
            if (!seen.count(name))
                throw EngineError("The model file is truncated or incomplete: the tensor \"" + name + "\" is missing.");
    }
    loadSlices(in, slices);
    model->tensorCount = static_cast<int>(seen.size());
    return model;
}

} // namespace engine
