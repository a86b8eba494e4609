/*
 * A QTextEdit subclass that edits a note's rich text and republishes the whole text as plain text
 * and RTF after each change. load fills the document with m_loading raised, so the contentsChanged
 * handler stays silent; after that every edit runs publishChanges. Key presses go first to list
 * continuation and marker removal, which work on the caret's line through currentLine and
 * replaceRange. Formatting commands collect the selection's fragments first and then restyle each
 * one inside a single edit block, so one undo reverts them all.
 */
#include "views/detail/NoteEditorView.h"

#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"
#include "views/detail/ImageSource.h"
#include "views/detail/ListMarkers.h"
#include "views/detail/MarkdownFormatProxy.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A range [start, end) of document positions and the character format it had when collected.
struct FormatSpan
{
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// The character formats of [start, end), one span per fragment, cut to the range.
QList<FormatSpan> formatSpans(const QTextDocument &document, int start, int end)
{
    QList<FormatSpan> spans;
    // Starts at the block holding start and stops at the first block that begins at or after end.
    // Example: a range 5..12 over fragments 0..8 and 8..20 yields spans 5..8 and 8..12.
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from < to)
                spans.append({from, to, fragment.charFormat()});
        }
    }
    return spans;
}

bool isPlainKey(const QKeyEvent *event, std::initializer_list<int> keys)
{
    // The keypad flag is ignored so Enter on the numeric pad counts as plain; Shift+Return and
    // other modified keys fall through to QTextEdit.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier && std::find(keys.begin(), keys.end(), event->key()) != keys.end();
}

} // namespace

NoteEditorView::NoteEditorView(QWidget *parent)
    : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The pane's background shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    document()->setDocumentMargin(textInset);
    document()->setDefaultFont(bodyFont());
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            publishChanges();
    });
}

QFont NoteEditorView::bodyFont() const
{
    QFont body = font();
    body.setPixelSize(bodyPixelSize);
    body.setBold(false);
    body.setItalic(false);
    return body;
}

void NoteEditorView::load(const QString &text, const std::optional<QByteArray> &formattedData)
{
    m_loading = true;
    // Turning undo off also clears its stack, so the previous note's edits cannot be undone into
    // this one.
    document()->setUndoRedoEnabled(false);
    document()->clear();
    // Resets the typing format so bold or italic left on from the previous note does not carry
    // over.
    setCurrentCharFormat(QTextCharFormat());
    const bool rich = formattedData && RtfReader::read(*formattedData, *document());
    if (!rich)
        setPlainText(text);
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
    m_loading = false;
    // Read here because the loading raised no published change.
    m_text = toPlainText();
    m_formattedData = rich ? formattedData : std::nullopt;
    m_edited = false;
}

void NoteEditorView::installCommands(MarkdownFormatProxy &proxy)
{
    // Each callback checks the QPointer first, so a proxy that outlives this editor does nothing.
    const QPointer<NoteEditorView> self(this);
    auto command = [self](void (NoteEditorView::*member)()) {
        return [self, member] {
            if (self)
                (self.data()->*member)();
        };
    };
    proxy.wrapSelection = [self](const QString &prefix, const QString &suffix) {
        if (self)
            self->wrapSelection(prefix, suffix);
    };
    proxy.toggleBoldSelection = command(&NoteEditorView::toggleBold);
    proxy.toggleItalicSelection = command(&NoteEditorView::toggleItalic);
    proxy.applyHeadingSelection = command(&NoteEditorView::applyHeading);
    proxy.toggleBulletListSelection = command(&NoteEditorView::applyBulletList);
    proxy.toggleNumberedListSelection = command(&NoteEditorView::applyNumberedList);
}

