#include "views/detail/CardText.h"

#include "services/text/RtfReader.h"
#include "views/detail/CardTextGroup.h"
#include "views/detail/DragSelectScroll.h"
#include "views/detail/ReadingPlace.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Measuring stops a little past the limit; a longer line is wider than any box anyway.
constexpr qsizetype measureChunk = 256;
constexpr qsizetype maxKnownWidths = 8;
constexpr int longParagraph = 10000;
// Enough lines of a long text to tell its height to within a line or two in a hundred.
constexpr qsizetype heightSample = 8000;
// What is built and laid out at once, with the rest of what comes in with a text, and in each
// later turn of the event loop: a few hundredths of a second of the main thread's time each,
// so that no turn keeps the window waiting for long; a turn also costs a layout and a paint of
// the window, so the parts are not smaller than that.
constexpr qsizetype shownAtOnce = 50000;
constexpr qsizetype shownPerTurn = 100000;
const QString markdownParagraphBreak = QStringLiteral("\n\n");
// A block that goes on with the paragraph of the block before it: a piece of a long paragraph.
constexpr int continuesParagraph = QTextFormat::UserProperty + 1;
// The room below a piece: none, whatever the next piece asks for above it, which alone decides
// where that piece starts.
constexpr qreal noRoomBelow = -100000;
// How much wider than its first word the room left in a row must be for the next piece to go on
// in it: a word that only just fits by one measure may not fit by another.
constexpr qreal joinTolerance = 1;
// A first word longer than this is not measured whole: it never fits in the rest of a row.
constexpr qsizetype longestJoinedWord = 200;
// The resolution at which Qt's document layout takes a line's height as it is.
constexpr int defaultDpi = 96;

// The font text in `format` is drawn in: what the format leaves open comes from the document.
QFont fontOf(const QTextCharFormat &format, const QTextBlock &block)
{
    return format.font().resolve(block.document()->defaultFont());
}

// The font a block's text begins in.
QFont firstFont(const QTextBlock &block)
{
    const QTextBlock::iterator first = block.begin();
    return fontOf(first.atEnd() ? block.charFormat() : first.fragment().charFormat(), block);
}

qsizetype lengthOf(const RichTextParagraph &paragraph)
{
    qsizetype length = 0;
    for (const RichTextRun &run : paragraph.runs)
        length += run.text.size();
    return length;
}

} // namespace

// The texts with content still to show, served in the order they asked, one part in each
// turn of the event loop, however many texts there are.
class CardTextTurns : public QObject
{
public:
    static CardTextTurns &instance()
    {
        static CardTextTurns *const turns = new CardTextTurns;
        return *turns;
    }

    void add(CardText *text)
    {
        if (!m_texts.contains(text))
            m_texts.append(text);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void remove(CardText *text) { m_texts.removeAll(text); }

private:
    CardTextTurns()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &CardTextTurns::serveOne);
    }

    void serveOne()
    {
        if (m_texts.isEmpty())
            return;
        CardText *text = m_texts.first();
        if (!text->showNextPart())
            m_texts.removeAll(text);
        if (!m_texts.isEmpty())
            m_timer.start();
    }

    QList<CardText *> m_texts;
    QTimer m_timer;
};

CardText::CardText(const QFont &font, qreal lineSpacing, QWidget *parent)
    : QTextEdit(parent)
    , m_font(font)
    , m_lineSpacing(lineSpacing)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // Read, not edited: no text cursor, also when the text has the focus (as after a Save).
    // Select All and Copy still work from the keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepScrollBarsStill();
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (!m_takingContent)
            madeSelection();
    });
    new DragSelectScroll(this);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainContent(QString());
}

CardText::~CardText()
{
    CardTextTurns::instance().remove(this);
}

// QTextEdit gives its scroll bars the room by which its document outgrew its viewport when it
// last compared the two: at another width, or before the height was fitted to the text, which
// the resize here does without comparing again. That stale room let the wheel, a drag-select
// and the caret slide the text inside its box, under the caption and off its left edge. The
// viewport is as large as the document, so there is nothing to scroll.
void CardText::keepScrollBarsStill()
{
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QAbstractSlider::rangeChanged, bar, [bar] { bar->setRange(0, 0); });
}

// The wheel scrolls whatever the text sits in. Ctrl with it would otherwise zoom this text
// alone, out of the size its box was fitted to.
void CardText::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void CardText::setTextColor(const ColorPair &color)
{
    m_color = color;
    viewport()->update();
}

// A text is shown from inside a show, a move or a resize of the widget, while Qt may be walking
// a copy of the widget's children: a document deleted there at once was a dangling child.
void CardText::discard(QTextDocument *document)
{
    if (document)
        document->deleteLater();
}

QTextDocument *CardText::newDocument()
{
    auto *document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_font);
    document->setDocumentMargin(0);
    return document;
}

