#pragma once

#include <QColor>
#include <QStringView>

// The colours every view shares. A colour is written as six hex digits ("ff8c00"); one that
// differs between light and dark is a pair, picked with isDarkAppearance() when the view
// paints (or through appearanceColor()).

// Trims non-alphanumeric characters from both ends, reads a hexadecimal number from the
// start (an optional 0x prefix allowed, up to the first other character) and takes its low
// 24 bits as red, green and blue. Never fails: text without a leading hex digit is black.
QColor colorFromHex(QStringView hex);

// "appAppearance" exactly "dark" or "light" decides; anything else follows the desktop's
// colour scheme (the desktop portal's setting, else the palette's lightness).
bool isDarkAppearance();

// colorFromHex of darkHex when isDarkAppearance(), else of lightHex.
QColor appearanceColor(QStringView darkHex, QStringView lightHex);

// The brand colours, each parsed once.
namespace BrandColor {
const QColor &orange(); // ff8c00
const QColor &yellow(); // ffc940
const QColor &red();    // e15f32
const QColor &teal();   // 2f7f74
const QColor &blue();   // 4f6fb5
} // namespace BrandColor
