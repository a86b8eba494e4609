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
// The start of the display text, worked out from the start of the transcripts only, so a
// preview of a note of any length costs as much as one of a short note: at least minLength
// characters of it (all of it when it is shorter), unless their first characters hold too
// few of them (a text made mostly of noise markers), when it is as many as those give, down
// to none. `whole`, when given, says whether the head is all of the display text.
QString displayTextHead(const QString &transcriptClean, const QString &transcriptRaw, qsizetype minLength,
                        bool *whole = nullptr);
// What a preview of at most `length` characters shows of the display text: its head, cut to
// that length; where the head is shorter but the display text goes on, the head followed by
// an ellipsis.
QString displayTextPreview(const QString &transcriptClean, const QString &transcriptRaw, qsizetype length);
// The same choice of transcript as displayText, with the markers removed but the lines kept:
// each line keeps its indentation, further runs of blanks and tabs become one blank, lines are
// trimmed at their end, and empty lines at the start and the end are dropped. What an editor opens, so a list
// or an e-mail keeps its shape.
QString displayTextKeepingLines(const QString &transcriptClean, const QString &transcriptRaw);

} // namespace NoiseMarkers
