/*
 * Maps between language ids and their codes or English names, and turns decoder logits into a
 * probability per language. The id is the row in kLanguages. The logit of language id l is read at
 * index sot + 1 + l, so the language tokens are taken to follow the start-of-transcript token in
 * table order.
 */
#include "engine/Languages.h"

#include "engine/WhisperConstants.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

// Row i holds the code and the lowercase English name of language id i; the name match in
// languageId relies on the names being lowercase.
const char *const kLanguages[whisper::kLanguageSlots][2] = {
    {"en", "english"},        {"zh", "chinese"},     {"de", "german"},        {"es", "spanish"},
    {"ru", "russian"},        {"ko", "korean"},      {"fr", "french"},        {"ja", "japanese"},
    {"pt", "portuguese"},     {"tr", "turkish"},     {"pl", "polish"},        {"ca", "catalan"},
    {"nl", "dutch"},          {"ar", "arabic"},      {"sv", "swedish"},       {"it", "italian"},
    {"id", "indonesian"},     {"hi", "hindi"},       {"fi", "finnish"},       {"vi", "vietnamese"},
    {"he", "hebrew"},         {"uk", "ukrainian"},   {"el", "greek"},         {"ms", "malay"},
    {"cs", "czech"},          {"ro", "romanian"},    {"da", "danish"},        {"hu", "hungarian"},
    {"ta", "tamil"},          {"no", "norwegian"},   {"th", "thai"},          {"ur", "urdu"},
    {"hr", "croatian"},       {"bg", "bulgarian"},   {"lt", "lithuanian"},    {"la", "latin"},
    {"mi", "maori"},          {"ml", "malayalam"},   {"cy", "welsh"},         {"sk", "slovak"},
    {"te", "telugu"},         {"fa", "persian"},     {"lv", "latvian"},       {"bn", "bengali"},
    {"sr", "serbian"},        {"az", "azerbaijani"}, {"sl", "slovenian"},     {"kn", "kannada"},
    {"et", "estonian"},       {"mk", "macedonian"},  {"br", "breton"},        {"eu", "basque"},
    {"is", "icelandic"},      {"hy", "armenian"},    {"ne", "nepali"},        {"mn", "mongolian"},
    {"bs", "bosnian"},        {"kk", "kazakh"},      {"sq", "albanian"},      {"sw", "swahili"},
    {"gl", "galician"},       {"mr", "marathi"},     {"pa", "punjabi"},       {"si", "sinhala"},
    {"km", "khmer"},          {"sn", "shona"},       {"yo", "yoruba"},        {"so", "somali"},
    {"af", "afrikaans"},      {"oc", "occitan"},     {"ka", "georgian"},      {"be", "belarusian"},
    {"tg", "tajik"},          {"sd", "sindhi"},      {"gu", "gujarati"},      {"am", "amharic"},
    {"yi", "yiddish"},        {"lo", "lao"},         {"uz", "uzbek"},         {"fo", "faroese"},
    {"ht", "haitian creole"}, {"ps", "pashto"},      {"tk", "turkmen"},       {"nn", "nynorsk"},
    {"mt", "maltese"},        {"sa", "sanskrit"},    {"lb", "luxembourgish"}, {"my", "myanmar"},
    {"bo", "tibetan"},        {"tl", "tagalog"},     {"mg", "malagasy"},      {"as", "assamese"},
    {"tt", "tatar"},          {"haw", "hawaiian"},   {"ln", "lingala"},       {"ha", "hausa"},
    {"ba", "bashkir"},        {"jw", "javanese"},    {"su", "sundanese"},     {"yue", "cantonese"},
};

} // namespace

std::string languageCode(int id)
{
    // Negative or too large ids give an empty string instead of indexing the table.
    return (id >= 0 && id < whisper::kLanguageSlots) ? kLanguages[id][0] : std::string();
}

int languageId(const std::string &codeOrName)
{
    // A lowercased copy lets "English", "EN" and "en" all match. tolower gets an unsigned char so
    // bytes above 127 stay defined.
    std::string lower = codeOrName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Linear scan against both code and name. The first matching row wins, and no match gives -1;
    // empty input never matches.
    for (int i = 0; i < whisper::kLanguageSlots; ++i)
        if (lower == kLanguages[i][0] || lower == kLanguages[i][1])
            return i;
    return -1;
}

std::vector<float> languageProbabilitiesFromLogits(const std::vector<float> &logits, int sot)
{
    // logits must hold at least sot + 1 + kLanguageSlots entries; the index is not bounds-checked.
    auto logitOf = [&](int language) { return logits[static_cast<size_t>(sot + 1 + language)]; };
    // Subtracting the largest logit before exp keeps each term at most 1, so large logits cannot
    // overflow, and the softmax is unchanged.
    float largest = -INFINITY;
    for (int l = 0; l < whisper::kLanguageSlots; ++l)
        largest = std::max(largest, logitOf(l));
    // Summed in double. For example, logits 2, 1, 0 give terms 1, e^-1, e^-2 with a sum of about
    // 1.503, so the probabilities are about 0.665, 0.245 and 0.090.
    double sum = 0;
    for (int l = 0; l < whisper::kLanguageSlots; ++l)
        sum += std::exp(static_cast<double>(logitOf(l) - largest));
    // Only the language slots are normalized, so the logits of other tokens do not lower these
    // probabilities.
    std::vector<float> probabilities(whisper::kLanguageSlots);
    for (int l = 0; l < whisper::kLanguageSlots; ++l)
        probabilities[static_cast<size_t>(l)] =
            static_cast<float>(std::exp(static_cast<double>(logitOf(l) - largest)) / sum);
    return probabilities;
}

} // namespace engine
