#include "services/text/RtfReader.h"

#include "services/text/RichTextDocument.h"

#include <QHash>
#include <QTextDocument>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Text adds to the document, Skip drops content, and ColorTable collects colour entries.
enum class Destination { Text, Skip, ColorTable };

struct GroupState
{
    RichTextFormat format;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
    // A list item's bullet or number as the writer drew it (\listtext, or Word 95's \pntext).
    bool listText = false;
};

// Word processors draw bullets from symbol fonts, at private-use code points that mean
// nothing without that font.
bool isPrivateUse(char16_t unit)
{
    return unit >= 0xe000 && unit <= 0xf8ff;
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Returns a null converter when ICU cannot open the name, so callers keep the code page they had.
Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Printable ASCII other than RTF's three special characters.
bool isPlainText(char c)
{
    return c >= 0x20 && c < 0x7f && c != '\\' && c != '{' && c != '}';
}

// Destinations whose content is not part of the text.
bool isSkippedDestination(QByteArrayView word)
{
    static const QList<QByteArrayView> skipped{
        "fonttbl",    "stylesheet",   "info",       "pict",     "object",    "header",
        "headerl",    "headerr",      "headerf",    "footer",   "footerl",   "footerr",
        "footerf",    "footnote",     "annotation", "fldinst",  "listtable", "listoverridetable",
        "revtbl",     "rsidtbl",      "generator",  "filetbl",  "themedata", "colorschememapping",
        "datastore",  "latentstyles", "xmlnstbl",   "pgdsctbl", "bkmkstart", "bkmkend",
        "nonshppict", "private",      "userprops",  "docvar",   "template",  "xe",
        "tc",         "txe",          "atnid",      "atnauthor"};
    return skipped.contains(word);
}

bool isUnderlineOn(QByteArrayView word)
{
    static const QList<QByteArrayView> styles{
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
    return styles.contains(word);
}

class Parser
{
public:
    explicit Parser(QByteArrayView data)
        : m_data(data)
    {
        // RTF's default size is used for the outermost group and restored by \plain.
        m_defaultFormat.pointSize = RichTextFormat::rtfDefaultSize;
    }

    std::optional<RichTextDocument> parse(RtfReader::Error &error)
    {
        // Leading whitespace is tolerated before "{\rtf"; anything else there means the data is
        // not RTF.
        qsizetype start = 0;
        while (
            start < m_data.size() &&
            (m_data[start] == ' ' || m_data[start] == '\r' || m_data[start] == '\n' || m_data[start] == '\t'))
            ++start;
        if (!m_data.sliced(start).startsWith("{\\rtf")) {
            error = RtfReader::Error::NotRtf;
            return std::nullopt;
        }
        m_position = start;
        // windows-1252 stays in use until \ansicpg, \mac, \pc or \pca names another code page.
        m_codepage = openConverter("windows-1252");

        while (m_position < m_data.size()) {
            const char c = m_data[m_position];
            if (c == '{') {
                ++m_position;
                flushBytes();
                m_pendingSkip = 0;
                if (int(m_stack.size()) >= RtfReader::maxDepth) {
                    error = RtfReader::Error::TooDeep;
                    return std::nullopt;
                }
                // The outermost group starts from the default format; inner groups copy their
                // parent.
                m_stack.push_back(m_stack.empty() ? GroupState{m_defaultFormat} : m_stack.back());
            } else if (c == '}') {
                ++m_position;
                flushBytes();
                m_pendingSkip = 0;
                // A colour entry left open without its ';' is kept when its group closes.
                finishColorEntryIfOpen();
                if (!m_stack.empty())
                    m_stack.pop_back();
                if (m_stack.empty())
                    break; // the document's own group is closed; anything after it is not RTF
            } else if (c == '\\') {
                ++m_position;
                readControl();
            } else if (c == '\r' || c == '\n') {
                ++m_position;
            } else if (m_pendingSkip == 0 && inText() && isPlainText(c)) {
                // Runs of plain ASCII text are appended in one piece.
                const qsizetype start = m_position;
                while (m_position < m_data.size() && isPlainText(m_data[m_position]))
                    ++m_position;
                flushBytes();
                appendText(QString::fromLatin1(m_data.sliced(start, m_position - start)));
            } else {
                ++m_position;
                if (consumeSkip())
                    continue;
                plainByte(c);
            }
        }
        // Truncated input keeps what was read up to its end.
        flushBytes();
        flushSurrogate();
        // A final \par ends the last paragraph; it does not start another.
        if (m_breakEndsDocument)
            m_document.removeEmptyLastParagraph();
        error = RtfReader::Error::None;
        return std::move(m_document);
    }

private:
    // Callers check that the stack is not empty before using this.
    GroupState &state() { return m_stack.back(); }

    bool inText() const { return !m_stack.empty() && m_stack.back().destination == Destination::Text; }

    // After \uN the fallback characters of \ucN are skipped; a group boundary ends the skip.
    bool consumeSkip()
    {
        if (m_pendingSkip <= 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    void plainByte(char c)
    {
        if (m_stack.empty())
            return;
        // In the colour table, ';' closes an entry and every other byte is ignored.
        if (state().destination == Destination::ColorTable) {
            if (c == ';')
                finishColorEntry();
            return;
        }
        if (!inText())
            return;
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above wait in m_bytes, so a multi-byte character split across bytes
        // decodes as one.
        if (byte >= 0x80) {
            m_bytes.append(c);
            return;
        }
        flushBytes();
        // Control characters other than tab are dropped.
        if (byte == '\t')
            appendText(QStringLiteral("\t"));
        else if (byte >= 0x20)
            appendText(QString(QLatin1Char(c)));
    }

    void readControl()
    {
        if (m_position >= m_data.size())
            return;
        const char c = m_data[m_position];
        if (!isLetter(c)) {
            ++m_position;
            controlSymbol(c);
            return;
        }
        const qsizetype wordStart = m_position;
        while (m_position < m_data.size() && isLetter(m_data[m_position]))
            ++m_position;
        // Only the first 32 letters are kept for comparison; longer words still consume all their
        // letters.
        const QByteArrayView word = m_data.sliced(wordStart, qMin<qsizetype>(m_position - wordStart, 32));
        std::optional<int> parameter;
        bool negative = false;
        if (m_position < m_data.size() && m_data[m_position] == '-' && m_position + 1 < m_data.size() &&
            isDigit(m_data[m_position + 1])) {
            negative = true;
            ++m_position;
        }
        if (m_position < m_data.size() && isDigit(m_data[m_position])) {
            long long value = 0;
            while (m_position < m_data.size() && isDigit(m_data[m_position])) {
                // Long digit runs saturate instead of overflowing.
                if (value < 100000000000LL)
                    value = value * 10 + (m_data[m_position] - '0');
                ++m_position;
            }
            value = qBound<long long>(-2147483647LL, negative ? -value : value, 2147483647LL);
            parameter = int(value);
        }
        // One space after a control word is its delimiter, not text.
        if (m_position < m_data.size() && m_data[m_position] == ' ')
            ++m_position;
        controlWord(word, parameter);
    }

    void controlSymbol(char c)
    {
        // A malformed hex escape consumes only the quote and produces nothing.
        if (c == '\'') {
            int value = -1;
            if (m_position + 1 < m_data.size()) {
                const int high = hexValue(m_data[m_position]);
                const int low = hexValue(m_data[m_position + 1]);
                if (high >= 0 && low >= 0) {
                    value = high * 16 + low;
                    m_position += 2;
                }
            }
            if (consumeSkip() || value < 0)
                return;
            if (inText())
                m_bytes.append(char(value));
            return;
        }
        // Other symbols also count as one fallback character.
        if (consumeSkip())
            return;
        flushBytes();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            if (inText())
                appendText(QString(QLatin1Char(c)));
            break;
        case '~':
            if (inText())
                appendText(QString(QChar(QChar::Nbsp)));
            break;
        case '_':
            if (inText())
                appendText(QStringLiteral("\u2011"));
            break;
        // A backslash before a raw line break acts as \par.
        case '\r':
        case '\n':
            if (inText()) {
                newParagraph();
                m_breakEndsDocument = true;
            }
            break;
        case '*':
            // \* makes the whole group skipped, whatever destination word follows it.
            if (!m_stack.empty())
                state().destination = Destination::Skip;
            break;
        default:
            break; // \- (optional hyphen), \| \: and unknown symbols carry no text
        }
    }

    void controlWord(QByteArrayView word, std::optional<int> parameter)
    {
        // \bin is handled before skip counting; its length is clamped to the bytes left, and a
        // missing or negative length skips nothing.
        if (word == "bin") {
            // Binary data is skipped whole; the length cannot reach past the input.
            const qsizetype length =
                qBound<qsizetype>(0, qsizetype(parameter.value_or(0)), m_data.size() - m_position);
            m_position += length;
            return;
        }
        if (consumeSkip())
            return;
        if (m_stack.empty())
            return;
        flushBytes();
        GroupState &group = state();

        if (group.destination == Destination::ColorTable) {
            // Colour components are clamped to 0..255; \red with no parameter gives 0.
            const int value = qBound(0, parameter.value_or(0), 255);
            if (word == "red") {
                m_color.setRed(value);
                m_colorHasValue = true;
            } else if (word == "green") {
                m_color.setGreen(value);
                m_colorHasValue = true;
            } else if (word == "blue") {
                m_color.setBlue(value);
                m_colorHasValue = true;
            }
            return;
        }
        if (word == "colortbl") {
            group.destination = Destination::ColorTable;
            // A new colour table replaces any earlier one.
            m_colorTable.clear();
            resetColorEntry();
            return;
        }
        if (isSkippedDestination(word)) {
            group.destination = Destination::Skip;
            return;
        }
        if (word == "ansicpg" && parameter) {
            // Example: \ansicpg1251 opens "cp1251"; a name ICU does not know keeps the previous
            // code page.
            if (Converter converter =
                    openConverter(QByteArray("cp" + QByteArray::number(*parameter)).constData()))
                m_codepage = std::move(converter);
            return;
        }
        if (word == "mac" || word == "pc" || word == "pca") {
            const char *name = word == "mac" ? "macintosh" : word == "pc" ? "cp437" : "cp850";
            if (Converter converter = openConverter(name))
                m_codepage = std::move(converter);
            return;
        }
        if (word == "uc") {
            group.unicodeSkip = qBound(0, parameter.value_or(1), 16);
            return;
        }
        if (word == "u" && parameter) {
            // The fallback skip is set even outside text, so fallback characters never leak into
            // other destinations.
            if (group.destination == Destination::Text)
                unicodeCharacter(*parameter);
            m_pendingSkip = group.unicodeSkip;
            return;
        }

        RichTextFormat &format = group.format;
        // A missing parameter or a non-zero one turns a toggle on; e.g. \b0 turns bold off.
        const bool on = parameter.value_or(1) != 0;
        if (word == "plain") {
            format = m_defaultFormat;
        } else if (word == "b") {
            format.bold = on;
        } else if (word == "i") {
            format.italic = on;
        } else if (isUnderlineOn(word)) {
            format.underline = on;
        } else if (word == "ulnone") {
            format.underline = false;
        } else if (word == "strike" || word == "striked") {
            format.strikeOut = on;
        } else if (word == "fs") {
            if (parameter && *parameter > 0)
                format.pointSize = qMin(*parameter, 3276) / 2.0;
        } else if (word == "cf") {
            const int index = parameter.value_or(0);
            // Index 0, an index beyond the table and an automatic entry all leave the platform
            // colour.
            if (index > 0 && index < m_colorTable.size() && m_colorTable[index])
                format.color = *m_colorTable[index];
            else
                format.color.reset();
        }

        // Formatting words apply in any destination, but characters and paragraph breaks only in
        // text.
        if (group.destination != Destination::Text)
            return;
        // Any control word in text clears a pending final break; \par and the like set it again
        // below.
        m_breakEndsDocument = false;
        if (word == "listtext" || word == "pntext") {
            // The group's text is now a list mark, and leading-space trimming restarts for it.
            group.listText = true;
            m_listMarkStarted = false;
            return;
        }
        static const QHash<QByteArrayView, QString> characters{
            {"tab", QStringLiteral("\t")},           {"cell", QStringLiteral("\t")},
            {"nestcell", QStringLiteral("\t")},      {"line", QString(QChar(QChar::LineSeparator))},
            {"emdash", QStringLiteral("\u2014")},    {"endash", QStringLiteral("\u2013")},
            {"emspace", QStringLiteral("\u2003")},   {"enspace", QStringLiteral("\u2002")},
            {"qmspace", QStringLiteral("\u2005")},   {"bullet", QStringLiteral("\u2022")},
            {"lquote", QStringLiteral("\u2018")},    {"rquote", QStringLiteral("\u2019")},
            {"ldblquote", QStringLiteral("\u201c")}, {"rdblquote", QStringLiteral("\u201d")},
            {"zwj", QStringLiteral("\u200d")},       {"zwnj", QStringLiteral("\u200c")}};
        if (const auto it = characters.constFind(word); it != characters.cend()) {
            appendText(*it);
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            newParagraph();
            m_breakEndsDocument = true;
        }
    }

    void unicodeCharacter(int value)
    {
        const char16_t unit = char16_t(value & 0xffff); // negative values are the upper half
        if (QChar::isLowSurrogate(unit) && m_highSurrogate) {
            const QChar pair[2] = {QChar(*m_highSurrogate), QChar(unit)};
            m_highSurrogate.reset();
            appendText(QString(pair, 2));
            return;
        }
        // A held high surrogate that is not followed by a low one becomes U+FFFD before this
        // character.
        flushSurrogate();
        if (QChar::isHighSurrogate(unit))
            m_highSurrogate = unit;
        else if (QChar::isLowSurrogate(unit))
            appendText(QString(QChar(QChar::ReplacementCharacter)));
        else if (isPrivateUse(unit) && state().listText)
            appendText(QStringLiteral("\u2022"));
        else
            appendText(QString(QChar(unit)));
    }

    // Uses appendRaw, not appendText, since appendText would call back into this method.
    void flushSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate.reset();
            appendRaw(QString(QChar(QChar::ReplacementCharacter)));
        }
    }

    // Bytes of \'hh and raw 8-bit text, decoded together so multi-byte code pages work.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString decoded;
        if (m_codepage) {
            UErrorCode status = U_ZERO_ERROR;
            // Resetting drops converter state left from the previous run. The buffer of twice the
            // byte count plus two UTF-16 units is sized for the decoded text.
            ucnv_reset(m_codepage.get());
            decoded.resize(m_bytes.size() * 2 + 2);
            const int32_t length =
                ucnv_toUChars(m_codepage.get(), reinterpret_cast<UChar *>(decoded.data()),
                              int32_t(decoded.size()), m_bytes.constData(), int32_t(m_bytes.size()), &status);
            decoded.resize(U_SUCCESS(status) ? length : 0);
        }
        // A failed or empty decode falls back to Latin-1, so buffered bytes always produce text.
        if (decoded.isEmpty())
            decoded = QString::fromLatin1(m_bytes);
        m_bytes.clear();
        appendRaw(decoded);
    }

    void appendText(const QString &text)
    {
        flushSurrogate();
        appendRaw(text);
    }

    void appendRaw(const QString &text)
    {
        if (m_stack.empty())
            return;
        // Text inside \listtext or \pntext goes through the list-mark rewriting instead.
        if (state().listText) {
            appendListMark(text);
            return;
        }
        m_document.appendText(text, state().format);
        m_breakEndsDocument = false;
    }

    // LibreOffice puts a space before the mark; Word's Symbol-font bullet is the byte 0xB7,
    // which the text code page reads as a middle dot.
    void appendListMark(QString text)
    {
        if (!m_listMarkStarted) {
            const qsizetype marked =
                std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c != QLatin1Char(' '); }) -
                text.cbegin();
            text.remove(0, marked);
            if (text.isEmpty())
                return;
            m_listMarkStarted = true;
        }
        text.replace(QChar(0x00b7), QChar(0x2022));
        m_document.appendText(text, state().format);
        m_breakEndsDocument = false;
    }

    void newParagraph()
    {
        // A held high surrogate becomes U+FFFD in the old paragraph before the new one starts.
        flushSurrogate();
        m_document.appendParagraph();
    }

    void resetColorEntry()
    {
        m_color = QColor(0, 0, 0);
        m_colorHasValue = false;
    }

    // Example: "{\colortbl;\red255\green0\blue0;}" gives entry 0 as automatic and entry 1 as red,
    // so \cf1 selects red.
    void finishColorEntry()
    {
        // Entries are referenced by index; an entry without components is the automatic colour.
        m_colorTable.append(m_colorHasValue ? std::optional<QRgb>(m_color.rgb()) : std::nullopt);
        resetColorEntry();
    }

    void finishColorEntryIfOpen()
    {
        // Only an entry with components is finished, so a trailing ';' followed by '}' adds no
        // extra entry.
        if (!m_stack.empty() && state().destination == Destination::ColorTable && m_colorHasValue)
            finishColorEntry();
    }

    QByteArrayView m_data;
    qsizetype m_position = 0;
    std::vector<GroupState> m_stack;
    RichTextFormat m_defaultFormat;
    RichTextDocument m_document;
    Converter m_codepage;
    // Undecoded 8-bit bytes, decoded by flushBytes.
    QByteArray m_bytes;
    std::optional<char16_t> m_highSurrogate;
    int m_pendingSkip = 0;
    QList<std::optional<QRgb>> m_colorTable;
    QColor m_color;
    bool m_colorHasValue = false;
    // True when the last thing in text was a paragraph break, so the empty paragraph it opened is
    // dropped at the end.
    bool m_breakEndsDocument = false;
    // Whether the current list mark has shown a character other than a space yet.
    bool m_listMarkStarted = false;
};

} // namespace

std::optional<RichTextDocument> RtfReader::read(QByteArrayView data, Error *error)
{
    // Oversized input is refused before any parsing; the error pointer may be null.
    if (data.size() > maxInputSize) {
        if (error)
            *error = Error::TooLarge;
        return std::nullopt;
    }
    Error result = Error::None;
    std::optional<RichTextDocument> document = Parser(data).parse(result);
    if (error)
        *error = result;
    return document;
}

bool RtfReader::read(QByteArrayView data, QTextDocument &document)
{
    // Unreadable data returns false and leaves `document` unchanged.
    const std::optional<RichTextDocument> rich = read(data);
    if (!rich)
        return false;
    rich->toQTextDocument(document);
    return true;
}
