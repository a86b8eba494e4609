#pragma once

#include <QString>

// The speech engine's noise markers (blank-audio and silence tags). The records need the
// stripped text for a note's display text; the clean-up services use the same rules.
namespace NoiseMarkers {

// The text without noise markers, every run of white space made one space, trimmed.
QString strip(const QString &text);
// Every run of white space (line breaks included) made one space, trimmed.
QString collapseWhitespace(const QString &text);
// The display text of a note: the stripped clean transcript, or the stripped raw one
// when that is empty.
QString displayText(const QString &transcriptClean, const QString &transcriptRaw);
// The start of the display text, at least minLength characters of it (all of it when it is
// shorter), worked out from the start of the transcripts only: a preview of a note of any
// length costs as much as one of a short note.
QString displayTextHead(const QString &transcriptClean, const QString &transcriptRaw, qsizetype minLength);
// The same choice of transcript as displayText, with the markers removed but the lines kept:
// each line keeps its indentation, further runs of blanks and tabs become one blank, lines are
// trimmed at their end, and empty lines at the start and the end are dropped. What an editor opens, so a list
// or an e-mail keeps its shape.
QString displayTextKeepingLines(const QString &transcriptClean, const QString &transcriptRaw);

} // namespace NoiseMarkers
