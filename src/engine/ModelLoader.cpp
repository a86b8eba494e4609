/*
 * Loads a ggml Whisper model file into a WhisperModel. FileReader walks the file in order through
 * the magic number, header, mel filters and vocabulary. expectedTensors then maps each tensor name
 * the header calls for to its required shape and its destination inside the model. planTensorLoads
 * checks each tensor header against that map, sizes the destination and records byte ranges as
 * slices without reading values. loadSlices reads and converts those slices on several threads
 * through readAt, which leaves the sequential position alone. The Expected and Slice pointers aim
 * into the model and the map, so both must outlive loadSlices, as they do inside load.
 */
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
    // The size is taken once, before opening. Every later bounds check compares against it, so a
    // length field larger than the file is refused before any read or allocation.
    explicit FileReader(const std::string &path)
        : m_path(path)
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // The error_code overload turns a missing or unreadable file into an EngineError instead
        // of a filesystem exception.
        if (ec)
            throw EngineError("The model file \"" + path + "\" cannot be read: " + ec.message() + ".");
        m_size = static_cast<uint64_t>(size);
        m_file = std::fopen(path.c_str(), "rb");
        if (!m_file)
            throw EngineError("The model file \"" + path + "\" cannot be opened: " + std::strerror(errno) +
                              ".");
    }
    ~FileReader()
    {
        if (m_file)
            std::fclose(m_file);
    }
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // read and skip both check before advancing, so m_offset never passes m_size and this cannot
    // wrap.
    uint64_t remaining() const { return m_size - m_offset; }
    bool atEnd() const { return m_offset >= m_size; }

    // Zero bytes skips fread entirely. Any request larger than what is left throws before touching
    // dst.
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
        // The FILE position is moved to m_offset so the next sequential fread starts after the
        // skipped bytes.
        if (std::fseek(m_file, static_cast<long>(m_offset), SEEK_SET) != 0)
            throw EngineError("The model file could not be read at " + what + ".");
    }
    uint64_t offset() const { return m_offset; }
    // Safe to call from several threads at once: it does not move the sequential position.
    void readAt(void *dst, uint64_t offset, uint64_t bytes, const std::string &what) const
    {
        auto *out = static_cast<uint8_t *>(dst);
        // pread may return fewer bytes than asked, so it loops. EINTR is retried, while 0 (end of
        // file) or any other error throws. The call shares the descriptor but never moves the FILE
        // position.
        while (bytes > 0) {
            const ssize_t got =
                ::pread(fileno(m_file), out, static_cast<size_t>(bytes), static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw EngineError("The model file could not be read at " + what + ".");
            out += got;
            offset += static_cast<uint64_t>(got);
            bytes -= static_cast<uint64_t>(got);
        }
    }
    // Assembles the value little-endian whatever the host order is. For example, bytes 01 00 00 00
    // give 1, and FF FF FF FF give -1.
    int32_t readI32(const std::string &what)
    {
        uint8_t b[4];
        read(b, 4, what);
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                    (static_cast<uint32_t>(b[2]) << 16) |
                                    (static_cast<uint32_t>(b[3]) << 24));
    }

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
    uint64_t m_size = 0;
    // The logical position of read and skip; readAt ignores it.
    uint64_t m_offset = 0;
};

// One entry per tensor name: the shape the header implies and where the values land.
struct Expected
{
    std::vector<int64_t> shape;
    // Always set. It receives the values whenever the file stores F32 or no half destination is
    // given.
    FloatWeights *floats;
    // Where the tensor goes when it is not float32 in the file: the decoder reads these weights once
    // per token, and halves halve that traffic (exact for f16 files).
    HalfWeights *half = nullptr;
};

// A run of whole rows of one tensor, read and converted by one worker.
struct Slice
{
    // Exactly one of dst and half is non-null, as chosen in planTensorLoads; name points at the
    // map key, which stays valid while the map lives.
    TensorType type;
    uint64_t offset, bytes; // in the file
    uint64_t first, count;  // elements
    float *dst;
    uint16_t *half;
    const std::string *name;
};

