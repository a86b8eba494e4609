#pragma once

#include "views/common/ColorPair.h"

// The colour pairs of the detail pane that the shared kit does not hold, dark value first.
namespace DetailColors {

inline const ColorPair controlText{QStringLiteral("9d9590"), QStringLiteral("6d655a")};
inline const ColorPair audioAreaBackground{QStringLiteral("1e1a12"), QStringLiteral("fff5e7")};
inline const ColorPair tipFill{QStringLiteral("252018"), QStringLiteral("f5f0ea")};
inline const ColorPair originalText{QStringLiteral("8a8078"), QStringLiteral("7b6f61")};

} // namespace DetailColors