// A part is built in a document of its own, never shown, and given its spacing there: a pass
// over its paragraphs before anything is laid out.
std::unique_ptr<QTextDocument> CardText::build(const Content &content, bool firstContinues) const
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_font);
    document->setDocumentMargin(0);
    switch (content.kind) {
    case Content::Kind::plain:
        document->setPlainText(content.text);
        break;
    case Content::Kind::markdown:
        document->setMarkdown(content.text, QTextDocument::MarkdownNoHTML);
        break;
    case Content::Kind::rich:
        content.rich.toQTextDocument(*document);
        break;
    }
    const bool pieces = hasPieces();
    QTextBlockFormat spacing;
    spacing.setTopMargin(0);
    spacing.setBottomMargin(pieces ? noRoomBelow : 0);
    if (m_lineSpacing > 0)
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    if (!pieces)
        return document;
    QTextBlockFormat piece;
    piece.setProperty(continuesParagraph, true);
    int number = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
        const bool continues = number == 0
            ? firstContinues
            : m_pieces || std::binary_search(content.continued.cbegin(), content.continued.cend(), number);
        if (continues)
            QTextCursor(block).mergeBlockFormat(piece);
    }
    return document;
}

bool CardText::hasPieces() const
{
    return m_pieces || !m_source.continued.isEmpty();
}

void CardText::setContent(const Content &content, Start start)
{
    if (m_waitingForView) {
        m_waitingForView = false;
        watchAncestors(false);
    }
    m_selectedWhole = false;
    m_source = content;
    m_sampleHeights.clear();
    m_sourceLength = 0;
    if (content.kind == Content::Kind::rich) {
        for (const RichTextParagraph &paragraph : content.rich.paragraphs())
            m_sourceLength += lengthOf(paragraph) + 1;
        m_sourceLength = qMax<qsizetype>(0, m_sourceLength - 1);
    } else {
        m_sourceLength = content.text.size();
    }
    showFromStart(start == Start::now ? shownAtOnce : 0);
}

void CardText::showFromStart(qsizetype now)
{
    const QScopedValueRollback taking(m_takingContent, true);
    CardTextTurns::instance().remove(this);
    // QTextEdit lays out a document it is given at once, and again at its own width: it is
    // given an empty one, which the content then enters a part at a time, each laid out once.
    QTextDocument *shown = newDocument();
    const QPointer<QTextDocument> previous = document();
    setDocument(shown);
    if (previous != shown)
        discard(previous);
    m_next = 0;
    m_shownSource = 0;
    m_windowStart = 0;
    m_windowEnd = 0;
    setTopSpace(0);
    // The place of the content's first block.
    shown->firstBlock().setVisible(false);
    m_heights.clear();
    if (now > 0)
        showPart(now);
    else
        fitHeight();
    keepSelectedWhole();
    if (!allShown() && !m_waitingForView)
        CardTextTurns::instance().add(this);
}

bool CardText::isLong() const
{
    return m_sourceLength > shownAtOnce;
}

bool CardText::allBuilt() const
{
    const qsizetype end =
        m_source.kind == Content::Kind::rich ? m_source.rich.paragraphs().size() - 1 : m_source.text.size();
    return m_next > end;
}

bool CardText::allShown() const
{
    return allBuilt() && !hasHiddenAbove() && !hasHiddenBelow();
}

bool CardText::hasHiddenBelow() const
{
    return m_windowEnd < builtBlocks();
}

int CardText::builtBlocks() const
{
    return document()->blockCount() - (allBuilt() ? 0 : 1);
}

int CardText::builtEnd() const
{
    const QTextDocument *shown = document();
    return allBuilt() ? shown->characterCount() - 1 : qMax(0, shown->lastBlock().position() - 1);
}

bool CardText::hasHiddenAbove() const
{
    return m_windowStart > 0;
}

qsizetype CardText::remainingLength() const
{
    return qMax<qsizetype>(0, m_sourceLength - m_shownSource);
}