// Takes one of three paths. A matching F16-to-half or F32-to-float slice is read straight into the
// destination. Otherwise the slice is read into raw and widened to float, then narrowed to halves
// when the destination is half. raw and floats belong to the calling worker and are reused across
// its slices.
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
    // hardware_concurrency may report 0, hence the floor of 1; the pool is capped at 8.
    const unsigned workers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u);
    // Shared cursor: each increment hands out a distinct slice index, so no slice is loaded twice.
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
            // Only the first failure is kept; later ones from other workers are dropped.
            if (!error)
                error = std::current_exception();
            // Pushing the cursor to the end makes the other workers stop after the slice they are
            // on.
            next = slices.size();
        }
    };
    std::vector<std::thread> threads;
    try {
        // Starts up to workers-1 extra threads, never more than there are slices; the calling
        // thread is the last worker.
        for (unsigned t = 1; t < workers && t < slices.size(); ++t)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads only make the load slower; the ones running still take every slice.
    }
    work();
    for (auto &t : threads)
        t.join();
    // Rethrown only after every thread has joined, so no worker still touches the reader or
    // slices.
    if (error)
        std::rethrow_exception(error);
}

// Both bounds are inclusive.
void checkRange(const char *name, int value, int lo, int hi)
{
    if (value < lo || value > hi)
        throw EngineError("The model file is corrupt: its " + std::string(name) + " (" +
                          std::to_string(value) + ") is out of range.");
}

Hparams readHparams(FileReader &in)
{
    Hparams hparams;
    int *fields[] = {&hparams.nVocab,      &hparams.nAudioCtx, &hparams.nAudioState, &hparams.nAudioHead,
                     &hparams.nAudioLayer, &hparams.nTextCtx,  &hparams.nTextState,  &hparams.nTextHead,
                     &hparams.nTextLayer,  &hparams.nMels,     &hparams.ftype};
    // The array order is the header's layout in the file. ftype is read but not range-checked
    // here.
    for (int *f : fields)
        *f = in.readI32("the header");
    // Generous bounds: far above every published model, low enough that sizes derived from them fit in 64
    // bits.
    checkRange("vocabulary size", hparams.nVocab, 51864, 1 << 20);
    checkRange("audio context", hparams.nAudioCtx, 1, 1500);
    checkRange("audio width", hparams.nAudioState, 1, 1 << 14);
    checkRange("audio head count", hparams.nAudioHead, 1, 1 << 10);
    checkRange("audio layer count", hparams.nAudioLayer, 1, 1 << 10);
    checkRange("text context", hparams.nTextCtx, 8, 1 << 14);
    checkRange("text width", hparams.nTextState, 1, 1 << 14);
    checkRange("text head count", hparams.nTextHead, 1, 1 << 10);
    checkRange("text layer count", hparams.nTextLayer, 1, 1 << 10);
    checkRange("mel band count", hparams.nMels, 1, 1024);
    // Each head must get a whole number of width columns.
    if (hparams.nAudioState % hparams.nAudioHead != 0 || hparams.nTextState % hparams.nTextHead != 0)
        throw EngineError("The model file is corrupt: its width is not a multiple of its head count.");
    if (hparams.nTextState != hparams.nAudioState)
        throw EngineError("The model file is not supported: its text and audio widths differ.");
    return hparams;
}

// For example, {384, 1500} gives "[384, 1500]".
std::string shapeText(const std::vector<int64_t> &shape)
{
    std::string s = "[";
    for (size_t i = 0; i < shape.size(); ++i)
        s += (i ? ", " : "") + std::to_string(shape[i]);
    return s + "]";
}

constexpr int kMelFftBins = 201; // bins of a 400-point spectrum

void readMagic(FileReader &in, const std::string &path)
{
    // The length is checked first, so a file under 4 bytes gets the "not a model" message rather
    // than a truncation error.
    if (in.remaining() < 4 || static_cast<uint32_t>(in.readI32("the magic number")) != kMagic)
        throw EngineError("The file \"" + path + "\" is not a ggml Whisper model (wrong magic number).");
}

void readMelFilters(FileReader &in, WhisperModel &model)
{
    // The band count must match the header's nMels, and the bin count must be exactly kMelFftBins.
    const int bands = in.readI32("the mel filters");
    const int bins = in.readI32("the mel filters");
    if (bands != model.hparams.nMels || bins != kMelFftBins)
        throw EngineError("The model file is corrupt: its mel filter block has the wrong size.");
    model.melFftBins = bins;
    model.melFilters.resize(static_cast<size_t>(bands) * bins);
    // The values are read directly into the float storage at 4 bytes each, in host byte order,
    // unlike readI32.
    in.read(model.melFilters.data(), model.melFilters.size() * 4, "the mel filters");
}

