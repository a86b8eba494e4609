/*
 * Checks the RTF reader and writer against RichTextDocument. In the parameterised round trips, a
 * document must come back equal both through the writer and reader and through a QTextDocument.
 * The writer's exact bytes are pinned for one document. The reader is fed common, list-style,
 * formatted, malformed, truncated, deeply nested and oversized input. The helpers body, with and
 * paragraphs build formats and documents compactly, so each case lists only its runs. Limits are
 * taken from RtfReader::maxDepth and RtfReader::maxInputSize, so the tests follow those constants.
 */
#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"

#include "TestPaths.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

namespace {

RichTextFormat body()
{
    return RichTextFormat{};
}

// Starts from the default format and applies one change, so a case names only what differs from
// body().
RichTextFormat with(std::function<void(RichTextFormat &)> change)
{
    RichTextFormat format;
    change(format);
    return format;
}

struct RoundTripCase
{
    const char *name;
    RichTextDocument document;
};

// A paragraph break goes between groups but not before the first, so one group gives one paragraph
// and an empty list gives an empty document.
RichTextDocument paragraphs(std::initializer_list<std::initializer_list<RichTextRun>> content)
{
    RichTextDocument document;
    bool first = true;
    for (const auto &paragraph : content) {
        if (!first)
            document.appendParagraph();
        first = false;
        for (const RichTextRun &run : paragraph)
            document.appendText(run.text, run.format);
    }
    return document;
}

std::vector<RoundTripCase> roundTripCases()
{
    const RichTextFormat heading = with([](auto &f) {
        f.pointSize = RichTextFormat::headingSize;
        f.bold = true;
    });
    return {
        {"Empty", RichTextDocument()},
        {"PlainParagraphs", RichTextDocument::fromPlainText(QStringLiteral("one\ntwo\n\nfour"))},
        {"TrailingEmptyParagraph", RichTextDocument::fromPlainText(QStringLiteral("one\n"))},
        {"HeadingAndBody",
         paragraphs({{{QStringLiteral("Title"), heading}}, {{QStringLiteral("Text"), body()}}})},
        {"AllStyles",
         paragraphs({{{QStringLiteral("b"), with([](auto &f) { f.bold = true; })},
                      {QStringLiteral("i"), with([](auto &f) { f.italic = true; })},
                      {QStringLiteral("u"), with([](auto &f) { f.underline = true; })},
                      {QStringLiteral("s"), with([](auto &f) { f.strikeOut = true; })},
                      {QStringLiteral("all"),
                       with([](auto &f) { f.bold = f.italic = f.underline = f.strikeOut = true; })},
                      {QStringLiteral("plain"), body()}}})},
        {"Colours",
         paragraphs({{{QStringLiteral("red"), with([](auto &f) { f.color = qRgb(255, 0, 0); })},
                      {QStringLiteral("auto"), body()},
                      {QStringLiteral("teal"), with([](auto &f) { f.color = qRgb(0x2f, 0x7f, 0x74); })}},
                     {{QStringLiteral("red again"), with([](auto &f) { f.color = qRgb(255, 0, 0); })}}})},
        {"OddSizes",
         paragraphs({{{QStringLiteral("small"), with([](auto &f) { f.pointSize = 12; })},
                      {QStringLiteral("half"), with([](auto &f) { f.pointSize = 13.5; })}}})},
        {"TabsAndLineBreaks", paragraphs({{{QStringLiteral("a\tb\u2028c"), body()}}})},
        {"SpecialCharacters", paragraphs({{{QStringLiteral("back\\slash {braces} 5\\b0"), body()}}})},
        {"DigitsAfterControlWords",
         paragraphs(
             {{{QStringLiteral("1"), with([](auto &f) { f.bold = true; })}, {QStringLiteral("2"), body()}}})},
        {"Unicode",
         paragraphs({{{QStringLiteral("caf\u00e9 \u2014 \u6f22\u5b57 \U0001F600 \U0001F44D\U0001F3FD \uffff"),
                       body()}}})},
        {"ControlCharacters", paragraphs({{{QStringLiteral("a\u0001b\u001fc"), body()}}})},
        {"ManyColours",
         [] {
             RichTextDocument document;
             for (int i = 0; i < 300; ++i) {
                 RichTextFormat format;
                 // i = 256 gives (0, 1, 7), so all 300 colours are distinct.
                 format.color = qRgb(i % 256, i / 256, 7);
                 document.appendText(QString::number(i), format);
             }
             return document;
         }()},
    };
}

class RtfRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RtfRoundTrip, WriterOutputReadsBackToTheSameDocument)
{
    const RichTextDocument &original = GetParam().document;
    const QByteArray rtf = RtfWriter::write(original);
    // Writing the same document twice must give identical bytes.
    EXPECT_EQ(RtfWriter::write(original), rtf) << "the writer must be deterministic";
    // Every non-ASCII character must leave the writer as an escape.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF output is 7-bit";
    // Preset to a failure value, so only a successful read that sets None passes.
    RtfReader::Error error = RtfReader::Error::NotRtf;
    const std::optional<RichTextDocument> read = RtfReader::read(rtf, &error);
    ASSERT_TRUE(read) << rtf.toStdString();
    EXPECT_EQ(error, RtfReader::Error::None);
    EXPECT_EQ(read->toPlainText(), original.toPlainText()) << rtf.toStdString();
    EXPECT_TRUE(*read == original) << rtf.toStdString();
}