CardText::Part CardText::partAt(qsizetype from, qsizetype length) const
{
    Part part{{m_source.kind, {}, {}, {}}, from, 0};
    if (m_source.kind == Content::Kind::rich) {
        const QList<RichTextParagraph> &paragraphs = m_source.rich.paragraphs();
        const QList<qsizetype> &continued = m_source.continued;
        part.firstContinues = from > 0 && std::binary_search(continued.cbegin(), continued.cend(), from);
        for (; part.next < paragraphs.size(); ++part.next) {
            const qsizetype added = lengthOf(paragraphs[part.next]) + 1;
            if (part.next > from && part.length + added > length)
                break;
            if (part.next > from)
                part.content.rich.appendParagraph();
            if (part.next > from && std::binary_search(continued.cbegin(), continued.cend(), part.next))
                part.content.continued.append(part.next - from);
            for (const RichTextRun &run : paragraphs[part.next].runs)
                part.content.rich.appendText(run.text, run.format);
            part.length += added;
        }
        return part;
    }
    // A plain text's lines are its paragraphs; a Markdown text's paragraphs stand between blank
    // lines, and no inline span reaches over one.
    const bool markdown = m_source.kind == Content::Kind::markdown;
    const QString &text = m_source.text;
    const QString breakAt = markdown ? markdownParagraphBreak : QStringLiteral("\n");
    qsizetype end = text.size();
    if (from + length < text.size()) {
        // The paragraphs that fit, else the one paragraph longer than that.
        qsizetype found = text.lastIndexOf(breakAt, from + length);
        if (found < from)
            found = text.indexOf(breakAt, from + length);
        if (found >= 0)
            end = found;
    }
    part.content.text = text.mid(from, end - from);
    part.firstContinues = m_pieces && from > 0;
    part.next = end + breakAt.size();
    part.length = qMin(part.next, text.size()) - from;
    return part;
}

// The blocks come in at the end of the shown ones. A piece of a paragraph is laid out once the
// piece before it is, to go on in its last row.
//
// Each block takes the place of the hidden empty block that ends the document while content is to
// come, and leaves a new one after it: a block added after the last one would make the layout lay
// that one out again.
void CardText::showPart(qsizetype length)
{
    const QScopedValueRollback taking(m_takingContent, true);
    const Part taken = partAt(m_next, length);
    m_next = taken.next;
    m_shownSource += taken.length;
    const std::unique_ptr<QTextDocument> part = build(taken.content, taken.firstContinues);
    QTextDocument *shown = document();
    QTextCursor end(shown->lastBlock());
    const bool pieces = hasPieces();
    if (!pieces)
        end.beginEditBlock();
    for (QTextBlock block = part->firstBlock(); block.isValid(); block = block.next()) {
        QTextBlock place = shown->lastBlock();
        QTextBlockFormat format = block.blockFormat();
        if (format.boolProperty(continuesParagraph))
            format = joinedFormat(place.previous(), format, block.text(), firstFont(block));
        if (pieces)
            end.beginEditBlock();
        end.setBlockFormat(format);
        // A block's own character format sits on the separator that ends the block before it,
        // and setting it has that block shaped again: it is set only where it gives an empty
        // block its height.
        if (block.length() == 1)
            end.setBlockCharFormat(block.charFormat());
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            end.insertText(fragment.fragment().text(), fragment.fragment().charFormat());
        keepShapes(end.block(), block.length());
        if (block.next().isValid() || !allBuilt()) {
            end.insertBlock();
            end.block().setVisible(false);
        }
        place.setVisible(true);
        if (pieces)
            end.endEditBlock();
    }
    if (!pieces)
        end.endEditBlock();
    m_windowEnd = builtBlocks();
    // A layout of the shown widget may have measured the text meanwhile.
    m_heights.clear();
    fitHeight();
    keepSelectedWhole();
}

// The blocks hidden below the shown ones come first, then the content still to be built, then
// the blocks hidden above.
bool CardText::showNextPart()
{
    if (allShown() || m_waitingForView)
        return false;
    if (hasHiddenBelow()) {
        for (qsizetype shown = 0; hasHiddenBelow() && shown < shownPerTurn;) {
            shown += windowBlock(m_windowEnd).length();
            showBlockBelow();
        }
    } else if (!allBuilt()) {
        showPart(shownPerTurn);
    } else {
        showBlocksAbove(shownPerTurn);
    }
    m_heights.clear();
    fitHeight();
    if (ReadingPlace *place = readingPlace())
        place->keep();
    return !allShown();
}

QTextBlock CardText::windowBlock(int number) const
{
    return document()->findBlockByNumber(number);
}

ReadingPlace *CardText::readingPlace() const
{
    return ReadingPlace::of(this);
}

void CardText::setTopSpace(int space)
{
    if (space == m_topSpace)
        return;
    m_topSpace = space;
    setViewportMargins(0, space, 0, 0);
}

// Hidden blocks take no room in the document and are drawn nowhere; one shown again is laid out
// where it stands.
void CardText::showBlock(QTextBlock block)
{
    block.setVisible(true);
    if (!joinToPieceBefore(block))
        document()->markContentsDirty(block.position(), block.length());
}

void CardText::showBlockBelow()
{
    showBlock(windowBlock(m_windowEnd));
    ++m_windowEnd;
}

