#pragma once

#include <string>
#include <vector>

namespace engine {

// Token byte strings and the special token ids, which depend on the vocabulary size.
class Vocabulary
{
public:
    // A multilingual vocabulary size from which the language block is derived: the text tokens,
    // the specials and the timestamps leave this many ids beside the languages.
    static constexpr int kTokensBesideLanguages = 51765;
    static constexpr int kMultilingualSize = 51865; // the smallest multilingual vocabulary

    void setTokens(std::vector<std::string> tokens, int nVocab);

    int size() const { return m_nVocab; }
    bool multilingual() const { return m_nVocab >= kMultilingualSize; }
    int languageCount() const { return m_nVocab - kTokensBesideLanguages - (multilingual() ? 1 : 0); }

    int eot() const { return m_eot; }
    int sot() const { return m_eot + 1; }
    int translate() const { return m_translate; }
    int transcribe() const { return m_translate + 1; }
    int solm() const { return m_translate + 2; }
    int prev() const { return m_translate + 3; }
    int noSpeech() const { return m_translate + 4; }
    int noTimestamps() const { return m_translate + 5; }
    int timestampBegin() const { return m_translate + 6; }
    int languageToken(int languageId) const { return sot() + 1 + languageId; }

    // Raw bytes of a text token; empty for special and timestamp tokens.
    const std::string &bytes(int id) const;
    // Text of the tokens below end-of-text, invalid UTF-8 replaced by U+FFFD.
    std::string text(const std::vector<int> &tokens) const;
    int idOf(const std::string &bytes) const; // -1 when absent

private:
    std::vector<std::string> m_tokens;
    int m_nVocab = 0;
    int m_eot = 50257;
    int m_translate = 50358;
};

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string repairUtf8(const std::string &bytes);

} // namespace engine