TEST_P(RtfRoundTrip, QTextDocumentKeepsTheFormatting)
{
    const RichTextDocument &original = GetParam().document;
    QTextDocument editor;
    original.toQTextDocument(editor);
    QTextDocument reloaded;
    // Writes the editor document rather than the RichTextDocument, then reads into a
    // QTextDocument, so both editor-facing overloads are covered.
    ASSERT_TRUE(RtfReader::read(RtfWriter::write(editor), reloaded));
    EXPECT_TRUE(RichTextDocument::fromQTextDocument(reloaded) == original);
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfRoundTrip, testing::ValuesIn(roundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

TEST(RtfWriter, WritesTheExpectedBytes)
{
    RichTextDocument document;
    document.appendText(QStringLiteral("Hi "), RichTextFormat{});
    document.appendText(QStringLiteral("there\u2019s"), with([](auto &f) {
                            f.bold = true;
                            f.color = qRgb(1, 2, 3);
                        }));
    document.appendParagraph();
    const QByteArray expected = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                                "{\\fonttbl{\\f0\\fnil\\fcharset0 Sans Serif;}}\n"
                                "{\\colortbl;\\red1\\green2\\blue3;}\n"
                                "\\pard\\plain\\f0\\fs34 Hi \\b\\cf1 there\\u8217?s\\par\n"
                                "\\pard\\plain\\f0}\n";
    EXPECT_EQ(RtfWriter::write(document).toStdString(), expected.toStdString());
}

TEST(RtfReader, ReadsCommonRtf)
{
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString plain;
    } cases[] = {
        {"Escapes", "{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d")},
        {"UnicodeFallbackSkipped", "{\\rtf1\\uc2 x\\u8364??y}", QStringLiteral("x\u20acy")},
        {"UnicodeFallbackHex", "{\\rtf1 x\\u8364\\'80y}", QStringLiteral("x\u20acy")},
        {"NegativeUnicode", "{\\rtf1 \\u-4064?}", QString(QChar(0xf020))},
        {"SurrogatePair", "{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("\U0001F600")},
        {"CodePage1252", "{\\rtf1\\ansi caf\\'e9 \\'93q\\'94}", QStringLiteral("caf\u00e9 \u201cq\u201d")},
        {"ShiftJis", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", QStringLiteral("\u3042")},
        {"NamedCharacters", "{\\rtf1 a\\emdash b\\tab c\\line d\\bullet}",
         QStringLiteral("a\u2014b\tc\nd\u2022")},
        {"ParagraphForms", "{\\rtf1 a\\par b\\\nc\\\rd}", QStringLiteral("a\nb\nc\nd")},
        {"RawNewlinesIgnored", "{\\rtf1 a\r\nb}", QStringLiteral("ab")},
        {"SkippedDestinations",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}{\\info{\\title t}}{\\pict\\bin4 {}}x}"
         "{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}} end}",
         QStringLiteral("link end")},
        {"TextAfterDocumentIgnored", "{\\rtf1 a} b", QStringLiteral("a")},
        {"LeadingWhitespace", "\n {\\rtf1 a}", QStringLiteral("a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RichTextDocument> document = RtfReader::read(c.rtf);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->toPlainText(), c.plain);
    }
}

// As LibreOffice and Word write lists and paragraph ends.
TEST(RtfReader, ReadsListMarksAndFinalParagraphEnds)
{
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString plain;
    } cases[] = {
        {"SymbolFontBullet",
         "{\\rtf1\\ansi\\uc1{\\listtext\\pard\\plain \\u61589\\'3f\\tab}One\\par"
         "{\\listtext\\pard\\plain \\u61589\\'3f\\tab}Two\\par }",
         QStringLiteral("\u2022\tOne\n\u2022\tTwo")},
        {"NumberedItemAsWritten", "{\\rtf1{\\listtext\\pard\\plain 1.\\tab}First\\par}",
         QStringLiteral("1.\tFirst")},
        {"LibreOfficeSpaceBeforeTheMark",
         "{\\rtf1\\ansi{\\listtext\\pard\\plain  \\'95\\tab}bullet one\\par}",
         QStringLiteral("\u2022\tbullet one")},
        {"WordSymbolFontBullet",
         "{\\rtf1\\ansi{\\fonttbl{\\f3\\fnil\\fcharset2 Symbol;}}{\\pntext\\f3\\'b7\\tab}Item\\par}",
         QStringLiteral("\u2022\tItem")},
        {"MiddleDotOutsideListsKept", "{\\rtf1\\ansi a\\'b7b}", QStringLiteral("a\u00b7b")},
        {"PrivateUseOutsideListsKept", "{\\rtf1 \\u61589?}", QString(QChar(0xf095))},
        {"FinalParAddsNoParagraph", "{\\rtf1 a\\par b\\par\r\n}", QStringLiteral("a\nb")},
        {"EmptyParagraphBeforeTheFinalParKept", "{\\rtf1 a\\par\\par}", QStringLiteral("a\n")},
        {"ParagraphStartedAfterTheFinalParKept", "{\\rtf1 a\\par\\pard\\plain}", QStringLiteral("a\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RichTextDocument> document = RtfReader::read(c.rtf);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->toPlainText(), c.plain);
    }
    // A bullet comes back from a round trip as a bullet.
    const std::optional<RichTextDocument> listed = RtfReader::read(cases[0].rtf);
    // The bullet read from the first case must survive writing and reading again.
    const std::optional<RichTextDocument> again = RtfReader::read(RtfWriter::write(*listed));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toPlainText(), cases[0].plain);
}

TEST(RtfReader, ReadsFormattingOfTheSubset)
{
    const std::optional<RichTextDocument> document =
        RtfReader::read("{\\rtf1{\\colortbl;\\red10\\green20\\blue30;}\\fs44\\b H\\par\\pard\\plain\\fs34 "
                        "a{\\i b}\\ul c\\ulnone\\cf1 d"
                        "\\cf0\\strike e\\strike0 f}");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->paragraphs().size(), 2);
    const QList<RichTextRun> &heading = document->paragraphs()[0].runs;
    ASSERT_EQ(heading.size(), 1);
    EXPECT_EQ(heading[0].format.pointSize, RichTextFormat::headingSize);
    EXPECT_TRUE(heading[0].format.bold);
    const QList<RichTextRun> &runs = document->paragraphs()[1].runs;
    ASSERT_EQ(runs.size(), 6);
    EXPECT_EQ(runs[0].format, RichTextFormat{});
    EXPECT_TRUE(runs[1].format.italic);
    EXPECT_TRUE(runs[2].format.underline);
    EXPECT_EQ(runs[3].format.color, qRgb(10, 20, 30));
    EXPECT_FALSE(runs[3].format.underline);
    EXPECT_TRUE(runs[4].format.strikeOut);
    EXPECT_FALSE(runs[4].format.color);
    EXPECT_EQ(runs[5].text, QStringLiteral("f"));
    EXPECT_FALSE(runs[5].format.strikeOut);
}

TEST(RtfReader, RejectsWhatIsNoRtf)
{
    RtfReader::Error error = RtfReader::Error::None;
    EXPECT_FALSE(RtfReader::read(QByteArrayView(), &error));
    EXPECT_EQ(error, RtfReader::Error::NotRtf);
    EXPECT_FALSE(RtfReader::read("plain text", &error));
    EXPECT_EQ(error, RtfReader::Error::NotRtf);

    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));
    // On failure the QTextDocument overload leaves its target untouched.
    EXPECT_FALSE(RtfReader::read("not rtf", document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
}

TEST(RtfReader, DepthLimit)
{
    const auto nested = [](int depth) {
        // nested(d) puts d groups inside the outer \rtf1 group, d + 1 in all. So maxDepth - 1
        // gives exactly maxDepth levels and is accepted, while maxDepth gives one too many.
        return QByteArray("{\\rtf1 ") + QByteArray(depth, '{') + "x" + QByteArray(depth, '}') + "}";
    };
    RtfReader::Error error = RtfReader::Error::None;
    EXPECT_TRUE(RtfReader::read(nested(RtfReader::maxDepth - 1), &error));
    EXPECT_FALSE(RtfReader::read(nested(RtfReader::maxDepth), &error));
    EXPECT_EQ(error, RtfReader::Error::TooDeep);
    // Far beyond the limit: still an error, not a stack overflow.
    EXPECT_FALSE(RtfReader::read(nested(1'000'000), &error));
}

// A document cut anywhere, as a failed write could leave it, still reads as far as it goes.
TEST(RtfReader, EveryTruncationOfWriterOutputReads)
{
    RichTextDocument document;
    RichTextFormat bold;
    bold.bold = true;
    bold.color = qRgb(200, 10, 10);
    document.appendText(QStringLiteral("caf\u00e9 {x}\t"), RichTextFormat{});
    document.appendText(QStringLiteral("\U0001F600 bold"), bold);
    document.appendParagraph();
    document.appendText(QStringLiteral("end\u2028line"), RichTextFormat{});
    const QByteArray rtf = RtfWriter::write(document);
    // Prefixes shorter than five bytes lack the complete "{\rtf" opening, so cuts start there and
    // include cuts inside escapes and the surrogate pair.
    for (qsizetype length = 5; length <= rtf.size(); ++length) {
        SCOPED_TRACE(length);
        const std::optional<RichTextDocument> read = RtfReader::read(rtf.left(length));
        ASSERT_TRUE(read);
        EXPECT_LE(read->toPlainText().size(), document.toPlainText().size() + 1);
    }
}

TEST(RtfReader, RefusesInputBeyondTheSizeLimit)
{
    QByteArray rtf("{\\rtf1 ");
    // The input is 7 + (maxInputSize - 7 + 1) = maxInputSize + 1 bytes, one over the limit. After
    // chop(1) it is exactly maxInputSize and is accepted.
    rtf.append(QByteArray(RtfReader::maxInputSize - rtf.size() + 1, 'a'));
    RtfReader::Error error = RtfReader::Error::None;
    EXPECT_FALSE(RtfReader::read(rtf, &error));
    EXPECT_EQ(error, RtfReader::Error::TooLarge);
    rtf.chop(1);
    EXPECT_TRUE(RtfReader::read(rtf, &error));
}

TEST(RtfReader, HugeInputStaysLinear)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i)
        rtf.append("w\\b x\\b0\\u8364?");
    rtf.append("\\bin2000000000 ");
    const std::optional<RichTextDocument> document = RtfReader::read(rtf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->toPlainText().size(), 3 * 200000);
}

