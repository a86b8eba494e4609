#pragma once

#include "model/Note.h"
#include "services/text/RichTextDocument.h"
#include "views/detail/TranscriptText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the transcript card shows of a note's texts, worked out from the note alone: a long
// note's is worked out away from the main thread. Each text comes in runs short enough for
// one document each (see CardText): a note of megabytes is shown in several.
struct TranscriptCardContent
{
    // Longer paragraphs are laid out in pieces (see TranscriptText::longLineBreaks).
    static constexpr qsizetype longestPiece = 50000;
    // The most characters one document holds. Qt lays a document with line spacing out for
    // ever once it grows past about 8.4 million pixels; at the narrowest pane a run of this
    // length is a fraction of that.
    static constexpr qsizetype longestRun = 2000000;
    // The most characters shown of each text, the transcript and the original. A widget can be
    // no taller than 16,777,215 pixels: at the narrowest pane both texts of this length stay
    // well under that. Copy, Export and the rest work on the note, never on what is shown.
    static constexpr qsizetype longestShown = 6000000;

    struct Paragraph
    {
        enum class Kind { headingOne, headingTwo, body };
        Kind kind = Kind::body;
        // Plain text for a heading, inline Markdown for a body paragraph; the pieces of each
        // run are its blocks, which copy and save joined by a blank.
        QStringList runs;
    };
    struct OriginalRun
    {
        QString text;
        QList<TranscriptText::TextRange> removed; // within this run
    };
    struct RichRun
    {
        RichTextDocument text;
        // The paragraphs that go on with the one before them, in order: the pieces of a paragraph
        // too long to lay out whole; 0 when the first goes on from the run before.
        QList<qsizetype> continued;
    };

    QStringList tasks;
    // The note's rich text, when it has some that reads as RTF, in runs of paragraphs and pieces.
    std::optional<QList<RichRun>> richRuns;
    // The plain rendering of the display text, used without rich text.
    QList<Paragraph> paragraphs;
    QList<OriginalRun> original;
    // Whether only the start of a text is shown, as the whole is too long.
    bool transcriptCut = false;
    bool originalCut = false;

    // Whether the content is no longer wanted: a long note's working-out asks between its
    // steps, and ends early once it is not, with part of the content.
    using Cancelled = std::function<bool()>;

    static TranscriptCardContent of(const Note &note, const Cancelled &cancelled = {});
    // Whether working this note's content out takes long enough to be done on a worker.
    static bool isLong(const Note &note);

    // Each of these holds no more than `longest` characters of the text, and tells in `cut`
    // whether the text had more.
    static std::optional<QList<RichRun>> richRunsOf(const Note &note, qsizetype longest, bool &cut);
    static QList<Paragraph> paragraphsOf(const QString &displayText, qsizetype longest, bool &cut,
                                         const Cancelled &cancelled = {});
    static QList<OriginalRun> originalOf(const Note &note, qsizetype longest, bool &cut);

private:
    // Of the transcripts with their noise markers stripped.
    static QList<OriginalRun> originalOf(const QString &raw, const QString &clean, qsizetype longest,
                                         bool &cut);
};