void readVocabulary(FileReader &in, WhisperModel &model)
{
    const int count = in.readI32("the vocabulary");
    // The count may be below nVocab but never above it; setTokens receives both.
    if (count < 0 || count > model.hparams.nVocab)
        throw EngineError("The model file is corrupt: its vocabulary count (" + std::to_string(count) +
                          ") is out of range.");
    // Each record takes at least 4 bytes, so the count is bounded by the file before reserving.
    if (static_cast<uint64_t>(count) * 4 > in.remaining())
        throw EngineError("The model file is truncated: it ends inside the vocabulary.");
    std::vector<std::string> tokens;
    tokens.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Read through uint32, so a negative length becomes huge and fails the remaining check.
        // For example, -1 becomes 4294967295.
        const uint32_t length = static_cast<uint32_t>(in.readI32("the vocabulary"));
        if (length > in.remaining())
            throw EngineError("The model file is truncated: it ends inside the vocabulary.");
        std::string bytes(length, '\0');
        in.read(bytes.data(), length, "the vocabulary");
        tokens.push_back(std::move(bytes));
    }
    model.vocabulary.setTokens(std::move(tokens), model.hparams.nVocab);
}

// Every tensor the header's dimensions call for: its shape and where its values go.
std::map<std::string, Expected> expectedTensors(WhisperModel &model)
{
    const Hparams &hparams = model.hparams;
    const int64_t audioWidth = hparams.nAudioState, textWidth = hparams.nTextState, mels = hparams.nMels;
    std::map<std::string, Expected> expected;
    // Also records in/out on the layer. Bias entries are always float; only the weight goes to
    // halves when halves is set.
    auto linear = [&](const std::string &name, Linear &layer, int64_t inDim, int64_t outDim, bool bias,
                      bool halves = false) {
        layer.in = static_cast<int>(inDim);
        layer.out = static_cast<int>(outDim);
        // The shape is listed with the row length first, matching planTensorLoads, which takes
        // shape[0] as the row length; here each of outDim rows holds inDim values.
        expected[name + ".weight"] = {{inDim, outDim}, &layer.weight, halves ? &layer.weightHalf : nullptr};
        if (bias)
            expected[name + ".bias"] = {{outDim}, &layer.bias};
    };
    auto norm = [&](const std::string &name, Norm &n, int64_t dim) {
        expected[name + ".weight"] = {{dim}, &n.weight};
        expected[name + ".bias"] = {{dim}, &n.bias};
    };

    const int64_t width = audioWidth;
    // nAudioCtx rows of width values each, one row per position.
    expected["encoder.positional_embedding"] = {{width, hparams.nAudioCtx}, &model.encoderPositional};
    expected["encoder.conv1.weight"] = {{3, mels, width}, &model.conv1Weight};
    expected["encoder.conv1.bias"] = {{1, width}, &model.conv1Bias};
    expected["encoder.conv2.weight"] = {{3, width, width}, &model.conv2Weight};
    expected["encoder.conv2.bias"] = {{1, width}, &model.conv2Bias};
    // Resized before any address is taken. Resizing these vectors later would leave dangling
    // pointers in the map.
    model.encoderLayers.resize(static_cast<size_t>(hparams.nAudioLayer));
    for (int i = 0; i < hparams.nAudioLayer; ++i) {
        const std::string prefix = "encoder.blocks." + std::to_string(i);
        EncoderLayer &layer = model.encoderLayers[static_cast<size_t>(i)];
        norm(prefix + ".attn_ln", layer.attnLn, width);
        // Halves in memory too: widened one layer at a time while encoding.
        linear(prefix + ".attn.query", layer.query, width, width, true, true);
        linear(prefix + ".attn.key", layer.key, width, width, false, true);
        linear(prefix + ".attn.value", layer.value, width, width, true, true);
        linear(prefix + ".attn.out", layer.out, width, width, true, true);
        norm(prefix + ".mlp_ln", layer.mlpLn, width);
        linear(prefix + ".mlp.0", layer.fc1, width, 4 * width, true, true);
        linear(prefix + ".mlp.2", layer.fc2, 4 * width, width, true, true);
    }
    norm("encoder.ln_post", model.encoderLnPost, width);

    const int64_t text = textWidth;
    expected["decoder.positional_embedding"] = {{text, hparams.nTextCtx}, &model.decoderPositional};
    // Both destinations are given: an F32 file fills tokenEmbedding, and any other type fills
    // tokenEmbeddingHalf.
    expected["decoder.token_embedding.weight"] = {
        {text, hparams.nVocab}, &model.tokenEmbedding, &model.tokenEmbeddingHalf};
    model.decoderLayers.resize(static_cast<size_t>(hparams.nTextLayer));
    for (int i = 0; i < hparams.nTextLayer; ++i) {
        const std::string prefix = "decoder.blocks." + std::to_string(i);
        DecoderLayer &layer = model.decoderLayers[static_cast<size_t>(i)];
        norm(prefix + ".attn_ln", layer.attnLn, text);
        linear(prefix + ".attn.query", layer.query, text, text, true, true);
        linear(prefix + ".attn.key", layer.key, text, text, false, true);
        linear(prefix + ".attn.value", layer.value, text, text, true, true);
        linear(prefix + ".attn.out", layer.out, text, text, true, true);
        norm(prefix + ".cross_attn_ln", layer.crossLn, text);
        linear(prefix + ".cross_attn.query", layer.crossQuery, text, text, true, true);
        // Used once per window: widened then, not held as floats.
        linear(prefix + ".cross_attn.key", layer.crossKey, text, text, false, true);
        linear(prefix + ".cross_attn.value", layer.crossValue, text, text, true, true);
        linear(prefix + ".cross_attn.out", layer.crossOut, text, text, true, true);
        norm(prefix + ".mlp_ln", layer.mlpLn, text);
        linear(prefix + ".mlp.0", layer.fc1, text, 4 * text, true, true);
        linear(prefix + ".mlp.2", layer.fc2, 4 * text, text, true, true);
    }
    norm("decoder.ln", model.decoderLn, text);
    return expected;
}