// Every file of the corpus is malformed or unusual; none may crash or hang the reader.
TEST(RtfReader, MalformedCorpus)
{
    struct Expectation
    {
        const char *file;
        bool reads;
        const char *plainPrefix;
    };
    const Expectation expectations[] = {
        // The final \par ends the last paragraph and adds none.
        {"foreign-word-processor.rtf", true, "Heading\n\u2022 item \u2014 caf\u00e9"},
        {"truncated-mid-group.rtf", true, "Hello bold"},
        {"truncated-after-backslash.rtf", true, "text"},
        {"truncated-hex.rtf", true, "caf"},
        {"bin-past-end.rtf", true, "before"},
        {"bin-negative-and-braces.rtf", true, "abc"},
        {"unbalanced-closing.rtf", true, ""},
        {"destinations.rtf", true, "link end"},
        {"multibyte-codepage.rtf", true, "\u3042 "},
        {"nested-just-under-limit.rtf", true, "deep"},
        {"lone-surrogates.rtf", true, "\U0001F600 \ufffd\ufffd"},
        {"deeply-nested.rtf", false, ""},
        {"empty.rtf", false, ""},
        {"binary-prefix.rtf", false, ""},
    };
    const QDir corpus(QString::fromStdString(testpaths::data("rtf")));
    const QStringList files = corpus.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // The corpus must hold at least 15 files against 14 expectations. A file without an entry is
    // only required not to crash and to convert to an editor document.
    ASSERT_GE(files.size(), 15);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const std::optional<RichTextDocument> document = RtfReader::read(data);
        for (const Expectation &expectation : expectations) {
            if (name != QLatin1String(expectation.file))
                continue;
            EXPECT_EQ(document.has_value(), expectation.reads);
            if (document) {
                const QString prefix = QString::fromUtf8(expectation.plainPrefix);
                EXPECT_EQ(document->toPlainText().left(prefix.size()), prefix);
                if (name == QLatin1String("foreign-word-processor.rtf")) {
                    // For this file the prefix is the whole text, so nothing follows the last
                    // paragraph.
                    EXPECT_EQ(document->toPlainText(), prefix);
                }
            }
        }
        // Whatever was read converts to an editor document.
        if (document) {
            QTextDocument editor;
            document->toQTextDocument(editor);
            // The editor must hold exactly as many characters as the document's plain text.
            EXPECT_EQ(editor.toPlainText().size(), document->toPlainText().size());
        }
    }
}

TEST(RichTextDocument, PlainTextAndSizesFromAnEditorDocument)
{
    QTextDocument editor;
    QFont font;
    font.setPixelSize(17);
    editor.setDefaultFont(font);
    editor.setPlainText(QStringLiteral("typed\nlines"));
    const RichTextDocument document = RichTextDocument::fromQTextDocument(editor);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("typed\nlines"));
    // A pixel-sized default font in the editor still maps to the default format rather than to an
    // explicit size.
    EXPECT_EQ(document.paragraphs()[0].runs[0].format, RichTextFormat{});
}

} // namespace
