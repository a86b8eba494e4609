/*
 * Tests the note editor's list handling for Return and Backspace, its bullet and number commands,
 * and its bold, italic, heading and wrap commands run through a MarkdownFormatProxy. It also
 * covers RTF loading, round trips and fallbacks, and how pasted or dropped pictures and HTML are
 * handled. loadMarked and marked turn between a string with caret or selection marks and the
 * editor's text and cursor, so each case can be written as a before and after string. The fixture
 * shows one 500x300 editor per test. TestEditor makes the protected paste entry point callable
 * from the tests.
 */
#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"
#include "views/detail/ImageSource.h"
#include "views/detail/MarkdownFormatProxy.h"
#include "views/detail/NoteEditorView.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The paste entry point is protected; drops and Ctrl+V both arrive there.
class TestEditor : public NoteEditorView
{
public:
    using NoteEditorView::insertFromMimeData;
};

// Used in both directions: loadMarked strips it to place the caret, and marked inserts it at the
// caret.
const QChar caretMark = QLatin1Char('|');

// Loads `marked` (the caret written as '|', or a selection as '[' ... ']') as plain text.
void loadMarked(NoteEditorView &editor, QString marked)
{
    // A '[' means a selection; when there is one, any '|' in the string is not treated as a caret.
    const qsizetype open = marked.indexOf(QLatin1Char('['));
    if (open >= 0) {
        const qsizetype close = marked.indexOf(QLatin1Char(']'));
        // ']' is removed first because it comes after '[', so the index of '[' stays valid. For
        // "say [hi]": open 4, close 7, the text becomes "say hi", and 4..6 is selected.
        marked.remove(close, 1);
        marked.remove(open, 1);
        // With no formatted data, the text is loaded as plain text.
        editor.load(marked, std::nullopt);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(int(open));
        // The end is close - 1 because removing '[' moved every later character one place left.
        cursor.setPosition(int(close - 1), QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        return;
    }
    const qsizetype caret = marked.indexOf(caretMark);
    marked.remove(caret, 1);
    editor.load(marked, std::nullopt);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(int(caret));
    editor.setTextCursor(cursor);
}

// Shows only the caret position as '|'; a selection is not marked.
QString marked(const NoteEditorView &editor)
{
    QString text = editor.toPlainText();
    text.insert(editor.textCursor().position(), caretMark);
    return text;
}

// One row of the Return and Backspace table: a name for failure traces, the key pressed, and the
// marked text before and after the press.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    QString before;
    QString after;
};

class NoteEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets the editor shown at the same size before it types or loads anything.
        m_editor.resize(500, 300);
        m_editor.show();
    }

    // TestEditor rather than NoteEditorView, so insertFromMimeData can be called directly.
    TestEditor m_editor;
};

// Examples: Return after "3. three" starts "4. ", and "  9) x" continues as "  10) " with its
// indentation kept. A list item holding only its marker ends the list. 9223372036854775807 is the
// largest signed 64-bit value, so that number gets a plain line break instead of a successor.
const KeyCase keyCases[] = {
    {"bullet continues", Qt::Key_Return, u"• one|"_s, u"• one\n• |"_s},
    {"marker-only bullet ends the list", Qt::Key_Return, u"• one\n• |"_s, u"• one\n\n|"_s},
    {"bare bullet without blank ends the list", Qt::Key_Return, u"•|"_s, u"\n|"_s},
    {"hyphen continues behind indentation", Qt::Key_Return, u"  - item|"_s, u"  - item\n  - |"_s},
    {"asterisk continues", Qt::Key_Return, u"* a|"_s, u"* a\n* |"_s},
    {"hyphen-only item is a plain break", Qt::Key_Return, u"- |"_s, u"- \n|"_s},
    {"number continues", Qt::Key_Return, u"3. three|"_s, u"3. three\n4. |"_s},
    {"indented parenthesis number continues", Qt::Key_Return, u"  9) x|"_s, u"  9) x\n  10) |"_s},
    {"number-only item ends the list", Qt::Key_Return, u"1. a\n2. |\nb"_s, u"1. a\n\n|b"_s},
    {"number without blank is plain", Qt::Key_Return, u"1.x|"_s, u"1.x\n|"_s},
    {"largest number has no successor", Qt::Key_Return, u"9223372036854775807. x|"_s,
     u"9223372036854775807. x\n|"_s},
    {"caret inside an item splits it", Qt::Key_Return, u"• sp|lit"_s, u"• sp\n• |lit"_s},
    {"caret before the marker", Qt::Key_Return, u"|• a"_s, u"\n• |• a"_s},
    {"caret after a final break acts on the line before", Qt::Key_Return, u"• a\n|"_s, u"• a\n\n• |"_s},
    {"plain line", Qt::Key_Return, u"plain|"_s, u"plain\n|"_s},
    {"backspace removes a lone bullet", Qt::Key_Backspace, u"• |"_s, u"|"_s},
    {"backspace removes the line and its break", Qt::Key_Backspace, u"a\n|• \nb"_s, u"a\n|b"_s},
    {"backspace removes an indented bare number", Qt::Key_Backspace, u"x\n  3.|"_s, u"x\n|"_s},
    {"backspace removes a number and blank", Qt::Key_Backspace, u"4) |"_s, u"|"_s},
    {"backspace after a final break", Qt::Key_Backspace, u"• a\n• \n|"_s, u"• a\n|"_s},
    {"backspace on a hyphen item deletes one character", Qt::Key_Backspace, u"- |"_s, u"-|"_s},
    {"backspace in an item with text", Qt::Key_Backspace, u"• x|"_s, u"• |"_s},
};

} // namespace

