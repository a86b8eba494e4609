#include "views/detail/TranscriptCardContent.h"

#include "model/NoiseMarkers.h"
#include "services/text/RtfReader.h"

namespace {

// Past this many characters in its transcripts a note's content is worked out on a worker: it
// takes the main thread a tenth of a second or more.
constexpr qsizetype longTranscripts = 2000000;

qsizetype length(const RichTextParagraph &paragraph)
{
    qsizetype total = 0;
    for (const RichTextRun &run : paragraph.runs)
        total += run.text.size();
    return total;
}

// A paragraph too long to lay out whole cut at blanks into paragraphs of about longestPiece.
QList<RichTextParagraph> piecesOf(const RichTextParagraph &paragraph)
{
    if (length(paragraph) <= TranscriptCardContent::longestPiece)
        return {paragraph};
    QList<RichTextParagraph> pieces{{}};
    qsizetype pieceLength = 0;
    for (const RichTextRun &run : paragraph.runs) {
        qsizetype from = 0;
        while (from < run.text.size()) {
            const qsizetype room = qMax<qsizetype>(0, TranscriptCardContent::longestPiece - pieceLength);
            qsizetype cut = run.text.indexOf(QLatin1Char(' '), from + room);
            if (cut < 0) {
                pieces.last().runs.append({run.text.mid(from), run.format});
                pieceLength += run.text.size() - from;
                break;
            }
            pieces.last().runs.append({run.text.mid(from, cut - from), run.format});
            pieces.append(RichTextParagraph());
            pieceLength = 0;
            from = cut + 1;
        }
    }
    return pieces;
}

// The start of a text, no longer than `longest`, ending before a blank or a line break when
// there is one in it.
QString startOf(const QString &text, qsizetype longest, bool &cut)
{
    cut = text.size() > longest;
    if (!cut)
        return text;
    qsizetype end = longest;
    while (end > 0 && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\n'))
        --end;
    if (end == 0) {
        end = longest; // one word of millions of letters
        if (text[end - 1].isHighSurrogate())
            --end;
    }
    return text.left(end);
}

// The start of a text that holds its first `count` words (between single blanks).
QString firstWords(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    qsizetype words = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool blank = text[i] == QLatin1Char(' ');
        if (blank && inWord && ++words == count)
            return text.left(i);
        inWord = !blank;
    }
    return text;
}

} // namespace

bool TranscriptCardContent::isLong(const Note &note)
{
    const qsizetype formatted = note.formattedTranscriptData ? note.formattedTranscriptData->size() : 0;
    return note.transcriptRaw.size() + note.transcriptClean.size() + formatted > longTranscripts;
}

TranscriptCardContent TranscriptCardContent::of(const Note &note, const Cancelled &cancelled)
{
    const auto stopped = [&cancelled] { return cancelled && cancelled(); };
    TranscriptCardContent content;
    content.richRuns = richRunsOf(note, longestShown, content.transcriptCut);
    if (stopped())
        return content;
    // Each transcript is stripped once, for every text shown of it: on a note of megabytes
    // a strip takes a good part of a second.
    const QString clean = NoiseMarkers::strip(note.transcriptClean);
    if (stopped())
        return content;
    const QString raw = NoiseMarkers::strip(note.transcriptRaw);
    if (stopped())
        return content;
    const QString &displayText = clean.isEmpty() ? raw : clean;
    if (note.category == NoteCategory::task)
        content.tasks = TranscriptText::extractTaskLines(displayText);
    if (stopped())
        return content;
    if (!content.richRuns)
        content.paragraphs = paragraphsOf(displayText, longestShown, content.transcriptCut, cancelled);
    if (stopped())
        return content;
    content.original = originalOf(raw, clean, longestShown, content.originalCut);
    return content;
}