// Top down, so that each piece of a paragraph comes after the one before it; the first of them
// goes on from a piece still hidden, and keeps its place in a row until that one is shown.
void CardText::showBlocksAbove(qsizetype budget)
{
    QTextBlock first = windowBlock(m_windowStart - 1);
    for (qsizetype taken = first.length();
         first.previous().isValid() && taken + first.previous().length() <= budget;) {
        first = first.previous();
        taken += first.length();
    }
    const QTextBlock formerFirst = windowBlock(m_windowStart);
    for (QTextBlock block = first; block != formerFirst; block = block.next())
        showBlock(block);
    m_windowStart = first.blockNumber();
    joinToPieceBefore(formerFirst);
    setTopSpace(qCeil(estimatedHeight(viewport()->width(), first.position())));
}

void CardText::startWindowAt(int first, bool showFirst)
{
    QTextDocument *shown = document();
    int number = 0;
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next(), ++number)
        block.setVisible(showFirst && number == first);
    m_windowStart = first;
    m_windowEnd = showFirst ? first + 1 : first;
    const int width = viewport()->width();
    setTopSpace(qCeil(estimatedHeight(width, windowBlock(first).position())));
    if (shown->textWidth() != width)
        shown->setTextWidth(width);
    else
        shown->markContentsDirty(0, shown->characterCount());
    m_heights.clear();
    if (ReadingPlace *place = readingPlace())
        place->watch(this);
    CardTextTurns::instance().add(this);
}

// The block read is laid out now; without a place read in this text, only what the view shows of
// it (the reading place lays that out), or, outside a scroll area with one, the first block.
void CardText::layOutAgain()
{
    ReadingPlace *place = readingPlace();
    const int read = place ? place->positionIn(this) : -1;
    if (read >= 0)
        startWindowAt(document()->findBlock(read).blockNumber(), true);
    else
        startWindowAt(0, !place);
    if (place)
        place->showAtOnce(this);
}

bool CardText::showLinesFrom(int position, int height)
{
    if (!isLong() || m_next == 0 || m_waitingForView)
        return false;
    QTextDocument *shown = document();
    const QTextBlock block = shown->findBlock(qBound(0, position, builtEnd()));
    const int number = block.blockNumber();
    const auto charactersBetween = [&](int from, int to) {
        return windowBlock(to).position() - windowBlock(from).position();
    };
    const bool inWindow = number >= m_windowStart && number < m_windowEnd;
    bool laidOut = false;
    if (!inWindow && number >= m_windowEnd && charactersBetween(m_windowEnd, number) <= shownPerTurn) {
        while (m_windowEnd <= number)
            showBlockBelow();
        laidOut = true;
    } else if (!inWindow && number < m_windowStart &&
               charactersBetween(number, m_windowStart) <= shownPerTurn) {
        showBlocksAbove(charactersBetween(number, m_windowStart));
        laidOut = true;
    } else if (!inWindow) {
        startWindowAt(number, true);
        laidOut = true;
    }
    const qreal bottom = lineTop(position) - m_topSpace + height;
    while (hasHiddenBelow() && shown->size().height() < bottom) {
        showBlockBelow();
        laidOut = true;
    }
    if (laidOut) {
        m_heights.clear();
        fitHeight();
    }
    return laidOut;
}

// A paragraph many screens long keeps its shaped text: painting a few of its lines, or
// placing the caret in it, would otherwise shape all of it again each time.
void CardText::keepShapes(const QTextBlock &block, int length)
{
    if (length > longParagraph)
        block.layout()->setCacheEnabled(true);
}

void CardText::setPlainContent(const QString &text, Start start)
{
    setContent({Content::Kind::plain, text, {}, {}}, start);
}

void CardText::setPlainContentWhenNear(const QString &text)
{
    setContent({Content::Kind::plain, text, {}, {}}, Start::inTurn);
    CardTextTurns::instance().remove(this);
    m_waitingForView = true;
    watchAncestors(true);
    showIfNear();
}

// Scrolling moves the scrolled widget, not this one: each ancestor up to the scroll area's
// viewport tells of its moves and resizes.
void CardText::watchAncestors(bool watch)
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (watch)
            ancestor->installEventFilter(this);
        else
            ancestor->removeEventFilter(this);
        if (qobject_cast<QAbstractScrollArea *>(ancestor->parentWidget()))
            break; // the viewport
    }
}

bool CardText::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waitingForView &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        showIfNear();
    return QTextEdit::eventFilter(watched, event);
}

void CardText::moveEvent(QMoveEvent *event)
{
    QTextEdit::moveEvent(event);
    showIfNear();
}

void CardText::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    showIfNear();
}

void CardText::focusInEvent(QFocusEvent *event)
{
    if (m_waitingForView)
        showWaiting();
    QTextEdit::focusInEvent(event);
}

