#pragma once

#include <string>
#include <vector>

namespace engine {

// Language code of a language id (0 = "en" ...), empty when out of range; and the reverse (-1 when unknown).
std::string languageCode(int languageId);
int languageId(const std::string &codeOrName);

// Probabilities of the language ids (kLanguageSlots of them) from the logits of start-of-transcript alone.
std::vector<float> languageProbabilitiesFromLogits(const std::vector<float> &logits, int sot);

} // namespace engine
