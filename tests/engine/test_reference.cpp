// The engine against the reference decoder's outputs for the small random-weight model
// (real vocabulary and filters), within the tolerances of a float32 engine.
#include "EngineTestSupport.h"
#include "JsonLite.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enginetest;

namespace {

// Parses index.json on the first call only, through a function-local static, and hands out the
// same parsed value afterwards. Every fixture reads its clip metadata (file names, sample counts,
// expected ids) through this one reference.
const jsonlite::Value &index()
{
    static const jsonlite::Value v = jsonlite::parse(readFile(refPath("index.json")));
    return v;
}

// Parses trace.json once, like index(). Its top level is keyed "<clip>.<mode>", where mode is
// "full_timestamps" or "full_no_timestamps". Each entry holds the reference's per-window greedy
// steps.
const jsonlite::Value &trace()
{
    static const jsonlite::Value v = jsonlite::parse(readFile(refPath("trace.json")));
    return v;
}

// Turns each byte into two lowercase hex digits, high nibble first, so byte 0xA3 becomes "a3".
// Segment text is compared this way against the reference's text_hex, which compares the exact
// bytes even when they are not valid UTF-8.
std::string hex(const std::string &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The parameter is a clip key ("short", "long" or "tone"). ref() looks that key up under
// index()["clips"], and pcm() loads the WAV named by the entry's "wav" field from the engine test
// data.
class ClipReference : public ::testing::TestWithParam<std::string>
{
protected:
    std::string clip() const { return GetParam(); }
    const jsonlite::Value &ref() const { return index()["clips"][clip()]; }
    std::vector<float> pcm() const
    {
        return engine::WhisperEngine::readAudio(enginetest::data("engine/" + ref()["wav"].string));
    }
};

// Checks the front end in three layers: the decoded sample count, the total and audio-only frame
// counts, and then the values of the first 80-band, 3000-frame window.
TEST_P(ClipReference, LogMelMatchesWithinTolerance)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    const std::vector<float> samples = pcm();
    ASSERT_EQ(samples.size(), static_cast<size_t>(ref()["n_samples"].asInt()));
    const engine::LogMelEnergies mel = e.logMel(samples);
    EXPECT_EQ(mel.frameCount, ref()["mel_n_len_total"].asInt());
    EXPECT_EQ(mel.audioFrameCount, ref()["n_len_org"].asInt());

    // The engine's mel data is band-major with frameCount columns per band, while the reference
    // dump is exactly 80×3000. This loop copies the first 3000 frames of each band into a packed
    // buffer. For example, band 2, frame 5 is read from 2*frameCount+5 and written to 6005.
    std::vector<float> window(80 * 3000);
    for (int m = 0; m < 80; ++m)
        for (int t = 0; t < 3000; ++t)
            window[static_cast<size_t>(m) * 3000 + t] = mel.data[static_cast<size_t>(m) * mel.frameCount + t];
    const Comparison c = compare(window, readFloats(refPath(ref()["mel_file"].string)));
    EXPECT_LE(c.maxAbs, 2e-4);
    EXPECT_LE(c.meanAbs, 1e-5);
}

// The encoder runs on the clip's mel before decodeLogits, as it does in every test here that reads
// logits. The reference's prompt token list is then decoded, and the whole logit vector is
// compared by cosine, mean and max error, and top-1 token.
TEST_P(ClipReference, LogitsAfterStartSequenceMatch)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    e.encode(e.logMel(pcm()), 0);
    const Comparison c = compare(e.decodeLogits(ref()["logits_prompt"].ints()),
                                 readFloats(refPath(ref()["logits_file"].string)));
    EXPECT_GE(c.cosine, 0.999999);
    EXPECT_LE(c.meanAbs, 0.003);
    EXPECT_LE(c.maxAbs, 0.06);
    EXPECT_EQ(c.argmaxA, c.argmaxB);
}

