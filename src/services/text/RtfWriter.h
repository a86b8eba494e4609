#pragma once

#include <QByteArray>

class QTextDocument;
class RichTextDocument;

// Writes the editor's formatting (paragraphs, sizes, bold, italic, underline, strike-through,
// colour, tabs, line breaks) as RTF. The output depends only on the document, so the same
// note always gives the same bytes; everything outside ASCII is written as \uN.
class RtfWriter
{
public:
    static QByteArray write(const RichTextDocument &document);
    static QByteArray write(const QTextDocument &document);
};
