#include "engine/Vocabulary.h"

#include <cstdint>

namespace engine {

namespace {
// The byte-pair text tokens end here; end-of-text follows them (one later in multilingual files).
constexpr int kEnglishEndOfText = 50256;
constexpr int kMultilingualEndOfText = 50257;
// The translate token of English-only files, and of multilingual files before their languages.
constexpr int kTranslateBeforeLanguages = 50357;
constexpr int kClassicLanguageCount = 99;
} // namespace

void Vocabulary::setTokens(std::vector<std::string> tokens, int nVocab)
{
    m_tokens = std::move(tokens);
    m_nVocab = nVocab;
    const bool multi = multilingual();
    m_eot = multi ? kMultilingualEndOfText : kEnglishEndOfText;
    // large-v3 has one more language, which moves every token after the language block.
    m_translate = multi ? kTranslateBeforeLanguages + (languageCount() - kClassicLanguageCount) + 1
                        : kTranslateBeforeLanguages;
}

const std::string &Vocabulary::bytes(int id) const
{
    static const std::string empty;
    if (id < 0 || id >= m_eot || id >= static_cast<int>(m_tokens.size()))
        return empty;
    return m_tokens[static_cast<size_t>(id)];
}

std::string Vocabulary::text(const std::vector<int> &tokens) const
{
    std::string raw;
    for (int id : tokens)
        raw += bytes(id);
    return repairUtf8(raw);
}

int Vocabulary::idOf(const std::string &b) const
{
    // The last id wins for duplicated strings, as prompt tokenizers of these files expect.
    for (int i = static_cast<int>(m_tokens.size()) - 1; i >= 0; --i)
        if (m_tokens[static_cast<size_t>(i)] == b)
            return i;
    return -1;
}

std::string repairUtf8(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    const auto *p = reinterpret_cast<const uint8_t *>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (ok) {
            const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            ok = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

} // namespace engine