// Checks three agreements with the reference: the probability vector, the index of its largest
// entry, and the language code that languageCode gives for detectLanguage's id.
TEST_P(ClipReference, LanguageProbabilitiesMatch)
{
    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    e.encode(e.logMel(pcm()), 0);
    const Comparison c =
        compare(e.languageProbabilities(), readFloats(refPath(ref()["lang_probs_file"].string)));
    EXPECT_LE(c.maxAbs, 5e-3);
    EXPECT_EQ(static_cast<int>(c.argmaxA), ref()["detected_lang_id"].asInt());
    EXPECT_EQ(e.detectLanguage(), ref()["detected_lang_id"].asInt());
    EXPECT_EQ(engine::languageCode(e.detectLanguage()), ref()["detected_lang"].string);
}

// The name generator returns the clip key itself, so the test names end in "/short", "/long" and
// "/tone".
INSTANTIATE_TEST_SUITE_P(Clips, ClipReference, ::testing::Values("short", "long", "tone"),
                         [](const auto &info) { return info.param; });

// One greedy run: the clip key, and whether timestamp tokens are decoded. The flag picks both the
// trace key suffix and the index entry's mode.
struct GreedyRow
{
    std::string clip;
    bool timestamps;
};

// Lets gtest print the parameter readably in failure messages and test listings.
void PrintTo(const GreedyRow &r, std::ostream *os)
{
    *os << r.clip << (r.timestamps ? " with timestamps" : " without timestamps");
}

class GreedyReference : public ::testing::TestWithParam<GreedyRow>
{
};

// Tokens must be identical; the only excuse is a near-tie (margin < 0.05) in the reference, after
// which the rest of the run is no longer comparable.
TEST_P(GreedyReference, TokensSegmentsAndTextMatch)
{
    const GreedyRow row = GetParam();
    // The same mode string serves as the suffix of the trace key and as the key inside the clip's
    // index entry.
    const std::string mode = row.timestamps ? "full_timestamps" : "full_no_timestamps";
    const jsonlite::Value &windows = trace()[row.clip + "." + mode]["windows"];
    const jsonlite::Value &expectedSegments = index()["clips"][row.clip][mode]["segments"];

    engine::WhisperEngine &e = cachedEngine("ref-model.bin");
    const auto results = e.transcribe(enginetest::data("engine/" + index()["clips"][row.clip]["wav"].string),
                                      engine::greedyReferenceOptions(row.timestamps));
    // The window counts must match before the loops below index windows and results in parallel.
    ASSERT_EQ(results.size(), windows.size());

    bool tieAccepted = false;
    // The loop stops at the first accepted near-tie. From there the engine's seek and prompt may
    // follow another path, so later windows are not compared.
    for (size_t w = 0; w < windows.size() && !tieAccepted; ++w) {
        SCOPED_TRACE("window " + std::to_string(w));
        const jsonlite::Value &steps = windows[w]["steps_token_runnerup_margin"];
        const size_t resultLen = static_cast<size_t>(windows[w]["result_len"].asInt());
        // The reference stores seek in centiseconds. A trace seek of 3000 must equal a result seek
        // of exactly 30.0 s.
        EXPECT_DOUBLE_EQ(results[w].seek, windows[w]["seek"].number / 100.0);
        const std::vector<int> &tokens = results[w].tokens;
        // Only steps up to the shorter of the two lengths are walked, so a longer engine output
        // never reads past the trace. A length mismatch is caught afterwards, when there was no
        // tie.
        for (size_t s = 0; s < std::min(tokens.size(), resultLen); ++s) {
            // Each trace step is an array laid out as the field name says. Here [0] is the
            // reference token and [2] its margin.
            if (tokens[s] != steps[s][0].asInt()) {
                // A differing token is accepted only when the reference's margin is below 0.05. A
                // margin of 0.03 ends the comparison without failing, while 0.2 fails the test
                // with the step and both tokens.
                ASSERT_LT(steps[s][2].number, 0.05) << "step " << s << ": got " << tokens[s] << ", expected "
                                                    << steps[s][0].asInt() << " with a clear margin";
                tieAccepted = true;
                break;
            }
        }
        if (!tieAccepted) {
            // With no tie in this window, the engine must stop exactly where the reference did.
            ASSERT_EQ(tokens.size(), resultLen);
        }
    }
    // After a near-tie, segments and text no longer follow the reference, so the test ends here
    // without failing.
    if (tieAccepted)
        return;

    // Segments from all windows are joined in window order, to line up with the reference's flat
    // segment list for the clip.
    std::vector<engine::Segment> segments;
    for (const auto &r : results)
        segments.insert(segments.end(), r.segments.begin(), r.segments.end());
    ASSERT_EQ(segments.size(), expectedSegments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(hex(segments[i].text), expectedSegments[i]["text_hex"].string);
        std::vector<int> ids;
        // Reference tokens are objects, and only their "id" field is compared.
        for (const auto &t : expectedSegments[i]["tokens"].array)
            ids.push_back(t["id"].asInt());
        EXPECT_EQ(segments[i].tokens, ids);
        if (row.timestamps) {
            // t0_cs and t1_cs are centiseconds, so a t1_cs of 250 must give an end of 2.5 s. The
            // 1e-9 tolerance only absorbs the division.
            EXPECT_NEAR(segments[i].start, expectedSegments[i]["t0_cs"].number / 100.0, 1e-9);
            EXPECT_NEAR(segments[i].end, expectedSegments[i]["t1_cs"].number / 100.0, 1e-9);
        } else {
            // Without timestamps a segment spans its window (the reference's start time is meaningless
            // there).
            EXPECT_NEAR(segments[i].start, results[i].seek, 1e-9);
        }
    }
}

