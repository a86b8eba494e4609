#include "views/detail/CardText.h"

#include "services/text/RtfReader.h"
#include "views/detail/DragSelectScroll.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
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
std::unique_ptr<QTextDocument> CardText::build(const Content &content) const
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
    QTextBlockFormat spacing;
    spacing.setTopMargin(0);
    spacing.setBottomMargin(0);
    if (m_lineSpacing > 0)
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    return document;
}

void CardText::setContent(const Content &content, Start start)
{
    if (m_waitingForView) {
        m_waitingForView = false;
        watchAncestors(false);
    }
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
    m_heights.clear();
    if (now > 0)
        showPart(now);
    else
        fitHeight();
    if (!allShown() && !m_waitingForView)
        CardTextTurns::instance().add(this);
}

bool CardText::isLong() const
{
    return m_sourceLength > shownAtOnce;
}

bool CardText::allShown() const
{
    const qsizetype end =
        m_source.kind == Content::Kind::rich ? m_source.rich.paragraphs().size() - 1 : m_source.text.size();
    return m_next > end;
}

qsizetype CardText::remainingLength() const
{
    return qMax<qsizetype>(0, m_sourceLength - m_shownSource);
}

CardText::Part CardText::partAt(qsizetype from, qsizetype length) const
{
    Part part{{m_source.kind, {}, {}}, from, 0};
    if (m_source.kind == Content::Kind::rich) {
        const QList<RichTextParagraph> &paragraphs = m_source.rich.paragraphs();
        for (; part.next < paragraphs.size(); ++part.next) {
            const qsizetype added = lengthOf(paragraphs[part.next]) + 1;
            if (part.next > from && part.length + added > length)
                break;
            if (part.next > from)
                part.content.rich.appendParagraph();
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
    part.next = end + breakAt.size();
    part.length = qMin(part.next, text.size()) - from;
    return part;
}

void CardText::showPart(qsizetype length)
{
    const bool first = m_next == 0;
    const Part taken = partAt(m_next, length);
    m_next = taken.next;
    m_shownSource += taken.length;
    const std::unique_ptr<QTextDocument> part = build(taken.content);
    QTextDocument *shown = document();
    QTextCursor end(shown);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    // The shown document's first block is there already: the content's first block takes its
    // place.
    for (QTextBlock block = part->firstBlock(); block.isValid(); block = block.next()) {
        if (first && block == part->firstBlock()) {
            end.setBlockFormat(block.blockFormat());
            end.setBlockCharFormat(block.charFormat());
        } else {
            end.insertBlock(block.blockFormat(), block.charFormat());
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            end.insertText(fragment.fragment().text(), fragment.fragment().charFormat());
        keepShapes(end.block(), block.length());
    }
    end.endEditBlock();
    // A layout of the shown widget may have measured the text meanwhile.
    m_heights.clear();
    fitHeight();
}

bool CardText::showNextPart()
{
    if (allShown() || m_waitingForView)
        return false;
    showPart(shownPerTurn);
    return !allShown();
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
    setContent({Content::Kind::plain, text, {}}, start);
}

void CardText::setPlainContentWhenNear(const QString &text)
{
    setContent({Content::Kind::plain, text, {}}, Start::inTurn);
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
        setPlainContent(m_source.text);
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
        setPlainContent(m_source.text);
}

// What is not laid out yet is as tall as a laid-out sample of the text says.
int CardText::estimatedHeight(int width) const
{
    const QString sample = sampleText();
    if (sample.isEmpty())
        return 0;
    return qCeil(sampleHeight(width, sample) * m_sourceLength / sample.size()) + 1;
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

// The text of the blocks not shown yet, as a selection of them gives it.
QString CardText::pendingText() const
{
    if (allShown())
        return QString();
    const std::unique_ptr<QTextDocument> built = build(partAt(m_next, m_sourceLength + 1).content);
    QTextCursor all(built.get());
    all.select(QTextCursor::Document);
    return all.selectedText();
}

void CardText::setMarkdownContent(const QString &markdown, Start start)
{
    setContent({Content::Kind::markdown, markdown, {}}, start);
}

bool CardText::setRichContent(QByteArrayView rtf)
{
    std::optional<RichTextDocument> rich = RtfReader::read(rtf);
    if (!rich)
        return false;
    setRichContent(*rich);
    return true;
}

void CardText::setRichContent(const RichTextDocument &rich, Start start)
{
    setContent({Content::Kind::rich, {}, rich}, start);
}

// A selection's text with its line breaks as they were written: QTextCursor gives paragraph
// and line separators, and blanks that do not break as non-breaking spaces.
QString CardText::written(QString selected) const
{
    selected.replace(QChar::ParagraphSeparator, m_pieces ? QLatin1Char(' ') : QLatin1Char('\n'));
    selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    selected.replace(QChar::Nbsp, QLatin1Char(' '));
    return selected;
}

QString CardText::writtenText() const
{
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QString text = all.selectedText();
    if (isShowingInTurns()) {
        const QString rest = pendingText();
        if (m_next > 0)
            text += QChar::ParagraphSeparator;
        text += rest;
    }
    return written(text);
}

// While part of the text is still to be laid out, a selection of all that is shown is a
// selection of all of it.
QMimeData *CardText::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const bool all =
        isShowingInTurns() && selection.selectionStart() == 0 && selection.selectionEnd() == end.position();
    if (!m_pieces && !all)
        return QTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(all ? writtenText() : written(selection.selectedText()));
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
    const qsizetype shownLength = doc->characterCount() - 1;
    const bool nothingShown = m_next == 0 && isShowingInTurns();
    const bool laidOutElsewhere = isLong() && doc->textWidth() != width;
    int height = 0;
    if (nothingShown || laidOutElsewhere) {
        // Not laid out at that width: a layout there would cost as much as the one shown.
        height = estimatedHeight(width);
    } else {
        // Setting the width lays the whole text out again, even when it is the same.
        if (doc->textWidth() != width)
            doc->setTextWidth(width);
        const qreal laidOut = doc->size().height();
        const qreal rest = shownLength > 0 ? laidOut * remainingLength() / shownLength : 0;
        height = qCeil(laidOut + rest);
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
            layOutAgainSoon();
        else
            shown->setTextWidth(viewport()->width());
    }
    fitHeight();
}

// A long text is shown again from its start, a part at a time, at the width it has once this
// turn's layouts are done: they may hand it several widths in one turn (one before the scroll
// bar comes and one after), and each would have laid its first part out again.
void CardText::layOutAgainSoon()
{
    if (m_layOutAgain)
        return;
    m_layOutAgain = true;
    QTimer::singleShot(0, this, [this] {
        m_layOutAgain = false;
        if (m_next > 0 && document()->textWidth() != viewport()->width())
            showFromStart(shownAtOnce);
    });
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
    // A layout may have measured the text at another width last. A long one is laid out
    // again a part at a time, and until then painted as it was.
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