TEST_F(NoteEditorTest, ReturnAndBackspaceInLists)
{
    for (const KeyCase &c : keyCases) {
        // The case name appears in every failure from this pass of the loop.
        SCOPED_TRACE(c.name);
        loadMarked(m_editor, c.before);
        QTest::keyClick(&m_editor, c.key);
        EXPECT_EQ(marked(m_editor), c.after);
        // Every change reaches the plain text handed back.
        EXPECT_EQ(m_editor.text(), m_editor.toPlainText());
    }
}

TEST_F(NoteEditorTest, ListCommands)
{
    struct Case
    {
        const char *name;
        bool numbered;
        QString before; // '[' ']' mark the selection, '|' the caret
        QString after;
    };
    // In the numbered case, the blank line keeps its place in the count, so "a", "", "c" become
    // 1., blank and 3.
    const Case cases[] = {
        {"bullets over a numbered and a plain line", false, u"[1. a\nb]"_s, u"• a\n• b"_s},
        {"numbers keep indentation", true, u"[• a\n  • b]"_s, u"1. a\n  2. b"_s},
        {"a blank line takes up a number", true, u"[a\n\nc]"_s, u"1. a\n\n3. c"_s},
        {"caret line only", false, u"x\ny|y\nz"_s, u"x\n• yy\nz"_s},
        {"empty line gets a marker", false, u"a\n|"_s, u"a\n• "_s},
        {"empty document gets a number", true, u"|"_s, u"1. "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadMarked(m_editor, c.before);
        if (c.numbered)
            m_editor.applyNumberedList();
        else
            m_editor.applyBulletList();
        EXPECT_EQ(m_editor.toPlainText(), c.after);
        EXPECT_EQ(m_editor.text(), c.after);
    }
    // An empty line: the caret stands after the inserted marker.
    loadMarked(m_editor, u"|"_s);
    m_editor.applyBulletList();
    EXPECT_EQ(marked(m_editor), u"• |"_s);
}

TEST_F(NoteEditorTest, BoldWithoutSelectionChangesOnlyWhatIsTypedNext)
{
    loadMarked(m_editor, u"ab|"_s);
    // Counts contentEdited signals from here on.
    QSignalSpy edited(&m_editor, &NoteEditorView::contentEdited);
    // With no selection, toggling bold changes no text, so no edit is signalled and the editor
    // stays unedited; only the next typed character is bold.
    m_editor.toggleBold();
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(m_editor.isEdited());
    QTest::keyClicks(&m_editor, u"c"_s);
    const RichTextDocument rich = RichTextDocument::fromQTextDocument(*m_editor.document());
    // "ab" keeps its plain run, and the typed "c" becomes a second, bold run.
    ASSERT_EQ(rich.paragraphs().first().runs.size(), 2);
    EXPECT_FALSE(rich.paragraphs().first().runs[0].format.bold);
    EXPECT_TRUE(rich.paragraphs().first().runs[1].format.bold);
    EXPECT_EQ(rich.paragraphs().first().runs[1].text, u"c"_s);
}

TEST_F(NoteEditorTest, FormattingCommandsThroughTheProxy)
{
    MarkdownFormatProxy proxy;
    // Binds the proxy to this editor; the proxy's commands act on its cursor.
    m_editor.installCommands(proxy);

    // A partly bold selection flips each part.
    RichTextDocument half;
    half.appendText(u"ab"_s, RichTextFormat{});
    RichTextFormat bold;
    bold.bold = true;
    half.appendText(u"cd"_s, bold);
    // The plain text and the RTF carry the same characters; the RTF adds bold on "cd".
    m_editor.load(u"abcd"_s, RtfWriter::write(half));
    m_editor.selectAll();
    // Each run is flipped on its own: "ab" turns bold and "cd" loses its bold, so the selection
    // does not become uniform.
    proxy.toggleBoldSelection();
    RichTextDocument flipped = RichTextDocument::fromQTextDocument(*m_editor.document());
    ASSERT_EQ(flipped.paragraphs().first().runs.size(), 2);
    EXPECT_TRUE(flipped.paragraphs().first().runs[0].format.bold);
    EXPECT_FALSE(flipped.paragraphs().first().runs[1].format.bold);
    // The RTF handed back carries the change.
    ASSERT_TRUE(m_editor.formattedData());
    EXPECT_EQ(*RtfReader::read(*m_editor.formattedData()), flipped);

    proxy.toggleItalicSelection();
    flipped = RichTextDocument::fromQTextDocument(*m_editor.document());
    EXPECT_TRUE(flipped.paragraphs().first().runs[0].format.italic);

    // Heading: the caret's whole paragraph, not the others, in one large bold font that
    // drops the italic of a part.
    RichTextDocument mixed;
    mixed.appendText(u"Plan"_s, RichTextFormat{});
    mixed.appendParagraph();
    RichTextFormat italic;
    italic.italic = true;
    mixed.appendText(u"st"_s, RichTextFormat{});
    mixed.appendText(u"eps"_s, italic);
    m_editor.load(u"Plan\nsteps"_s, RtfWriter::write(mixed));
    QTextCursor caret = m_editor.textCursor();
    // "Plan" fills positions 0 to 3 and the paragraph break is at 4, so position 7 falls inside
    // "steps", the second paragraph.
    caret.setPosition(7);
    m_editor.setTextCursor(caret);
    proxy.applyHeadingSelection();
    const RichTextDocument headed = RichTextDocument::fromQTextDocument(*m_editor.document());
    // The paragraph without the caret stays at body size.
    EXPECT_EQ(headed.paragraphs()[0].runs[0].format.pointSize, RichTextFormat::bodySize);
    // Once "st" and "eps" share the heading format, they form a single run.
    ASSERT_EQ(headed.paragraphs()[1].runs.size(), 1);
    EXPECT_EQ(headed.paragraphs()[1].runs[0].format.pointSize, RichTextFormat::headingSize);
    EXPECT_TRUE(headed.paragraphs()[1].runs[0].format.bold);
    EXPECT_FALSE(headed.paragraphs()[1].runs[0].format.italic);

    // Heading on an empty last line changes nothing.
    loadMarked(m_editor, u"a\n|"_s);
    // No contentEdited signal is expected from a heading applied to an empty final line.
    QSignalSpy edited(&m_editor, &NoteEditorView::contentEdited);
    proxy.applyHeadingSelection();
    EXPECT_EQ(edited.count(), 0);

    // Wrap: around the selection, or around the caret.
    loadMarked(m_editor, u"say [hi]"_s);
    proxy.wrapSelection(u"**"_s, u"**"_s);
    EXPECT_EQ(m_editor.toPlainText(), u"say **hi**"_s);
    loadMarked(m_editor, u"a|b"_s);
    proxy.wrapSelection(u"_"_s, u"_"_s);
    // With no selection, both markers go in at the caret and the caret ends up between them.
    EXPECT_EQ(marked(m_editor), u"a_|_b"_s);
}

TEST_F(NoteEditorTest, CommandsOfAGoneEditorDoNothing)
{
    // The proxy outlives the editor it was bound to. The test has no expectations: it passes when
    // these calls return without effect.
    MarkdownFormatProxy proxy;
    {
        NoteEditorView editor;
        editor.installCommands(proxy);
    }
    proxy.toggleBoldSelection();
    proxy.applyHeadingSelection();
    proxy.wrapSelection(u"a"_s, u"b"_s);
}

TEST_F(NoteEditorTest, RtfRoundTripKeepsTextAndStyles)
{
    RichTextFormat heading;
    heading.pointSize = RichTextFormat::headingSize;
    heading.bold = true;
    RichTextFormat italic;
    italic.italic = true;
    RichTextDocument source;
    source.appendText(u"Plan"_s, heading);
    source.appendParagraph();
    source.appendText(u"• caf\u00e9 "_s, RichTextFormat{});
    source.appendText(u"now"_s, italic);
    const QByteArray rtf = RtfWriter::write(source);

    // The RTF is readable, so its text is shown and the plain text passed alongside it is not.
    m_editor.load(u"ignored"_s, rtf);
    EXPECT_EQ(m_editor.toPlainText(), u"Plan\n• caf\u00e9 now"_s);
    // Reading the shown document back must give exactly the source: the same runs, formats and
    // paragraphs.
    EXPECT_EQ(RichTextDocument::fromQTextDocument(*m_editor.document()), source);

    // An edit writes both forms back, and the RTF reads as what is shown.
    QTextCursor cursor = m_editor.textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor.setTextCursor(cursor);
    // Return at the end of the bullet line continues the list, so "\n• " is appended and the RTF
    // is rewritten too.
    QTest::keyClick(&m_editor, Qt::Key_Return);
    EXPECT_EQ(m_editor.text(), u"Plan\n• caf\u00e9 now\n• "_s);
    ASSERT_TRUE(m_editor.formattedData());
    EXPECT_EQ(*RtfReader::read(*m_editor.formattedData()),
              RichTextDocument::fromQTextDocument(*m_editor.document()));
}

TEST_F(NoteEditorTest, UnreadableRtfOpensThePlainText)
{
    // The bytes are not RTF, so the editor shows the plain text, keeps no formatted data, and
    // opens at body size without counting as edited.
    m_editor.load(u"line one\nline two"_s, QByteArray("not rtf at all"));
    EXPECT_EQ(m_editor.toPlainText(), u"line one\nline two"_s);
    EXPECT_FALSE(m_editor.formattedData());
    const RichTextDocument rich = RichTextDocument::fromQTextDocument(*m_editor.document());
    EXPECT_EQ(rich.paragraphs().first().runs.first().format.pointSize, RichTextFormat::bodySize);
    EXPECT_FALSE(m_editor.isEdited());
}

// Documents written by other programs open with their text and their bold, italic and sizes.
TEST_F(NoteEditorTest, ForeignRtfOpensWithTextAndStyles)
{
    struct Case
    {
        const char *file;
    };
    const Case cases[] = {{"rtf/libreoffice-styles.rtf"}, {"rtf/pandoc-styles.rtf"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // testpaths::data resolves the fixture file's location; a file that fails to open stops
        // this test.
        QFile file(QString::fromStdString(testpaths::data(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The plain text is empty, so everything shown has to come from the file's RTF.
        m_editor.load(QString(), file.readAll());
        const QString text = m_editor.toPlainText();
        EXPECT_TRUE(text.contains(u"Weekly plan"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Call the plumber"_s)) << text.toStdString();
        const RichTextDocument rich = RichTextDocument::fromQTextDocument(*m_editor.document());
        bool sawBold = false;
        bool sawItalic = false;
        double largest = 0;
        for (const RichTextParagraph &paragraph : rich.paragraphs()) {
            for (const RichTextRun &run : paragraph.runs) {
                // Bold must sit on a run containing "important" and italic on one containing
                // "gently"; the largest point size of any run is tracked for the heading check.
                sawBold = sawBold || (run.format.bold && run.text.contains(u"important"_s));
                sawItalic = sawItalic || (run.format.italic && run.text.contains(u"gently"_s));
                largest = std::max(largest, run.format.pointSize);
            }
        }
        EXPECT_TRUE(sawBold);
        EXPECT_TRUE(sawItalic);
        EXPECT_GT(largest, RichTextFormat::rtfDefaultSize); // the heading keeps a larger size
    }
}

TEST_F(NoteEditorTest, PicturesArePassedOnNotInserted)
{
    QSignalSpy offered(&m_editor, &NoteEditorView::imagesOffered);
    loadMarked(m_editor, u"text|"_s);
    QMimeData files;
    // Two file URLs give one imagesOffered signal carrying two sources, and the text is left
    // unchanged.
    files.setUrls({QUrl::fromLocalFile(u"/tmp/a.png"_s), QUrl::fromLocalFile(u"/tmp/b.png"_s)});
    m_editor.insertFromMimeData(&files);
    ASSERT_EQ(offered.count(), 1);
    EXPECT_EQ(offered.first().first().value<QList<ImageSource>>().size(), 2);
    EXPECT_EQ(m_editor.toPlainText(), u"text"_s);

    // Image data goes before a file link that comes with it.
    QMimeData both;
    // A 4x4 red image is encoded as PNG in memory and offered along with a file URL.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    both.setUrls({QUrl::fromLocalFile(u"/tmp/elsewhere.png"_s)});
    both.setData(u"image/png"_s, png);
    m_editor.insertFromMimeData(&both);
    ASSERT_EQ(offered.count(), 2);
    const QList<ImageSource> sources = offered.last().first().value<QList<ImageSource>>();
    // Only the image data is offered: one source, holding the PNG bytes and an empty file path.
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.first().data, png);
    EXPECT_TRUE(sources.first().filePath.isEmpty());

    // HTML with a text form goes into the text as plain "bold words" at the caret, and no images
    // are offered, so the signal count stays at 2.
    QMimeData html;
    html.setHtml(u"<b>bold</b> words"_s);
    html.setText(u"bold words"_s);
    m_editor.insertFromMimeData(&html);
    EXPECT_EQ(m_editor.toPlainText(), u"textbold words"_s);
    EXPECT_EQ(offered.count(), 2);
}