// Every clip is decoded both with and without timestamps, six runs in all.
INSTANTIATE_TEST_SUITE_P(Clips, GreedyReference,
                         ::testing::Values(GreedyRow{"short", true}, GreedyRow{"short", false},
                                           GreedyRow{"long", true}, GreedyRow{"long", false},
                                           GreedyRow{"tone", true}, GreedyRow{"tone", false}),
                         [](const auto &info) {
                             // Builds names such as "short_timestamps" and "long_no_timestamps".
                             return info.param.clip +
                                 (info.param.timestamps ? "_timestamps" : "_no_timestamps");
                         });

// type picks both the model file "ref-model-<type>.bin" and the entry under
// index()["quantized_models"]. clip picks the clip entry within that type.
struct QuantRow
{
    std::string type;
    std::string clip;
};

void PrintTo(const QuantRow &r, std::ostream *os)
{
    *os << r.type << " " << r.clip;
}

class QuantizedReference : public ::testing::TestWithParam<QuantRow>
{
};

// The reference quantizes activations too, so only the logits' direction and top-1 must agree.
TEST_P(QuantizedReference, LogitsAndLanguageAgree)
{
    const QuantRow row = GetParam();
    const jsonlite::Value &ref = index()["quantized_models"][row.type][row.clip];
    engine::WhisperEngine &e = cachedEngine("ref-model-" + row.type + ".bin");
    // The audio path is built from the clip key directly, as "clip-<clip>.wav", rather than from
    // the index's "wav" field.
    e.encode(e.logMel(engine::WhisperEngine::readAudio(enginetest::data("engine/clip-" + row.clip + ".wav"))),
             0);

    const Comparison logits =
        compare(e.decodeLogits(ref["logits_prompt"].ints()), readFloats(refPath(ref["logits_file"].string)));
    // The cosine bound is looser than the float model's 0.999999, and only the logits' top-1 token
    // must match.
    EXPECT_GE(logits.cosine, 0.9995);
    EXPECT_EQ(logits.argmaxA, logits.argmaxB);

    const Comparison lang =
        compare(e.languageProbabilities(), readFloats(refPath(ref["lang_probs_file"].string)));
    // The language probabilities may differ by up to 2e-2, four times the float model's bound. The
    // detected id must still be identical.
    EXPECT_LE(lang.maxAbs, 2e-2);
    EXPECT_EQ(e.detectLanguage(), ref["detected_lang_id"].asInt());
}

