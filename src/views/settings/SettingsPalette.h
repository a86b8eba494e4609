#pragma once

#include "views/common/ColorPair.h"
#include "views/common/ViewColors.h"

// The colour pairs of the settings panel (dark value first, as every ColorPair).
namespace SettingsPalette {

inline const ColorPair panelBackground{QStringLiteral("1b1914"), QStringLiteral("fffaf2")};
inline const ColorPair sectionTitle{QStringLiteral("5e5650"), QStringLiteral("9b8f80")};
inline const ColorPair cardFill{QStringLiteral("1e1c18"), QStringLiteral("fbfaf7")};
inline const ColorPair cardOutline{QStringLiteral("38322a"), QStringLiteral("d9c8ae")};
inline const ColorPair neutralTileFill{QStringLiteral("2a2216"), QStringLiteral("fff1df")};
inline const ColorPair rowTitle{QStringLiteral("e4dfd8"), QStringLiteral("1f252c")};
inline const ColorPair rowSubtitle{QStringLiteral("5e5650"), QStringLiteral("9b8f80")};
// Secondary text of the updates card, the unselected category symbols and "Cancel".
inline const ColorPair secondaryText{QStringLiteral("9ba3ac"), QStringLiteral("69717a")};
// The unselected category symbol tiles and the "Cancel" button.
inline const ColorPair neutralChipFill{QStringLiteral("2e2820"), QStringLiteral("ece8df")};
inline const ColorPair quickDictationBlue = ColorPair::fixed(QStringLiteral("1a80c4"));

using ViewColors::brandOrange;
using ViewColors::brandRed;
using ViewColors::brandTeal;

} // namespace SettingsPalette
