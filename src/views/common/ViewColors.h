/*
 * Shared colour pairs, each built from two hex strings without a leading #, dark first and light
 * second; the brand colours come from ColorPair::fixed with a single value. Views read these named
 * constants instead of writing colours themselves.
 */
#pragma once

#include "views/common/ColorPair.h"

// The colour pairs the window's views share, dark value first.
namespace ViewColors {

// Text
inline const ColorPair primaryText{QStringLiteral("e4dfd8"), QStringLiteral("1f252c")};
inline const ColorPair secondaryText{QStringLiteral("9ba3ac"), QStringLiteral("69717a")};
inline const ColorPair mutedText{QStringLiteral("5e5650"), QStringLiteral("9b8f80")};
inline const ColorPair selectedText{QStringLiteral("ffc070"), QStringLiteral("7a3c13")};

// Surfaces
inline const ColorPair windowBackground{QStringLiteral("1a1814"), QStringLiteral("f4f2ee")};
// Being C++17 inline variables, each constant is one object across every file that includes this
// header, not a copy per file.
inline const ColorPair columnBackground{QStringLiteral("1e1c18"), QStringLiteral("fbfaf7")};
inline const ColorPair sidebarBackground{QStringLiteral("201e19"), QStringLiteral("efe5d4")};
inline const ColorPair sheetBackground{QStringLiteral("1b1914"), QStringLiteral("fffaf2")};
inline const ColorPair selectedFill{QStringLiteral("2a2216"), QStringLiteral("fff1df")};
inline const ColorPair chipFill{QStringLiteral("2e2820"), QStringLiteral("ece8df")};

// Lines
inline const ColorPair divider{QStringLiteral("38322a"), QStringLiteral("d9c8ae")};

// Brand colours, the same in both appearances.
inline const ColorPair brandOrange = ColorPair::fixed(QStringLiteral("ff8c00"));
inline const ColorPair brandYellow = ColorPair::fixed(QStringLiteral("ffc940"));
inline const ColorPair brandRed = ColorPair::fixed(QStringLiteral("e15f32"));
inline const ColorPair brandTeal = ColorPair::fixed(QStringLiteral("2f7f74"));
inline const ColorPair brandBlue = ColorPair::fixed(QStringLiteral("4f6fb5"));
inline const ColorPair white = ColorPair::fixed(QStringLiteral("ffffff"));

} // namespace ViewColors
