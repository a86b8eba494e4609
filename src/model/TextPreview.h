#pragma once

#include <QtGlobal>

// How much of a long text a preview of a few lines needs: a label that shows two lines of a
// note of megabytes must be handed, and must measure, only the start of it. No glyph of the
// fonts the views draw with is narrower than two pixels, so `lines` lines of `width` pixels
// hold at most `length(lines, width) - 1` characters, line feeds included; a text cut at that
// length still overflows the last line whenever the whole one does, so its lines, and the
// ellipsis that ends the last of them, are those of the whole text.
namespace TextPreview {

inline constexpr int narrowestGlyph = 2;
// The widest line a preview is laid out at where its width is not known yet: a window as
// wide as a 4K screen.
inline constexpr int widestLine = 4096;

constexpr qsizetype length(int lines, int width = widestLine)
{
    return qsizetype(qMax(1, lines)) * (qMax(1, width) / narrowestGlyph + 1) + 1;
}

} // namespace TextPreview