// Compares nothing with the reference. Every segment from a full greedy run with timestamps must
// have start ≤ end and non-empty text.
TEST_P(QuantizedReference, GreedyTranscriptionRuns)
{
    const QuantRow row = GetParam();
    engine::WhisperEngine &e = cachedEngine("ref-model-" + row.type + ".bin");
    const auto results = e.transcribe(enginetest::data("engine/clip-" + row.clip + ".wav"),
                                      engine::greedyReferenceOptions(true));
    for (const auto &r : results)
        for (const auto &s : r.segments) {
            EXPECT_LE(s.start, s.end);
            EXPECT_FALSE(s.text.empty());
        }
}

// Three quantization types, each run on the short and long clips.
INSTANTIATE_TEST_SUITE_P(Types, QuantizedReference,
                         ::testing::Values(QuantRow{"q8_0", "short"}, QuantRow{"q8_0", "long"},
                                           QuantRow{"q5_0", "short"}, QuantRow{"q5_0", "long"},
                                           QuantRow{"q5_1", "short"}, QuantRow{"q5_1", "long"}),
                         [](const auto &info) { return info.param.type + "_" + info.param.clip; });

struct LongDecodeRow
{
    std::string name;      // prefix of the reference files
    std::string modelArgs; // generator options of the model (not stored: written at test time)
    bool demandEqualText;  // no near-tie anywhere: every window's text must be the reference's
};

void PrintTo(const LongDecodeRow &r, std::ostream *os)
{
    *os << r.name;
}

class LongGreedyReference : public ::testing::TestWithParam<LongDecodeRow>
{
};

// Windows that reach the sample length without an end-of-text, on wider random models with flat
// probabilities. A failed window still gives its text but leaves nothing in the next window's
// prompt, so every window is compared on its own. Within a window, the first differing token is
// accepted (and the window's rest no longer compared) only when the reference's token was our
// runner-up by less than the near-tie margin.
TEST_P(LongGreedyReference, WindowsMatchUpToNearTies)
{
    // The margin is compared with our own logit lead over our runner-up. The trace tests use the
    // reference's stored margin instead.
    constexpr double kNearTieMargin = 0.05;
    const LongDecodeRow row = GetParam();
    TempDir dir;
    // The model is generated into a temporary directory from the row's generator options, so its
    // weights depend only on those options and their seed.
    ASSERT_TRUE(makeRandomModel(dir.path("model.bin"), row.modelArgs));
    auto e = engine::WhisperEngine::fromPath(dir.path("model.bin"), 4);

    std::vector<std::vector<engine::DecodingStep>> steps;
    engine::DecodingOptions options = engine::greedyReferenceOptions(false);
    // Steps are grouped by window index. The outer vector grows on demand, so when the first step
    // of window 2 arrives while it holds two windows, it grows to three.
    options.onStep = [&steps](const engine::DecodingStep &step) {
        steps.resize(std::max(steps.size(), static_cast<size_t>(step.window) + 1));
        steps[static_cast<size_t>(step.window)].push_back(step);
    };
    const auto results = e->transcribe(enginetest::data("engine/clip-long.wav"), options);

    // The .tokens.json file holds one segment per window. The .txt file holds one text line per
    // window, in the same order.
    const jsonlite::Value ref = jsonlite::parse(readFile(refPath(row.name + ".tokens.json")));
    const std::string refText = readFile(refPath(row.name + ".txt"));
    ASSERT_EQ(results.size(), ref["segments"].size());
    // The highest window index that reported a step must be the last result, so every window
    // produced steps.
    ASSERT_EQ(steps.size(), results.size());
    size_t lineStart = 0;
    for (size_t w = 0; w < results.size(); ++w) {
        SCOPED_TRACE("window " + std::to_string(w));
        // refLine is window w's line of the reference text. lineStart then moves just past that
        // line's newline.
        const size_t lineEnd = refText.find('\n', lineStart);
        const std::string refLine = refText.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const std::vector<int> expected = [&] {
            std::vector<int> ids;
            for (const auto &t : ref["segments"][w]["tokens"].array)
                ids.push_back(t["id"].asInt());
            return ids;
        }();
        // The reference's window reached the sample length: ours must have too, and its tokens all count.
        ASSERT_EQ(results[w].tokens.size(), expected.size());
        // Each token produced one onStep call, so step s lines up with expected[s].
        ASSERT_EQ(steps[w].size(), expected.size());
        bool nearTie = false;
        for (size_t s = 0; s < expected.size() && !nearTie; ++s) {
            if (steps[w][s].token == expected[s])
                continue;
            // On the first difference, three things must hold: the reference's token is our
            // runner-up, our logit leads by less than kNearTieMargin, and the row tolerates ties.
            // A logit of 3.20 against a runner-up at 3.17 (a lead of 0.03) is accepted.
            ASSERT_EQ(steps[w][s].runnerUp, expected[s])
                << "step " << s << ": the reference's token is not our runner-up";
            ASSERT_LT(steps[w][s].logit - steps[w][s].runnerUpLogit, kNearTieMargin) << "step " << s;
            ASSERT_FALSE(row.demandEqualText) << "step " << s;
            nearTie = true;
        }
        // Only a window without a near-tie must match the reference fully, in tokens and in text.
        if (!nearTie) {
            EXPECT_EQ(results[w].tokens, expected);
            const std::string &text = results[w].segments.at(0).text;
            // Leading spaces are dropped from the engine's text before the comparison, so " hello"
            // matches the line "hello".
            EXPECT_EQ(text.substr(text.find_first_not_of(' ')), refLine);
        }
    }
}

