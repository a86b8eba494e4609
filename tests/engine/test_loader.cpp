// Loading model files: the reference model, other shapes made by the generator, and damaged files.
#include "EngineTestSupport.h"

#include "engine/HalfGemv.h"
#include "engine/TensorTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace enginetest;

namespace {

TEST(ModelLoader, ReadsTheReferenceModel)
{
    // The expected values describe the fixture file itself, so changing the fixture means changing
    // these numbers.
    auto e = engine::WhisperEngine::fromPath(enginetest::data("engine/ref-model.bin"), 2);
    const engine::ModelInfo i = e->info();
    EXPECT_EQ(i.nVocab, 51865);
    EXPECT_EQ(i.nAudioCtx, 1500);
    EXPECT_EQ(i.nAudioState, 64);
    EXPECT_EQ(i.nAudioHead, 2);
    EXPECT_EQ(i.nAudioLayer, 4);
    EXPECT_EQ(i.nTextCtx, 448);
    EXPECT_EQ(i.nTextLayer, 4);
    EXPECT_EQ(i.nMels, 80);
    EXPECT_EQ(i.ftype, 1);
    EXPECT_EQ(i.tensorCount, 167);
    EXPECT_TRUE(i.multilingual);
}

TEST(ModelLoader, FindsTheSingleModelFileOfAFolder)
{
    TempDir dir;
    // An empty folder must be rejected; exactly one model file loads; a second one must fail with
    // "more than one"; a path that does not exist must also throw.
    EXPECT_THROW(engine::WhisperEngine::fromPath(dir.root()), engine::EngineError);
    std::filesystem::copy_file(enginetest::data("engine/ref-model-q5_1.bin"), dir.path("ggml-tiny.bin"));
    EXPECT_EQ(engine::WhisperEngine::fromPath(dir.root())->info().tensorCount, 167);
    std::filesystem::copy_file(enginetest::data("engine/ref-model-q5_1.bin"), dir.path("ggml-base.bin"));
    // try/catch rather than EXPECT_THROW so that the error text can be checked as well as the
    // type.
    try {
        engine::WhisperEngine::fromPath(dir.root());
        FAIL() << "two model files were accepted";
    } catch (const engine::EngineError &e) {
        EXPECT_NE(std::string(e.what()).find("more than one"), std::string::npos) << e.what();
    }
    EXPECT_THROW(engine::WhisperEngine::fromPath(dir.path("missing")), engine::EngineError);
}

// Byte offsets of the reference model's sections, found by walking its layout.
struct Layout
{
    size_t vocab = 0;       // the vocabulary count
    size_t firstToken = 0;  // the first vocabulary record
    size_t firstTensor = 0; // the first tensor record
    size_t lastTensor = 0;  // the last tensor record
};

// memcpy rather than a pointer cast, because the offsets in the file need not be 4-aligned. Values
// are read in host byte order.
int32_t readI32(const std::string &b, size_t off)
{
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

void writeI32(std::string &b, size_t off, int32_t v)
{
    std::memcpy(b.data() + off, &v, 4);
}

// Walks the header: a 4-byte magic, eleven int32 fields (44 bytes), and two int32 filter
// dimensions at offsets 48 and 52 (8 bytes), followed by that many 4-byte filter values. With
// dimensions R and C, the vocabulary count sits at 56 + R*C*4.
Layout layoutOf(const std::string &b)
{
    Layout l;
    l.vocab = 4 + 44 + 8 + static_cast<size_t>(readI32(b, 48)) * static_cast<size_t>(readI32(b, 52)) * 4;
    l.firstToken = l.vocab + 4;
    size_t off = l.firstToken;
    // Each vocabulary record is an int32 length followed by that many bytes.
    for (int i = 0; i < readI32(b, l.vocab); ++i)
        off += 4 + static_cast<size_t>(readI32(b, off));
    l.firstTensor = off;
    // A tensor record is nDims, nameLen and type, then nDims dimensions, then the name, then the
    // data. Only types 0 (4 bytes per element) and 1 (2 bytes) are given a data size here.
    while (off < b.size()) {
        // Updated before each step, so after the loop it holds the start of the final record.
        l.lastTensor = off;
        const int nDims = readI32(b, off), nameLen = readI32(b, off + 4), type = readI32(b, off + 8);
        size_t elements = 1;
        for (int d = 0; d < nDims; ++d)
            elements *= static_cast<size_t>(readI32(b, off + 12 + 4 * static_cast<size_t>(d)));
        const size_t bytes = type == 0 ? elements * 4 : type == 1 ? elements * 2 : 0;
        off += 12 + 4 * static_cast<size_t>(nDims) + static_cast<size_t>(nameLen) + bytes;
    }
    return l;
}

// damage edits the file bytes using the offsets found by layoutOf. message must appear somewhere
// in the EngineError text.
struct CorruptRow
{
    std::string name;
    std::function<void(std::string &, const Layout &)> damage;
    std::string message; // part of the expected error
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const CorruptRow &r, std::ostream *os)
{
    *os << r.name;
}

class CorruptModel : public ::testing::TestWithParam<CorruptRow>
{
};

TEST_P(CorruptModel, FailsWithAClearError)
{
    std::string bytes = readFile(enginetest::data("engine/ref-model.bin"));
    // The Layout offsets and the fixed header offsets in the rows fit only this exact file. A
    // changed fixture stops here instead of damaging the wrong bytes.
    ASSERT_EQ(bytes.size(), 8725099u);
    const Layout layout = layoutOf(bytes);
    GetParam().damage(bytes, layout);
    TempDir dir;
    const std::string path = dir.path("ggml-damaged.bin");
    // The temporary ofstream flushes and closes at the end of this statement, so the file is
    // complete before it is loaded.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    try {
        engine::WhisperEngine::fromPath(path, 1);
        FAIL() << "the damaged file was accepted";
    } catch (const engine::EngineError &e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

auto truncateAt(size_t size)
{
    // Keeps only the first size bytes of the file.
    return [size](std::string &b, const Layout &) { b.resize(size); };
}

// The last argument names each instance after its row, so a failure reads as, for example,
// Files/CorruptModel.FailsWithAClearError/cut_in_filters.
INSTANTIATE_TEST_SUITE_P(Files, CorruptModel,
                         ::
                             testing::Values(CorruptRow{"empty", truncateAt(0), "wrong magic"},
                                             CorruptRow{"wrong_magic",
                                                        [](std::string &b, const Layout &) { b[0] = 'x'; },
                                                        "wrong magic"},
                                             CorruptRow{"cut_in_header", truncateAt(20), "truncated"},
                                             CorruptRow{"cut_in_filters", truncateAt(1000),
                                                        "truncated: it ends inside the mel filters"},
                                             CorruptRow{"cut_in_vocabulary",
                                                        [](std::string &b, const Layout &l) {
                                                            // Cuts 5000 bytes past the first token length, which
                                                            // still falls inside the vocabulary records.
                                                            b.resize(l.firstToken + 5000);
                                                        },
                                                        "inside the vocabulary"},
                                             CorruptRow{"cut_in_tensor_header",
                                                        [](std::string &b, const Layout &l) {
                                                            // Six bytes into the first tensor record: nDims and
                                                            // half of the name length survive, so the file ends
                                                            // inside the header.
                                                            b.resize(l.firstTensor + 6);
                                                        },
                                                        "inside a tensor header"},
                                             CorruptRow{"cut_in_tensor_data",
                                                        [](std::string &b, const Layout &) {
                                                            // Halving the 8725099-byte file lands inside tensor
                                                            // data.
                                                            b.resize(b.size() / 2);
                                                        },
                                                        "truncated: it ends inside the tensor"},
                                             CorruptRow{"one_byte_short",
                                                        [](std::string &b, const Layout &) { b.pop_back(); },
                                                        "truncated"},
                                             CorruptRow{"last_tensor_missing",
                                                        [](std::string &b, const Layout &l) {
                                                            // Removes the final tensor record whole. The file
                                                            // then ends exactly on a record boundary, so the
                                                            // load must notice the absent tensor rather than a
                                                            // truncation.
                                                            b.resize(l.lastTensor);
                                                        },
                                                        "is missing"},
                                             CorruptRow{"huge_vocabulary_count",
                                                        [](std::string &b, const Layout &l) {
                                                            // A count of 2^31-1 tokens, far more records than
                                                            // the file has bytes.
                                                            writeI32(b, l.vocab, 0x7fffffff);
                                                        },
                                                        "vocabulary count"},
                                             CorruptRow{"huge_token_length",
                                                        [](std::string &b, const Layout &l) {
                                                            // A negative token length in the first record.
                                                            writeI32(b, l.firstToken, -2);
                                                        },
                                                        "inside the vocabulary"},
                                             CorruptRow{"huge_vocabulary_size",
                                                        [](std::string &b, const Layout &) {
                                                            // Offset 4 is the first header field after the
                                                            // magic; here it is set to 2^31-1.
                                                            writeI32(b, 4, 0x7fffffff);
                                                        },
                                                        "vocabulary size"},
                                             CorruptRow{
                                                 "zero_heads",
                                                 [](std::string &b, const Layout &) { writeI32(b, 16, 0); },
                                                 "audio head count"},
                                             CorruptRow{
                                                 "widths_differ",
                                                 [](std::string &b, const Layout &) { writeI32(b, 28, 128); },
                                                 "widths differ"},
                                             CorruptRow{
                                                 "mel_bands_differ",
                                                 [](std::string &b, const Layout &) { writeI32(b, 48, 81); },
                                                 "mel filter block"},
                                             CorruptRow{"tensor_size_overflows",
                                                        [](std::string &b, const Layout &l) {
                                                            // Both first dimensions become 2^31-1. Their
                                                            // product, about 4.6e18 elements, cannot fit in the
                                                            // file.
                                                            writeI32(b, l.firstTensor + 12, 0x7fffffff);
                                                            writeI32(b, l.firstTensor + 16, 0x7fffffff);
                                                        },
                                                        "has the shape"},
                                             CorruptRow{"negative_dimension",
                                                        [](std::string &b, const Layout &l) {
                                                            // A negative first dimension.
                                                            writeI32(b, l.firstTensor + 12, -64);
                                                        },
                                                        "has the shape"},
                                             CorruptRow{"too_many_dimensions",
                                                        [](std::string &b, const Layout &l) {
                                                            // nDims becomes 9 in the first tensor record.
                                                            writeI32(b, l.firstTensor, 9);
                                                        },
                                                        "dimensions"},
                                             CorruptRow{"huge_name_length",
                                                        [](std::string &b, const Layout &l) {
                                                            // A name length of 2^30 bytes.
                                                            writeI32(b, l.firstTensor + 4, 1 << 30);
                                                        },
                                                        "name"},
                                             CorruptRow{"unsupported_type",
                                                        [](std::string &b, const Layout &l) {
                                                            // Type code 12 is one that the error message is
                                                            // expected to name as q4_K.
                                                            writeI32(b, l.firstTensor + 8, 12);
                                                        },
                                                        "element type q4_K"},
                                             CorruptRow{"unknown_tensor",
                                                        [](std::string &b, const Layout &l) {
                                                            // The name starts after the 12 header bytes and 4
                                                            // bytes per dimension, so with nDims 2 this
                                                            // overwrites the byte at firstTensor + 20.
                                                            b[l.firstTensor + 12 +
                                                              4 *
                                                                  static_cast<size_t>(
                                                                      readI32(b, l.firstTensor))] = 'X';
                                                        },
                                                        "unknown tensor"}),
                         [](const auto &info) { return info.param.name; });

// args go straight to the generator script; the remaining fields are the ModelInfo values expected
// from the generated file.
struct ShapeRow
{
    std::string name;
    std::string args;
    int nVocab, nMels, eot, beg, languages;
};

void PrintTo(const ShapeRow &r, std::ostream *os)
{
    *os << r.name;
}

class GeneratedModel : public ::testing::TestWithParam<ShapeRow>
{
};

// Other vocabularies and mel sizes move the special tokens; each shape must load and decode.
TEST_P(GeneratedModel, LoadsAndTranscribes)
{
    const ShapeRow row = GetParam();
    TempDir dir;
    // The file goes into an otherwise empty folder, so fromPath on the folder finds exactly this
    // model.
    ASSERT_TRUE(makeRandomModel(dir.path("ggml-model.bin"), row.args));
    auto e = engine::WhisperEngine::fromPath(dir.root(), 2);
    const engine::ModelInfo info = e->info();
    EXPECT_EQ(info.nVocab, row.nVocab);
    EXPECT_EQ(info.nMels, row.nMels);
    EXPECT_EQ(info.endOfText, row.eot);
    EXPECT_EQ(info.timestampBegin, row.beg);
    EXPECT_EQ(info.languageCount, row.languages);

    const auto pcm = engine::WhisperEngine::readAudio(enginetest::data("engine/clip-short.wav"));
    EXPECT_EQ(e->logMel(pcm).bandCount, row.nMels);
    engine::DecodingOptions options = engine::greedyReferenceOptions(true);
    // Clears the preset language from the reference options.
    options.language.reset();
    const auto results = e->transcribeSamples(pcm, options);
    // Every token must be plain text (below endOfText), endOfText itself, or a timestamp (from
    // timestampBegin up). For english_only this rejects the ids 50257 through 50362.
    for (const auto &r : results)
        for (int t : r.tokens)
            EXPECT_TRUE(t < info.endOfText || t >= info.timestampBegin || t == info.endOfText) << t;
}

// The vocabulary size shifts the special tokens: 51864 gives eot 50256 and beg 50363, while 51866
// gives eot 50257, beg 50365 and 100 languages.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratedModel,
    ::testing::Values(
        ShapeRow{
            "english_only",
            "--n-audio-state 64 --n-audio-head 2 --n-audio-layer 1 --n-text-layer 1 --n-vocab 51864 --seed 3",
            51864, 80, 50256, 50363, 99},
        ShapeRow{"large_v3_layout",
                 "--n-audio-state 64 --n-audio-head 2 --n-audio-layer 1 --n-text-layer 1 --n-vocab 51866 "
                 "--n-mels 128"
                 " --seed 4",
                 51866, 128, 50257, 50365, 100},
        ShapeRow{"q4_0_odd_heads",
                 "--n-audio-state 96 --n-audio-head 3 --n-audio-layer 1 --n-text-layer 2 --wtype q4_0", 51865,
                 80, 50257, 50364, 99},
        ShapeRow{"q4_1",
                 "--n-audio-state 64 --n-audio-head 1 --n-audio-layer 1 --n-text-layer 1 --wtype q4_1", 51865,
                 80, 50257, 50364, 99}),
    [](const auto &info) { return info.param.name; });

// The generator writes the same values as f16 and f32, so both files must give the same logits.
TEST(GeneratedModel, Float32FileMatchesFloat16File)
{
    TempDir dir;
    // The arguments match the reference model's shape, as checked in ReadsTheReferenceModel: width
    // 64, 2 heads, 4 layers in each stack, 80 mels and vocabulary 51865.
    ASSERT_TRUE(makeRandomModel(dir.path("f32.bin"),
                                "--n-audio-state 64 --n-audio-head 2 --n-audio-layer 4 "
                                "--n-text-state 64 --n-text-head 2 --n-text-layer 4 --n-mels 80 "
                                "--n-vocab 51865 --wtype f32 --seed 5"));
    auto f32 = engine::WhisperEngine::fromPath(dir.path("f32.bin"), 2);
    engine::WhisperEngine &f16 = cachedEngine("ref-model.bin");
    const auto pcm = engine::WhisperEngine::readAudio(enginetest::data("engine/clip-short.wav"));
    // Each engine encodes the same clip before decodeLogits, so both decode against the same
    // audio.
    f32->encode(f32->logMel(pcm), 0);
    f16.encode(f16.logMel(pcm), 0);
    const std::vector<int> prompt{50258, 50259, 50359, 50363};
    const Comparison c = compare(f32->decodeLogits(prompt), f16.decodeLogits(prompt));
    // The 1e-3 bound allows for the different precision of the f16 and f32 weights.
    EXPECT_LE(c.maxAbs, 1e-3);
}

// Rows of halves go through the vector unit where the CPU has one: every value, from an odd
// address and with a count that leaves a remainder, must decode as the single-value table does.
TEST(TensorTypes, HalfRowsDecodeLikeSingleValues)
{
    // Descending, so the remainder holds ordinary numbers rather than NaNs.
    auto valueAt = [](uint32_t i) { return static_cast<uint16_t>(65535 - i); };
    // One byte of padding lets the row start at the odd address bytes.data() + 1. Each half is
    // stored low byte first.
    std::vector<uint8_t> bytes(1 + 2 * 65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        bytes[1 + 2 * i] = static_cast<uint8_t>(valueAt(i) & 0xFF);
        bytes[2 + 2 * i] = static_cast<uint8_t>(valueAt(i) >> 8);
    }
    // 65533 values: 65533 mod 8 is 5, so a tail remains for any vector width of 2, 4 or 8.
    // Decoding runs from valueAt(0) = 0xFFFF down to 0x0003.
    const size_t count = 65536 - 3;
    std::vector<float> out(count);
    engine::tensortypes::toFloat(engine::TensorType::F16, bytes.data() + 1, out.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
        const float expected = engine::tensortypes::halfToFloat(valueAt(i));
        // NaN payloads are not compared, only that the value is NaN. Every other value is compared
        // bit for bit, so 0 and -0 are told apart.
        if (std::isnan(expected))
            ASSERT_TRUE(std::isnan(out[i])) << valueAt(i);
        else
            ASSERT_EQ(std::memcmp(&out[i], &expected, 4), 0) << valueAt(i);
    }
}

// Quantized weights are rounded to halves a row at a time, by the vector unit where there is one:
// it must round exactly as the single-value rounding does (ties, subnormals, overflow).
TEST(TensorTypes, FloatRowsRoundLikeSingleValues)
{
    std::vector<float> floats;
    // A stride of 4093 samples about 1.05 million bit patterns across both signs, subnormals and
    // infinities. NaN patterns are skipped.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4093) {
        float f;
        const uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, 4);
        if (!std::isnan(f))
            floats.push_back(f);
    }
    // Exact ties between two halves, where rounding to even decides.
    for (uint32_t h = 0; h < 0x7BFF; ++h)
        floats.push_back((engine::tensortypes::halfToFloat(static_cast<uint16_t>(h)) +
                          engine::tensortypes::halfToFloat(static_cast<uint16_t>(h + 1))) /
                         2);
    floats.push_back(65520.0f); // the first value that rounds to infinity
    std::vector<uint16_t> halves(floats.size());
    // The whole array is converted in one row call, and each result must equal floatToHalf applied
    // to the single value.
    engine::tensortypes::toHalf(floats.data(), halves.data(), floats.size());
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_EQ(halves[i], engine::HalfGemv::floatToHalf(floats[i])) << floats[i];
}

} // namespace
