/*
 * Turns a RichTextDocument into RTF bytes in one pass through a single-use Writer. run first
 * gathers the distinct run colours into a colour table, then writes the header, the table and each
 * paragraph. For each run it emits only the control words whose attribute differs from the run
 * before. word and endControl share m_pendingDelimiter: a control word leaves it set, so the next
 * literal character is preceded by the space RTF uses to end a control word. The QTextDocument
 * overload converts to a RichTextDocument first.
 */
#include "services/text/RtfWriter.h"

#include "services/text/RichTextDocument.h"

#include <QHash>
#include <QTextDocument>

namespace {

class Writer
{
public:
    explicit Writer(const RichTextDocument &document)
        : m_document(document)
    {
    }

    QByteArray run()
    {
        // The colour table comes before the text in the output, so every colour index must be
        // known before any run is written.
        collectColors();
        // Reserves room for the header plus twice the plain text; escapes and control words can
        // still grow the buffer past it.
        m_out.reserve(1024 + m_document.toPlainText().size() * 2);
        m_out.append(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset0 Sans Serif;}}\n");
        // When no run has a colour, the table is left out entirely.
        if (!m_colors.isEmpty()) {
            m_out.append("{\\colortbl;");
            // The order here matches m_colorIndex: "{\colortbl;" already wrote the empty entry 0,
            // so the first colour collected becomes entry 1.
            for (QRgb color : m_colors) {
                m_out.append("\\red").append(QByteArray::number(qRed(color)));
                m_out.append("\\green").append(QByteArray::number(qGreen(color)));
                m_out.append("\\blue").append(QByteArray::number(qBlue(color)));
                m_out.append(';');
            }
            m_out.append("}\n");
        }
        const QList<RichTextParagraph> &paragraphs = m_document.paragraphs();
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // \par separates paragraphs, so none follows the last one.
            if (i > 0)
                m_out.append("\\par\n");
            // \plain returns to RTF's defaults, so each paragraph states its formatting afresh.
            m_out.append("\\pard\\plain\\f0");
            m_pendingDelimiter = true;
            // current mirrors what \plain has just restored, with the size set to the RTF default,
            // so the first run writes only what differs from it.
            RichTextFormat current;
            current.pointSize = RichTextFormat::rtfDefaultSize;
            for (const RichTextRun &run : paragraphs[i].runs) {
                writeFormatChange(current, run.format);
                current = run.format;
                writeText(run.text);
            }
        }
        m_out.append("}\n");
        return m_out;
    }

private:
    void collectColors()
    {
        for (const RichTextParagraph &paragraph : m_document.paragraphs()) {
            for (const RichTextRun &run : paragraph.runs) {
                if (run.format.color && !m_colorIndex.contains(*run.format.color)) {
                    m_colors.append(*run.format.color);
                    m_colorIndex.insert(*run.format.color, int(m_colors.size()));
                }
            }
        }
    }

    // Appends a control word with an optional numeric parameter. The word is left open until
    // endControl writes its delimiter.
    void word(const char *control, std::optional<int> parameter = std::nullopt)
    {
        m_out.append('\\').append(control);
        if (parameter)
            m_out.append(QByteArray::number(*parameter));
        m_pendingDelimiter = true;
    }

    // Writes only the attributes that changed. For example, a bold run followed by a plain one
    // gives \b0. \fs counts half-points, so 11 pt becomes \fs22 and 10.5 pt becomes \fs21, never
    // below 1.
    void writeFormatChange(const RichTextFormat &from, const RichTextFormat &to)
    {
        if (from.pointSize != to.pointSize)
            word("fs", qMax(1, qRound(to.pointSize * 2)));
        if (from.bold != to.bold)
            to.bold ? word("b") : word("b", 0);
        if (from.italic != to.italic)
            to.italic ? word("i") : word("i", 0);
        if (from.underline != to.underline)
            to.underline ? word("ul") : word("ulnone");
        if (from.strikeOut != to.strikeOut)
            to.strikeOut ? word("strike") : word("strike", 0);
        if (from.color != to.color)
            word("cf", to.color ? m_colorIndex.value(*to.color) : 0);
    }

    void writeText(const QString &text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // \tab and \line are control words, so they leave a delimiter pending, just as word
            // does.
            if (u == '\t') {
                word("tab");
            } else if (u == QChar::LineSeparator) {
                word("line");
            } else if (u == '\\' || u == '{' || u == '}') {
                endControl();
                m_out.append('\\').append(char(u));
            } else if (u >= 0x20 && u < 0x7f) {
                endControl();
                m_out.append(char(u));
            } else {
                // RTF's \u takes a signed 16-bit number; "?" is the fallback older readers show.
                m_out.append("\\u").append(QByteArray::number(int(int16_t(u)))).append('?');
                m_pendingDelimiter = false;
            }
        }
    }

    // Writes the single space that ends a pending control word, so that literal text cannot run
    // into it.
    void endControl()
    {
        if (m_pendingDelimiter)
            m_out.append(' ');
        m_pendingDelimiter = false;
    }

    const RichTextDocument &m_document;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex; // 1-based: entry 0 of the table is the automatic colour
    QByteArray m_out;
    bool m_pendingDelimiter = false;
};

} // namespace

QByteArray RtfWriter::write(const RichTextDocument &document)
{
    return Writer(document).run();
}

QByteArray RtfWriter::write(const QTextDocument &document)
{
    return write(RichTextDocument::fromQTextDocument(document));
}