// Near: within one height of the view above or below it; the view is the viewport of the
// scroll area it is in, else its window.
void CardText::showIfNear()
{
    if (!m_waitingForView || !isVisible())
        return;
    QWidget *view = window();
    for (QWidget *widget = this; widget && widget != view; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(widget->parentWidget()) && widget != this) {
            view = widget;
            break;
        }
        // Until its layouts have settled, where it sits says nothing: one not placed yet sits
        // at the top, and one whose boxes have not grown to it yet overflows them.
        const bool scrolled = qobject_cast<QAbstractScrollArea *>(widget->parentWidget()->parentWidget());
        if (!widget->testAttribute(Qt::WA_Moved) ||
            (!scrolled && !widget->parentWidget()->rect().contains(widget->geometry())))
            return;
    }
    const QRect near = view->rect().adjusted(0, -view->height(), 0, view->height());
    if (near.intersects(QRect(mapTo(view, QPoint(0, 0)), size())))
        showWaiting();
}

// As given, with the selection it has meanwhile (a Select All of its group takes it in).
void CardText::showWaiting()
{
    m_waitingForView = false;
    watchAncestors(false);
    showFromStart(shownAtOnce);
}

// What is not laid out yet is as tall as the lines laid out at that width say, once they are
// as many as a sample's, else as a laid-out sample of the text says.
qreal CardText::estimatedHeight(int width, qsizetype characters) const
{
    if (characters <= 0)
        return 0;
    const QTextDocument *shown = document();
    const qsizetype laidOut = hasHiddenBelow() || !allBuilt()
        ? windowBlock(m_windowEnd).position() - windowBlock(m_windowStart).position()
        : builtEnd() - windowBlock(m_windowStart).position();
    if (shown->textWidth() == width && laidOut >= heightSample)
        return shown->size().height() * characters / laidOut;
    const QString sample = sampleText();
    return sample.isEmpty() ? 0 : sampleHeight(width, sample) * characters / sample.size();
}

// The characters of the hidden blocks below the shown ones, and of the content still to build.
qsizetype CardText::charactersBelow() const
{
    const qsizetype hidden = hasHiddenBelow() ? builtEnd() - windowBlock(m_windowEnd).position() : 0;
    return hidden + remainingLength();
}

// The sample is laid out once at the text's own width; at the other widths that layouts ask
// about while they settle (a text of megabytes is asked at half a dozen as it is shown) its
// height is the one at its own width, as much lower as the width is wider.
qreal CardText::sampleHeight(int width, const QString &sample) const
{
    const auto known = m_sampleHeights.constFind(width);
    if (known != m_sampleHeights.cend())
        return *known;
    if (width != this->width() && !m_sampleHeights.isEmpty() && width > 0) {
        const auto laidOut = m_sampleHeights.constBegin();
        return laidOut.value() * laidOut.key() / width;
    }
    QTextDocument laidOut;
    laidOut.setUndoRedoEnabled(false);
    laidOut.setDefaultFont(m_font);
    laidOut.setDocumentMargin(0);
    laidOut.setPlainText(sample);
    if (m_lineSpacing > 0) {
        QTextBlockFormat spacing;
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
        QTextCursor all(&laidOut);
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spacing);
    }
    laidOut.setTextWidth(width);
    const qreal height = laidOut.size().height();
    m_sampleHeights.insert(width, height);
    return height;
}

// The first characters of the content, shown or not.
QString CardText::sampleText() const
{
    if (m_source.kind != Content::Kind::rich)
        return m_source.text.left(heightSample);
    QString sample;
    for (const RichTextParagraph &paragraph : m_source.rich.paragraphs()) {
        if (sample.size() >= heightSample)
            break;
        if (!sample.isEmpty())
            sample += QLatin1Char('\n');
        for (const RichTextRun &run : paragraph.runs)
            sample += run.text.left(heightSample);
    }
    return sample.left(heightSample);
}

int CardText::positionAt(QPoint point) const
{
    const QTextDocument *shown = document();
    const int last = builtEnd();
    const int windowTop = windowBlock(m_windowStart).position();
    if (point.y() < m_topSpace && m_topSpace > 0)
        return int(qint64(windowTop) * qMax(0, point.y()) / m_topSpace);
    const qreal y = point.y() - m_topSpace;
    const qreal laidOut = shown->size().height();
    if (y >= laidOut && hasHiddenBelow()) {
        const qreal perCharacter = estimatedHeight(viewport()->width(), 1);
        const qsizetype beyond = perCharacter > 0 ? qsizetype((y - laidOut) / perCharacter) : 0;
        return int(qMin<qsizetype>(last, windowBlock(m_windowEnd).position() + beyond));
    }
    return hitPosition(QPointF(point.x(), y));
}