// One tensor record's header, checked against what the model expects; the reader is left at its values.
struct TensorRecord
{
    std::string name;
    std::vector<int64_t> shape;
    TensorType type = TensorType::F32;
};

TensorRecord readTensorHeader(FileReader &in)
{
    // The header order is dimension count, name length and type, then the dimensions, then the
    // name. The type is checked only after the name is read, so the error can name the tensor.
    const int32_t dims = in.readI32("a tensor header");
    const int32_t nameLength = in.readI32("a tensor header");
    const int32_t type = in.readI32("a tensor header");
    // These limits bound the shape vector and the name string before they are allocated.
    if (dims < 1 || dims > 4)
        throw EngineError("The model file is corrupt: a tensor has " + std::to_string(dims) + " dimensions.");
    if (nameLength < 1 || nameLength > 256)
        throw EngineError("The model file is corrupt: a tensor name has an invalid length.");
    TensorRecord record;
    record.shape.resize(static_cast<size_t>(dims));
    for (auto &d : record.shape)
        d = in.readI32("a tensor header");
    record.name.assign(static_cast<size_t>(nameLength), '\0');
    in.read(record.name.data(), static_cast<uint64_t>(nameLength), "a tensor name");
    if (!tensortypes::isSupported(type))
        throw EngineError("The model file is not supported: the tensor \"" + record.name +
                          "\" has the element type " + tensortypes::name(type) + " (" + std::to_string(type) +
                          ").");
    record.type = static_cast<TensorType>(type);
    return record;
}