std::optional<QList<TranscriptCardContent::RichRun>>
TranscriptCardContent::richRunsOf(const Note &note, qsizetype longest, bool &cut)
{
    cut = false;
    if (!note.formattedTranscriptData)
        return std::nullopt;
    const std::optional<RichTextDocument> rich = RtfReader::read(*note.formattedTranscriptData);
    if (!rich)
        return std::nullopt;
    QList<RichRun> runs{RichRun()};
    qsizetype runLength = 0;
    qsizetype paragraphs = 0; // in the last run
    qsizetype shown = 0;
    for (const RichTextParagraph &whole : rich->paragraphs()) {
        const QList<RichTextParagraph> pieces = piecesOf(whole);
        for (qsizetype piece = 0; piece < pieces.size(); ++piece) {
            const qsizetype added = length(pieces[piece]) + 1;
            if (shown > 0 && shown + added - 1 > longest) {
                cut = true;
                return runs;
            }
            shown += added;
            if (paragraphs > 0 && runLength + added > longestRun) {
                runs.append(RichRun());
                runLength = 0;
                paragraphs = 0;
            }
            RichRun &run = runs.last();
            if (paragraphs > 0)
                run.text.appendParagraph();
            if (piece > 0)
                run.continued.append(paragraphs);
            for (const RichTextRun &text : pieces[piece].runs)
                run.text.appendText(text.text, text.format);
            runLength += added;
            ++paragraphs;
        }
    }
    return runs;
}

QList<TranscriptCardContent::Paragraph> TranscriptCardContent::paragraphsOf(const QString &displayText,
                                                                            qsizetype longest, bool &cut,
                                                                            const Cancelled &cancelled)
{
    QList<Paragraph> paragraphs;
    for (const QString &text : TranscriptText::paragraphs(startOf(displayText, longest, cut))) {
        if (cancelled && cancelled())
            break;
        Paragraph paragraph;
        qsizetype marker = 0;
        if (text.startsWith(QLatin1String("# "))) {
            paragraph.kind = Paragraph::Kind::headingOne;
            marker = 2;
        } else if (text.startsWith(QLatin1String("## "))) {
            paragraph.kind = Paragraph::Kind::headingTwo;
            marker = 3;
        }
        QStringList pieces = TranscriptText::longLinePieces(text.mid(marker), longestPiece);
        if (paragraph.kind == Paragraph::Kind::body) {
            for (QString &piece : pieces)
                piece = TranscriptText::inlineOnlyMarkdown(piece);
            paragraph.runs = TranscriptText::joinedRuns(pieces, QStringLiteral("\n\n"), longestRun);
        } else {
            paragraph.runs = TranscriptText::joinedRuns(pieces, QStringLiteral("\n"), longestRun);
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

QList<TranscriptCardContent::OriginalRun> TranscriptCardContent::originalOf(const Note &note,
                                                                            qsizetype longest, bool &cut)
{
    return originalOf(NoiseMarkers::strip(note.transcriptRaw), NoiseMarkers::strip(note.transcriptClean),
                      longest, cut);
}

QList<TranscriptCardContent::OriginalRun>
TranscriptCardContent::originalOf(const QString &raw, const QString &clean, qsizetype longest, bool &cut)
{
    // The words of the start are marked as the whole walk would mark them: it goes in order,
    // and takes at most one clean word for each raw word, so the clean words past as many as
    // the start holds play no part.
    const QString rawStart = startOf(raw, longest, cut);
    TranscriptText::OriginalText original =
        TranscriptText::originalText(rawStart, firstWords(clean, TranscriptText::wordCount(rawStart)));
    for (const qsizetype at : TranscriptText::longLineBreaks(original.text, longestPiece))
        original.text[at] = QLatin1Char('\n'); // in place of a blank, so the struck ranges stay
    QList<OriginalRun> runs;
    qsizetype offset = 0;
    auto removed = original.removed.cbegin();
    for (const QString &text : TranscriptText::joinedRuns(original.text.split(QLatin1Char('\n')),
                                                          QStringLiteral("\n"), longestRun)) {
        OriginalRun run{text, {}};
        const qsizetype end = offset + text.size();
        for (; removed != original.removed.cend() && removed->start < end; ++removed)
            run.removed.append({removed->start - offset, removed->end - offset});
        runs.append(run);
        offset = end + 1; // the line break between runs
    }
    return runs;
}