int CardText::lineTop(int position) const
{
    const QTextDocument *shown = document();
    const QTextBlock block = shown->findBlock(position);
    if (block.isValid() && block.isVisible() && block.layout()->lineCount() > 0) {
        const QTextLayout *lines = block.layout();
        QTextLine line = lines->lineForTextPosition(position - block.position());
        if (!line.isValid())
            line = lines->lineAt(lines->lineCount() - 1);
        return m_topSpace + qFloor(shown->documentLayout()->blockBoundingRect(block).top() + line.y());
    }
    const int windowTop = windowBlock(m_windowStart).position();
    if (block.isValid() && position < windowTop)
        return windowTop > 0 ? int(qint64(m_topSpace) * position / windowTop) : 0;
    const int windowBottom = hasHiddenBelow() ? windowBlock(m_windowEnd).position() : builtEnd();
    return m_topSpace +
        qCeil(shown->size().height() +
              estimatedHeight(viewport()->width(), qMax(0, position - windowBottom)));
}

bool CardText::joinToPieceBefore(const QTextBlock &block)
{
    const QTextBlock before = block.previous();
    if (!block.isValid() || !block.blockFormat().boolProperty(continuesParagraph) || !before.isVisible())
        return false;
    const QTextBlockFormat format = block.blockFormat();
    const QTextBlockFormat joined = joinedFormat(before, format, block.text(), firstFont(block));
    if (joined.textIndent() == format.textIndent() && joined.topMargin() == format.topMargin())
        return false;
    QTextCursor(block).setBlockFormat(joined);
    return true;
}

// One paragraph goes on after a blank in the row its last word ended in while the next word fits:
// the piece starts there, indented by what the row holds, and raised into it.
QTextBlockFormat CardText::joinedFormat(const QTextBlock &before, QTextBlockFormat format, QStringView text,
                                        const QFont &font) const
{
    format.setTextIndent(0);
    format.setTopMargin(0);
    if (!before.isValid() || !before.isVisible())
        return format;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    layout->blockBoundingRect(before); // lays it out, if it is not yet
    const QTextLayout *lines = before.layout();
    if (lines->lineCount() == 0)
        return format;
    const QTextLine last = lines->lineAt(lines->lineCount() - 1);
    QTextCursor end(before);
    end.movePosition(QTextCursor::EndOfBlock);
    const qreal blank = QFontMetricsF(fontOf(end.charFormat(), before)).horizontalAdvance(QLatin1Char(' '));
    const qreal indent = last.x() + last.naturalTextWidth() + blank;
    const qsizetype wordEnd = text.indexOf(QLatin1Char(' '));
    const QStringView word = text.left(wordEnd < 0 ? qMin(text.size(), longestJoinedWord) : wordEnd);
    if (QFontMetricsF(font).horizontalAdvance(word.toString()) + joinTolerance >
        document()->textWidth() - indent)
        return format;
    // How far the document goes down after a line, as its layout works it out.
    const QPaintDevice *device = layout->paintDevice();
    const qreal scaling = device ? device->logicalDpiY() / qreal(defaultDpi) : 1;
    const qreal rowHeight =
        before.blockFormat().lineHeight(qCeil(last.ascent() + last.descent() + last.leading()), scaling);
    format.setTextIndent(indent);
    format.setTopMargin(-rowHeight);
    return format;
}

int CardText::hitPosition(QPointF point) const
{
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int hit = layout->hitTest(point, Qt::FuzzyHit);
    const QTextBlock next = document()->findBlock(hit).next();
    if (!next.isValid() || !next.isVisible() || next.blockFormat().topMargin() >= 0)
        return hit;
    const QTextLine first = next.layout()->lineAt(0);
    if (!first.isValid())
        return hit;
    const QRectF rect = layout->blockBoundingRect(next);
    const qreal top = rect.top() + first.y();
    const bool inSharedRow = point.y() >= top && point.y() < top + first.height() + m_lineSpacing;
    if (!inSharedRow || point.x() < rect.left() + first.x())
        return hit;
    return next.position() + first.xToCursor(point.x() - rect.left());
}

void CardText::followIntoPiece(QPointF point, bool keepAnchor)
{
    const QPointF inDocument = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    const int position = hitPosition(inDocument);
    QTextCursor cursor = textCursor();
    if (position == hit || cursor.position() != hit)
        return;
    cursor.setPosition(position, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

// A press that leaves nothing selected is a selection made, an empty one, also where the
// selection was empty before (where none of the content had come in yet). One in a selection
// keeps it: it may be dragged away.
void CardText::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    followIntoPiece(event->position(), event->modifiers() & Qt::ShiftModifier);
    if (!textCursor().hasSelection())
        madeSelection();
}

void CardText::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        followIntoPiece(event->position(), true);
}

void CardText::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    const QPointF inDocument =
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = hitPosition(inDocument);
    if (event->button() != Qt::LeftButton ||
        position == document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
}

void CardText::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::SelectAll) {
        event->accept();
        selectAllOfGroup();
        return;
    }
    if (event == QKeySequence::Copy) {
        event->accept();
        copySelection();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// The menu's Select All and Copy are the text control's own, which know nothing of the group:
// they do what the keys do.
void CardText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1StringView("select-all")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &CardText::selectAllOfGroup);
            action->setEnabled(true);
        } else if (action->objectName() == QLatin1StringView("edit-copy")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &CardText::copySelection);
            action->setEnabled(selectionHolder() != nullptr);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Select All reaches every text of the group; the selection the platform keeps for a middle
