#pragma once

#include <QByteArrayView>

#include <optional>

class QTextDocument;
class RichTextDocument;

// Reads RTF into a RichTextDocument: the formatting RtfWriter writes is kept, everything else
// in any RTF document is reduced to its text. Input of any shape is handled in linear time:
// an explicit group stack with a depth limit, \bin bounded by the input, and truncated input
// read as far as it goes. It never throws and never crashes.
class RtfReader
{
public:
    enum class Error {
        None,
        NotRtf,   // the data does not open with "{\rtf"
        TooDeep,  // groups nested beyond maxDepth
        TooLarge, // more than maxInputSize bytes
    };

    static constexpr int maxDepth = 200;
    // Far beyond any note; keeps the memory a hostile document can claim bounded.
    static constexpr qsizetype maxInputSize = 32 * 1024 * 1024;

    static std::optional<RichTextDocument> read(QByteArrayView data, Error *error = nullptr);
    // Replaces the content of `document`; false (and `document` untouched) when nothing was read.
    static bool read(QByteArrayView data, QTextDocument &document);
};
