/*
 * Holds formatted text as a list of paragraphs, each a list of runs with one RichTextFormat, and
 * converts it to and from plain text and QTextDocument. A document starts as one empty paragraph.
 * Builders call appendText and appendParagraph in reading order: appendText adds to the last
 * paragraph, merging with its last run when the format matches, and appendParagraph starts a new
 * one. Sizes go into QTextCharFormat as pixel sizes when whole and as point sizes otherwise, and
 * sizeOf reads them back in the same way.
 */
#include "services/text/RichTextDocument.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Order of precedence: the format's pixel size, its point size, the fallback font's pixel size,
// its point size, then bodySize (17).
double sizeOf(const QTextCharFormat &format, const QFont &fallback)
{
    // Sizes are device-independent pixels in this application; point sizes are accepted too.
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::FontPointSize))
        return format.doubleProperty(QTextFormat::FontPointSize);
    if (fallback.pixelSize() > 0)
        return fallback.pixelSize();
    return fallback.pointSizeF() > 0 ? fallback.pointSizeF() : RichTextFormat::bodySize;
}

RichTextFormat richFormat(const QTextCharFormat &format, const QFont &fallback)
{
    RichTextFormat rich;
    rich.pointSize = sizeOf(format, fallback);
    // Bold means weight of at least DemiBold, so Medium text reads as not bold; when no weight or
    // italic is set on the fragment, the document's default font decides.
    rich.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                            : fallback.weight() >= QFont::DemiBold;
    rich.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : fallback.italic();
    rich.underline = format.fontUnderline();
    rich.strikeOut = format.fontStrikeOut();
    const QBrush foreground = format.foreground();
    // A colour is kept only when the fragment sets a foreground brush; otherwise it stays absent
    // and the platform colour applies.
    if (foreground.style() != Qt::NoBrush)
        rich.color = foreground.color().rgb();
    return rich;
}

} // namespace

RichTextDocument::RichTextDocument()
    : m_paragraphs(1)
{
}

RichTextDocument RichTextDocument::fromPlainText(const QString &text, const RichTextFormat &format)
{
    RichTextDocument document;
    // Example: "a\n\nb" gives three paragraphs, the middle one with no runs; empty text leaves the
    // single empty paragraph.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            document.appendParagraph();
        document.appendText(lines[i], format);
    }
    return document;
}

RichTextDocument RichTextDocument::fromQTextDocument(const QTextDocument &document)
{
    RichTextDocument rich;
    const QFont fallback = document.defaultFont();
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!first)
            rich.appendParagraph();
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                rich.appendText(fragment.text(), richFormat(fragment.charFormat(), fallback));
        }
    }
    return rich;
}

QTextCharFormat RichTextDocument::charFormat(const RichTextFormat &format)
{
    QTextCharFormat charFormat;
    const double size = format.pointSize;
    // Example: 17.0 is stored as pixel size 17 and 10.5 as point size 10.5. The weight is always
    // written, so it survives the round trip through richFormat.
    if (size == qRound(size))
        charFormat.setProperty(QTextFormat::FontPixelSize, qRound(size));
    else
        charFormat.setFontPointSize(size);
    charFormat.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    charFormat.setFontItalic(format.italic);
    charFormat.setFontUnderline(format.underline);
    charFormat.setFontStrikeOut(format.strikeOut);
    if (format.color)
        charFormat.setForeground(QColor::fromRgb(*format.color));
    return charFormat;
}

void RichTextDocument::toQTextDocument(QTextDocument &document) const
{
    document.clear();
    QTextCursor cursor(&document);
    // One edit block makes the whole replacement a single undo step; the first paragraph fills the
    // block that clear() leaves.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < m_paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        for (const RichTextRun &run : m_paragraphs[i].runs)
            cursor.insertText(run.text, charFormat(run.format));
    }
    cursor.endEditBlock();
}

QString RichTextDocument::toPlainText() const
{
    QString text;
    for (qsizetype i = 0; i < m_paragraphs.size(); ++i) {
        if (i > 0)
            text.append(QLatin1Char('\n'));
        for (const RichTextRun &run : m_paragraphs[i].runs)
            text.append(run.text);
    }
    // Line breaks inside runs are stored as U+2028 and become "\n" here too.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool RichTextDocument::isEmpty() const
{
    // Only a single paragraph without runs counts as empty; two empty paragraphs do not. Since
    // appendText never adds empty text, any run means text.
    return m_paragraphs.size() == 1 && m_paragraphs.first().runs.isEmpty();
}

void RichTextDocument::appendText(const QString &text, const RichTextFormat &format)
{
    // Ignoring empty text keeps every run non-empty.
    if (text.isEmpty())
        return;
    QList<RichTextRun> &runs = m_paragraphs.last().runs;
    if (!runs.isEmpty() && runs.last().format == format)
        runs.last().text.append(text);
    else
        runs.append({text, format});
}

void RichTextDocument::appendParagraph()
{
    m_paragraphs.append(RichTextParagraph{});
}

void RichTextDocument::removeEmptyLastParagraph()
{
    if (m_paragraphs.size() < 2)
        return;
    // Runs with empty text cannot come from appendText, but the check still treats them as no
    // text.
    for (const RichTextRun &run : m_paragraphs.last().runs) {
        if (!run.text.isEmpty())
            return;
    }
    m_paragraphs.removeLast();
}