// click takes what a copy would.
void CardText::selectAllOfGroup()
{
    if (m_group)
        m_group->selectAll();
    else
        selectWhole();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

// All selected, a copy gives all, also from a text none of whose content has come in yet (with
// nothing of its own selected). A text the keyboard came to with nothing selected gives the
// selection shown in another.
void CardText::copySelection()
{
    if (const CardText *holder = selectionHolder())
        QGuiApplication::clipboard()->setMimeData(holder->createMimeDataFromSelection());
}

const CardText *CardText::selectionHolder() const
{
    if (holdsSelection())
        return this;
    return m_group ? m_group->selectionHolder() : nullptr;
}

bool CardText::holdsSelection() const
{
    return m_selectedWhole || textCursor().hasSelection();
}

void CardText::selectWhole()
{
    selectAll();
    m_selectedWhole = true;
}

void CardText::clearSelection()
{
    m_selectedWhole = false;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

void CardText::madeSelection()
{
    m_selectedWhole = false;
    Q_EMIT selectionMade();
}

// Content comes in where a selection of the whole ends: the selection grows with it where it
// held some content, but one made while the text was still empty stays empty.
void CardText::keepSelectedWhole()
{
    if (m_selectedWhole)
        selectAll();
}

void CardText::setMarkdownContent(const QString &markdown, Start start)
{
    setContent({Content::Kind::markdown, markdown, {}, {}}, start);
}

bool CardText::setRichContent(QByteArrayView rtf)
{
    std::optional<RichTextDocument> rich = RtfReader::read(rtf);
    if (!rich)
        return false;
    setRichContent(*rich);
    return true;
}

void CardText::setRichContent(const RichTextDocument &rich, Start start, const QList<qsizetype> &continued)
{
    setContent({Content::Kind::rich, {}, rich, continued}, start);
}

// A selection's text with its line breaks as they were written, and a blank between two pieces
// of a paragraph: QTextCursor gives paragraph and line separators, and blanks that do not break
// as non-breaking spaces.
QString CardText::written(const QTextDocument &document, int from, int to)
{
    QTextCursor selection(document.findBlock(from));
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    QString text = selection.selectedText();
    for (qsizetype at = text.indexOf(QChar::ParagraphSeparator); at >= 0;
         at = text.indexOf(QChar::ParagraphSeparator, at + 1)) {
        const QTextBlock next = document.findBlock(from + int(at) + 1);
        text[at] = next.blockFormat().boolProperty(continuesParagraph) ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

// With the blocks not built yet, as a selection of them would give them.
QString CardText::writtenText() const
{
    const QTextDocument *shown = document();
    QString text = m_next > 0 ? written(*shown, 0, builtEnd()) : QString();
    if (!allBuilt()) {
        const Part rest = partAt(m_next, m_sourceLength + 1);
        const std::unique_ptr<QTextDocument> built = build(rest.content, rest.firstContinues);
        if (m_next > 0)
            text += rest.firstContinues ? QLatin1Char(' ') : QLatin1Char('\n');
        text += written(*built, 0, built->characterCount() - 1);
    }
    return text;
}

// While part of the text is still to be laid out, a selection of all that is shown is a
// selection of all of it.
QMimeData *CardText::createMimeDataFromSelection() const
{
    if (m_group && m_group->isAllSelected()) {
        auto *data = new QMimeData;
        data->setText(m_group->writtenText());
        return data;
    }
    const QTextCursor selection = textCursor();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const bool all = m_selectedWhole ||
        (!allBuilt() && selection.selectionStart() == 0 && selection.selectionEnd() == end.position());
    if (!hasPieces() && !all)
        return QTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(all ? writtenText()
                      : written(*document(), selection.selectionStart(), selection.selectionEnd()));
    return data;
}

void CardText::setStrikes(const QList<Strike> &strikes, const QColor &color)
{
    m_strikes = strikes;
    m_strikeColor = color;
    viewport()->update();
}

int CardText::idealWidth(int limit) const
{
    const QFontMetricsF metrics(m_font);
    // Measured in place, a part at a time, and no further than the limit.
    const auto measure = [&metrics, limit](QStringView text, qreal &width) {
        for (qsizetype from = 0; from < text.size() && width < limit; from += measureChunk)
            width += metrics.horizontalAdvance(text.mid(from, measureChunk).toString());
    };
    qreal widest = 0;
    if (m_source.kind == Content::Kind::rich) {
        for (const RichTextParagraph &paragraph : m_source.rich.paragraphs()) {
            qreal width = 0;
            for (const RichTextRun &run : paragraph.runs)
                measure(run.text, width);
            widest = std::max(widest, width);
        }
    } else {
        for (const QStringView line : QStringView(m_source.text).tokenize(QLatin1Char('\n'))) {
            if (widest >= limit)
                break;
            qreal width = 0;
            measure(line, width);
            widest = std::max(widest, width);
        }
    }
    return qMin(limit, qCeil(widest) + 2);
}

QSize CardText::sizeHint() const
{
    const int width = qMax(100, this->width());
    return {width, heightForWidth(width)};
}

QSize CardText::minimumSizeHint() const
{
    return {0, heightForWidth(qMax(100, width()))};
}

bool CardText::hasHeightForWidth() const
{
    return true;
}

int CardText::heightForWidth(int width) const
{
    // Layouts ask often, and mostly for the same few widths: a long text is laid out again
    // only for a width not asked before. It stays at that width until it is painted.
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend())
        return *known;
    if (m_heights.size() >= maxKnownWidths)
        m_heights.clear();
    QTextDocument *doc = document();
    const bool nothingShown = m_next == 0 && !allBuilt();
    const bool laidOutElsewhere = isLong() && doc->textWidth() != width;
    int height = 0;
    if (nothingShown || laidOutElsewhere) {
        // Not laid out at that width: a layout there would cost as much as the one shown.
        height = qCeil(estimatedHeight(width, m_sourceLength)) + 1;
    } else {
        // Setting the width lays the whole text out again, even when it is the same.
        if (doc->textWidth() != width)
            doc->setTextWidth(width);
        height = qCeil(m_topSpace + doc->size().height() + estimatedHeight(width, charactersBelow()));
    }
    m_heights.insert(width, height);
    return height;
}

void CardText::resizeEvent(QResizeEvent *event)
{
    // QTextEdit lays its whole text out again on every resize, also when only the height
    // changed, as it does each time the text is fitted. Only a new width needs a new layout.
    QAbstractScrollArea::resizeEvent(event);
    QTextDocument *shown = document();
    if (shown->textWidth() != viewport()->width()) {
        m_heights.clear();
        if (isLong() && m_next > 0)
            layOutAgain();
        else
            shown->setTextWidth(viewport()->width());
    }
    fitHeight();
}

void CardText::fitHeight()
{
    const int height = heightForWidth(width());
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void CardText::paintEvent(QPaintEvent *event)
{
    if (m_color.isValid()) {
        const QColor wanted = m_color.color();
        if (palette().color(QPalette::Text) != wanted) {
            QPalette colours = palette();
            colours.setColor(QPalette::Text, wanted);
            setPalette(colours);
        }
    }
    // A layout may have measured the text at another width last. A long one is only ever
    // estimated there, and laid out again when it gets a new width.
    if (document()->textWidth() != viewport()->width() && !isLong())
        document()->setTextWidth(viewport()->width());
    QTextEdit::paintEvent(event);
    if (!m_strikes.isEmpty())
        paintStrikes(event->rect());
}

// Only the lines in view are walked, and for each only the strikes that reach into it.
void CardText::paintStrikes(const QRect &exposed)
{
    QPainter painter(viewport());
    painter.setPen(QPen(m_strikeColor, 1));
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRectF area = QRectF(exposed).translated(-offset);
    const int firstPosition = qMax(0, layout->hitTest(area.topLeft(), Qt::FuzzyHit));
    for (QTextBlock block = document()->findBlock(firstPosition); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        if (blockRect.top() > area.bottom())
            break;
        const QTextLayout *text = block.layout();
        const int lineCount = text->lineCount();
        // The first line that reaches into the area: lines go down the block in order.
        int first = 0;
        int last = lineCount;
        while (first < last) {
            const int middle = (first + last) / 2;
            const QTextLine line = text->lineAt(middle);
            if (blockRect.top() + line.y() + line.height() < area.top())
                first = middle + 1;
            else
                last = middle;
        }
        for (int i = first; i < lineCount; ++i) {
            const QTextLine line = text->lineAt(i);
            if (blockRect.top() + line.y() > area.bottom())
                break;
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            auto strike = std::lower_bound(m_strikes.cbegin(), m_strikes.cend(), lineStart,
                                           [](const Strike &s, int position) { return s.end <= position; });
            for (; strike != m_strikes.cend() && strike->start < lineEnd; ++strike) {
                const int from = qMax(strike->start, lineStart);
                const int to = qMin(strike->end, lineEnd);
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from - block.position());
                const qreal x2 = line.cursorToX(to - block.position());
                const qreal y = blockRect.top() + line.y() + line.ascent() * 0.65;
                painter.drawLine(QPointF(offset.x() + blockRect.left() + x1, offset.y() + y),
                                 QPointF(offset.x() + blockRect.left() + x2, offset.y() + y));
            }
        }
    }
}