// Reads every tensor record's header and cuts its values into slices for the loading threads.
std::vector<Slice> planTensorLoads(FileReader &in, std::map<std::string, Expected> &expected)
{
    std::set<std::string> seen;
    std::vector<Slice> slices;
    // Tensor records run to the end of the file, so any trailing bytes must form a complete, known
    // tensor.
    while (!in.atEnd()) {
        TensorRecord record = readTensorHeader(in);
        const std::string &name = record.name;
        const auto it = expected.find(name);
        if (it == expected.end())
            throw EngineError(
                "The model file is corrupt or not a Whisper model: it holds an unknown tensor \"" + name +
                "\".");
        // Rejecting repeats also guarantees each destination is resized, and its pointers taken,
        // only once.
        if (!seen.insert(name).second)
            throw EngineError("The model file is corrupt: the tensor \"" + name + "\" appears twice.");
        // An exact match with a shape derived from the checked header also rules out zero or
        // negative dimensions.
        if (record.shape != it->second.shape)
            throw EngineError("The model file is corrupt: the tensor \"" + name + "\" has the shape " +
                              shapeText(record.shape) + " instead of " + shapeText(it->second.shape) + ".");
        // The expected shapes come from the checked header, so this product cannot overflow.
        uint64_t elements = 1;
        for (int64_t d : record.shape)
            elements *= static_cast<uint64_t>(d);
        const uint64_t blockValues = static_cast<uint64_t>(tensortypes::blockValues(record.type));
        const uint64_t blockBytes = static_cast<uint64_t>(tensortypes::blockBytes(record.type));
        const uint64_t rowLength = static_cast<uint64_t>(record.shape[0]);
        // With a hypothetical 32 values per block, a row of 384 holds 12 whole blocks, while a row
        // of 100 is rejected.
        if (rowLength % blockValues != 0)
            throw EngineError("The model file is corrupt: the tensor \"" + name +
                              "\" does not fill whole quantization blocks.");
        // With that same hypothetical type, 384×1500 elements make 18000 blocks, so the size is
        // 18000 times the block size in bytes.
        const uint64_t bytes = elements / blockValues * blockBytes;
        if (bytes > in.remaining())
            throw EngineError("The model file is truncated: it ends inside the tensor \"" + name + "\".");
        // Marks where the values start before skipping past them; the slices read from here later.
        const uint64_t dataOffset = in.offset();
        in.skip(bytes, "the tensor \"" + name + "\"");

        // Only now, with the whole tensor known to be in the file, is its memory taken.
        FloatWeights &floats = *it->second.floats;
        // An F32 record always goes to floats, even when a half destination exists.
        HalfWeights *halves = record.type == TensorType::F32 ? nullptr : it->second.half;
        // Must happen before the slices capture data() below.
        if (halves)
            halves->resize(elements);
        else
            floats.resize(elements);
        // Slices of about 256K values spread the work evenly and keep each worker's buffers small.
        const uint64_t rowBytes = rowLength / blockValues * blockBytes;
        const uint64_t rows = elements / rowLength;
        // For example, rowLength 384 gives 682 rows per slice, while a row longer than 262144
        // values gets one row per slice.
        const uint64_t rowsPerSlice = std::max<uint64_t>(1, (uint64_t(1) << 18) / rowLength);
        for (uint64_t r = 0; r < rows; r += rowsPerSlice) {
            // The last slice takes whatever rows remain: 1500 rows give slices of 682, 682 and
            // 136.
            const uint64_t n = std::min(rowsPerSlice, rows - r);
            slices.push_back({record.type, dataOffset + r * rowBytes, n * rowBytes, r * rowLength,
                              n * rowLength, halves ? nullptr : floats.data(),
                              halves ? halves->data() : nullptr, &it->first});
        }
    }
    // Runs after the whole file is read: every name the header implies must have appeared once.
    for (const auto &[name, e] : expected)
        if (!seen.count(name))
            throw EngineError("The model file is truncated or incomplete: the tensor \"" + name +
                              "\" is missing.");
    return slices;
}

} // namespace

std::string ModelLoader::resolveModelPath(const std::string &folderOrFile)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(folderOrFile, ec))
        throw EngineError("The model path \"" + folderOrFile + "\" does not exist.");
    // Anything that exists but is not a directory is returned unchanged.
    if (!fs::is_directory(folderOrFile, ec))
        return folderOrFile;
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folderOrFile, ec)) {
        const std::string name = entry.path().filename().string();
        // The name must start with "ggml-" and end with ".bin", such as "ggml-base.bin"; the size
        // test keeps compare inside the string.
        if (entry.is_regular_file(ec) && name.rfind("ggml-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".bin") == 0)
            found.push_back(entry.path().string());
    }
    // ec is checked after the loop, so it catches a failure from opening or iterating the
    // directory.
    if (ec)
        throw EngineError("The model folder \"" + folderOrFile + "\" cannot be read: " + ec.message() + ".");
    if (found.empty())
        throw EngineError("The model folder \"" + folderOrFile + "\" holds no ggml-*.bin model file.");
    // Several candidates are an error rather than a choice, since directory order is unspecified.
    if (found.size() > 1)
        throw EngineError("The model folder \"" + folderOrFile +
                          "\" holds more than one ggml-*.bin model file.");
    return found.front();
}

std::unique_ptr<WhisperModel> ModelLoader::load(const std::string &path)
{
    FileReader in(path);
    auto model = std::make_unique<WhisperModel>();
    // These steps must follow the file's layout because the reader is sequential. expectedTensors
    // needs the header already read.
    readMagic(in, path);
    model->hparams = readHparams(in);
    readMelFilters(in, *model);
    readVocabulary(in, *model);
    std::map<std::string, Expected> expected = expectedTensors(*model);
    // Every tensor header is validated and every destination sized before any value is read.
    loadSlices(in, planTensorLoads(in, expected));
    // All expected tensors appeared exactly once and no others were accepted, so this equals the
    // number of tensors read.
    model->tensorCount = static_cast<int>(expected.size());
    return model;
}

} // namespace engine
