#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QTextDocument;
class QTextCharFormat;

// The character formatting the note editor produces and the RTF coding carries.
struct RichTextFormat
{
    static constexpr double bodySize = 17;
    static constexpr double headingSize = 22;
    // What RTF assumes when a document names no size.
    static constexpr double rtfDefaultSize = 12;

    double pointSize = bodySize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<QRgb> color; // absent: the platform's text colour

    bool operator==(const RichTextFormat &) const = default;
};

struct RichTextRun
{
    QString text; // tabs as '\t', line breaks inside a paragraph as U+2028
    RichTextFormat format;

    bool operator==(const RichTextRun &) const = default;
};

struct RichTextParagraph
{
    QList<RichTextRun> runs;

    bool operator==(const RichTextParagraph &) const = default;
};

// A formatted text as paragraphs of runs: what RtfWriter writes and RtfReader reads, without
// needing a GUI application, plus the conversions to and from the editor's QTextDocument.
class RichTextDocument
{
public:
    RichTextDocument();

    // One paragraph per line of `text` ("\n" separates paragraphs), all in `format`.
    static RichTextDocument fromPlainText(const QString &text, const RichTextFormat &format = {});
    static RichTextDocument fromQTextDocument(const QTextDocument &document);
    // Replaces the content of `document`.
    void toQTextDocument(QTextDocument &document) const;
    static QTextCharFormat charFormat(const RichTextFormat &format);

    // Paragraphs joined with "\n"; line breaks inside paragraphs become "\n" as well.
    QString toPlainText() const;
    bool isEmpty() const;

    const QList<RichTextParagraph> &paragraphs() const { return m_paragraphs; }
    // Appends to the last paragraph, merging with its last run when the format is the same.
    void appendText(const QString &text, const RichTextFormat &format);
    void appendParagraph();
    // Drops the last paragraph when it holds no text and is not the only one.
    void removeEmptyLastParagraph();

    bool operator==(const RichTextDocument &) const = default;

private:
    QList<RichTextParagraph> m_paragraphs; // never empty
};