void NoteEditorView::keyPressEvent(QKeyEvent *event)
{
    if (isPlainKey(event, {Qt::Key_Return, Qt::Key_Enter}) && continueList()) {
        event->accept();
        return;
    }
    if (isPlainKey(event, {Qt::Key_Backspace}) && removeListPrefix()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool NoteEditorView::canInsertFromMimeData(const QMimeData *source) const
{
    return ImageSource::offersImages(*source) || source->hasText();
}

void NoteEditorView::insertFromMimeData(const QMimeData *source)
{
    if (ImageSource::offersImages(*source)) {
        Q_EMIT imagesOffered(ImageSource::fromMimeData(*source));
        return;
    }
    // Only the text: foreign fonts, colours and embedded objects have no place in the note.
    if (source->hasText())
        textCursor().insertText(source->text());
}

NoteEditorView::Line NoteEditorView::currentLine() const
{
    // characterCount includes the document's final separator, so length is the last valid caret
    // position.
    const int length = document()->characterCount() - 1;
    int location = qBound(0, textCursor().position(), length);
    // The caret at the very end stands on the character before it.
    if (location == length && length > 0)
        --location;
    const QTextBlock block = document()->findBlock(location);
    // Clamped so the last block's end never lies past the last valid cursor position.
    return {block.text(), block.position(), qMin(block.position() + block.length(), length)};
}

void NoteEditorView::replaceRange(int start, int end, const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    setTextCursor(cursor);
}

bool NoteEditorView::continueList()
{
    if (textCursor().hasSelection())
        return false;
    const Line line = currentLine();
    const QString trimmed = ListMarkers::trimHorizontal(line.text);
    if (const std::optional<QString> bullet = ListMarkers::bulletContinuation(line.text)) {
        // A line holding only its bullet ends the list: the whole line, its break included,
        // becomes a single break, so the marker disappears and the caret moves below it.
        if (trimmed == ListMarkers::trimHorizontal(*bullet))
            replaceRange(line.start, line.end, QStringLiteral("\n"));
        else
            textCursor().insertText(QLatin1Char('\n') + *bullet);
        return true;
    }
    const std::optional<QString> number = ListMarkers::numberedContinuation(line.text);
    if (!number)
        return false;
    if (ListMarkers::isEmptyNumberedItem(trimmed))
        replaceRange(line.start, line.end, QStringLiteral("\n"));
    else
        textCursor().insertText(QLatin1Char('\n') + *number);
    return true;
}

bool NoteEditorView::removeListPrefix()
{
    if (textCursor().hasSelection())
        return false;
    const Line line = currentLine();
    // Only a line that is nothing but a marker loses it, break included; on "• text" Backspace
    // keeps its usual behaviour.
    if (!ListMarkers::isBareMarker(ListMarkers::trimHorizontal(line.text)))
        return false;
    replaceRange(line.start, line.end, QString());
    return true;
}

void NoteEditorView::wrapSelection(const QString &prefix, const QString &suffix)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        cursor.insertText(prefix + suffix);
        // With no selection the caret lands between prefix and suffix, ready for typing.
        cursor.setPosition(cursor.position() - int(suffix.size()));
    } else {
        cursor.insertText(
            prefix + cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')) + suffix);
    }
    setTextCursor(cursor);
}

void NoteEditorView::toggleBold()
{
    toggleTrait(Trait::bold);
}

void NoteEditorView::toggleItalic()
{
    toggleTrait(Trait::italic);
}

void NoteEditorView::toggleTrait(Trait trait)
{
    auto toggled = [trait](QTextCharFormat format) {
        if (trait == Trait::bold)
            format.setFontWeight(format.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
        else
            format.setFontItalic(!format.fontItalic());
        return format;
    };
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        // Only what is typed next changes; the text does not, so nothing is written back.
        setCurrentCharFormat(toggled(currentCharFormat()));
        return;
    }
    // Each span toggles from its own format, so in a selection mixing bold and plain text each
    // part flips instead of all becoming the same.
    const QList<FormatSpan> spans = formatSpans(*document(), cursor.selectionStart(), cursor.selectionEnd());
    QTextCursor editing(document());
    editing.beginEditBlock();
    for (const FormatSpan &span : spans) {
        editing.setPosition(span.start);
        editing.setPosition(span.end, QTextCursor::KeepAnchor);
        editing.setCharFormat(toggled(span.format));
    }
    editing.endEditBlock();
}

void NoteEditorView::applyHeading()
{
    const QTextCursor cursor = textCursor();
    const int start = document()->findBlock(cursor.selectionStart()).position();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    // The range stops before the last block's break; a selection within one empty line gives start
    // equal to end, and nothing happens.
    const int end = last.position() + last.text().size();
    if (start >= end)
        return;
    const QList<FormatSpan> spans = formatSpans(*document(), start, end);
    QTextCursor editing(document());
    editing.beginEditBlock();
    for (const FormatSpan &span : spans) {
        QTextCharFormat format = span.format;
        format.clearProperty(QTextFormat::FontPointSize);
        format.setProperty(QTextFormat::FontPixelSize, headingPixelSize);
        format.setFontWeight(QFont::Bold);
        // A heading is one font over the whole paragraph: the system font, large and bold.
        format.setFontItalic(false);
        format.setFontFamilies(bodyFont().families());
        editing.setPosition(span.start);
        editing.setPosition(span.end, QTextCursor::KeepAnchor);
        editing.setCharFormat(format);
    }
    editing.endEditBlock();
}

void NoteEditorView::applyBulletList()
{
    applyListPrefix(false);
}

void NoteEditorView::applyNumberedList()
{
    applyListPrefix(true);
}

void NoteEditorView::applyListPrefix(bool numbered)
{
    QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;
    // A selection that ends at the start of a line does not reach into that line.
    const int selectionEnd = cursor.hasSelection() ? qMax(cursor.selectionStart(), cursor.selectionEnd() - 1)
                                                   : cursor.selectionEnd();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(selectionEnd);
    // Whether the replaced range includes the last line's break, which must be put back after the
    // joined lines.
    const bool endsWithBreak = last.next().isValid();
    QStringList lines;
    bool allBlank = true;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        lines.append(block.text());
        allBlank = allBlank && block.text().trimmed().isEmpty();
        if (block == last)
            break;
    }
    // With only blank lines the marker is inserted at the caret, replacing any selection, instead
    // of rewriting the lines.
    if (allBlank) {
        cursor.insertText(numbered ? ListMarkers::firstNumberPrefix : ListMarkers::bulletPrefix);
        setTextCursor(cursor);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i] = ListMarkers::listLine(i, lines[i], numbered);
    QString block = lines.join(QLatin1Char('\n'));
    if (endsWithBreak)
        block.append(QLatin1Char('\n'));
    const int start = first.position();
    // Example: for "a\nb\nc" with lines "a" and "b" chosen, the range is 0..4 and "• a\n• b\n"
    // goes back, leaving "c" on its own line.
    const int end = qMin(last.position() + last.length(), length);
    replaceRange(start, end, block);
    QTextCursor selecting = textCursor();
    // The rewritten lines stay selected, so a second command acts on the same lines.
    selecting.setPosition(start);
    selecting.setPosition(start + int(block.size()), QTextCursor::KeepAnchor);
    setTextCursor(selecting);
}

void NoteEditorView::publishChanges()
{
    m_text = toPlainText();
    // The RTF is rebuilt from the whole document on every change.
    m_formattedData = RtfWriter::write(*document());
    m_edited = true;
    Q_EMIT contentEdited(m_text, m_formattedData);
}