// A wider model (state 96, 3 heads, 3 layers) used with demandEqualText false, so near-ties are
// tolerated for it.
const char *const kWideModel =
    "--n-audio-state 96 --n-audio-head 3 --n-audio-layer 3 --n-text-state 96 --n-text-head 3 "
    "--n-text-layer 3 --n-mels 80 --n-vocab 51865 --wtype f16 --seed 12";
// A model of state 64 with 2 heads and 4 layers, used with demandEqualText true, so every window
// must match exactly.
const char *const kRefShapedModel =
    "--n-audio-state 64 --n-audio-head 2 --n-audio-layer 4 --n-text-state 64 "
    "--n-text-head 2 --n-text-layer 4 --n-mels 80 --n-vocab 51865 --wtype f16 --seed 25";

// gtest parameter names allow only letters, digits and underscores, so "seed25-long" becomes
// "seed25_long".
INSTANTIATE_TEST_SUITE_P(Models, LongGreedyReference,
                         ::testing::Values(LongDecodeRow{"seed25-long", kRefShapedModel, true},
                                           LongDecodeRow{"seed12-long", kWideModel, false}),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Work is split differently with other thread counts; the results must not depend on it.
TEST(ThreadCount, LogitsDoNotDependOnThreads)
{
    // Two independent engines load the same file, one with one thread and one with eight. Each is
    // encoded on the same audio before decoding.
    auto one = engine::WhisperEngine::fromPath(enginetest::data("engine/ref-model.bin"), 1);
    auto eight = engine::WhisperEngine::fromPath(enginetest::data("engine/ref-model.bin"), 8);
    const auto pcm = engine::WhisperEngine::readAudio(enginetest::data("engine/clip-short.wav"));
    one->encode(one->logMel(pcm), 0);
    eight->encode(eight->logMel(pcm), 0);
    // Both engines decode the same four-token prompt, so only the thread count differs between the
    // two logit vectors.
    const std::vector<int> prompt{50258, 50259, 50359, 50363};
    const Comparison c = compare(one->decodeLogits(prompt), eight->decodeLogits(prompt));
    // A 1e-3 bound rather than bit equality allows for float sums that are grouped differently
    // across threads. The top token must still agree.
    EXPECT_LE(c.maxAbs, 1e-3);
    EXPECT_EQ(c.argmaxA, c.argmaxB);
}

} // namespace
