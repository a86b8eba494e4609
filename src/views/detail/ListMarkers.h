#pragma once

#include <QString>

#include <optional>

// The list markers the note editor understands: what Return continues, what ends a list and
// what Backspace removes, and how the list commands rewrite a line. Lines are given without
// their line break.
namespace ListMarkers {

inline const QString bulletPrefix = QStringLiteral("\u2022 ");
inline const QString firstNumberPrefix = QStringLiteral("1. ");

// Blanks, tabs and other horizontal white space removed at both ends; line breaks stay.
QString trimHorizontal(const QString &text);
// The run of blanks and tabs the line starts with.
QString indentation(const QString &line);

// The prefix a new item after this bullet line starts with (indentation and "• ", "- " or
// "* "), or nothing when the line is no bullet item.
std::optional<QString> bulletContinuation(const QString &line);
// The prefix of the next numbered item (indentation, number + 1, the same delimiter and a
// blank), or nothing when the line is not numbered or its number has no successor.
std::optional<QString> numberedContinuation(const QString &line);
// A numbered item holding only its number and delimiter (and white space).
bool isEmptyNumberedItem(const QString &trimmedLine);
// What Backspace removes as a whole: a lone "•" or a bare number with "." or ")".
bool isBareMarker(const QString &trimmedLine);

// The line rewritten as item `position` (from 0) of a list: its old bullet or number removed,
// then the indentation and the new marker. Blank lines stay as they are.
QString listLine(qsizetype position, const QString &line, bool numbered);

} // namespace ListMarkers
