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
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Measuring stops a little past the limit; a longer line is wider than any box anyway.
constexpr qsizetype measureChunk = 256;
constexpr qsizetype maxKnownWidths = 8;
constexpr int longParagraph = 10000;
// Enough lines of a long text to tell its height to within a line or two in a hundred.
constexpr qsizetype heightSample = 8000;

} // namespace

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
    showDocument(newDocument());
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

QTextDocument *CardText::newDocument()
{
    auto *document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_font);
    document->setDocumentMargin(0);
    return document;
}

void CardText::showDocument(QTextDocument *content)
{
    if (m_waitingForView) {
        m_waitingForView = false;
        m_waiting.clear();
        watchAncestors(false);
    }
    // One pass over every paragraph, before anything is laid out.
    QTextBlockFormat spacing;
    spacing.setTopMargin(0);
    spacing.setBottomMargin(0);
    if (m_lineSpacing > 0)
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(content);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    // QTextEdit lays out a document it is given at once, and again at its own width: it is
    // given an empty one, which the content then enters in one step, laid out once.
    QTextDocument *shown = newDocument();
    QTextCursor(shown).setBlockFormat(content->firstBlock().blockFormat());
    keepShapes(shown->firstBlock(), content->firstBlock().length());
    m_heights.clear();
    const QPointer<QTextDocument> previous = document();
    setDocument(shown);
    if (previous != shown)
        delete previous;
    if (!content->isEmpty())
        QTextCursor(shown).insertFragment(QTextDocumentFragment(content));
    delete content;
    for (QTextBlock block = shown->firstBlock().next(); block.isValid(); block = block.next())
        keepShapes(block, block.length());
    // A layout of the shown widget may have measured the empty document meanwhile.
    m_heights.clear();
    fitHeight();
}

// A paragraph many screens long keeps its shaped text: painting a few of its lines, or
// placing the caret in it, would otherwise shape all of it again each time.
void CardText::keepShapes(const QTextBlock &block, int length)
{
    if (length > longParagraph)
        block.layout()->setCacheEnabled(true);
}

void CardText::setPlainContent(const QString &text)
{
    QTextDocument *document = newDocument();
    document->setPlainText(text);
    showDocument(document);
}

void CardText::setPlainContentWhenNear(const QString &text)
{
    showDocument(newDocument());
    m_waiting = text;
    m_waitingForView = true;
    m_heights.clear();
    watchAncestors(true);
    fitHeight();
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
        setPlainContent(m_waiting);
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
        setPlainContent(m_waiting);
}

int CardText::estimatedHeight(int width) const
{
    if (m_waiting.isEmpty())
        return 0;
    QTextDocument sample;
    sample.setUndoRedoEnabled(false);
    sample.setDefaultFont(m_font);
    sample.setDocumentMargin(0);
    const QString part = m_waiting.left(heightSample);
    sample.setPlainText(part);
    if (m_lineSpacing > 0) {
        QTextBlockFormat spacing;
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
        QTextCursor all(&sample);
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spacing);
    }
    sample.setTextWidth(width);
    return qCeil(sample.size().height() * m_waiting.size() / part.size()) + 1;
}

void CardText::setMarkdownContent(const QString &markdown)
{
    QTextDocument *document = newDocument();
    document->setMarkdown(markdown, QTextDocument::MarkdownNoHTML);
    showDocument(document);
}

bool CardText::setRichContent(QByteArrayView rtf)
{
    QTextDocument *document = newDocument();
    if (!RtfReader::read(rtf, *document)) {
        delete document;
        return false;
    }
    showDocument(document);
    return true;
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
    if (m_waitingForView)
        return m_pieces ? QString(m_waiting).replace(QLatin1Char('\n'), QLatin1Char(' ')) : m_waiting;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    return written(all.selectedText());
}

QMimeData *CardText::createMimeDataFromSelection() const
{
    if (!m_pieces)
        return QTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(written(textCursor().selectedText()));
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
    qreal widest = 0;
    const auto measure = [&](QStringView text) {
        qreal line = 0;
        for (qsizetype from = 0; from < text.size() && line < limit; from += measureChunk)
            line += metrics.horizontalAdvance(text.mid(from, measureChunk).toString());
        widest = std::max(widest, line);
    };
    if (m_waitingForView) {
        for (const QStringView text : QStringView(m_waiting).tokenize(QLatin1Char('\n'))) {
            if (widest >= limit)
                break;
            measure(text);
        }
    }
    for (QTextBlock block = document()->begin(); block.isValid() && widest < limit; block = block.next())
        measure(block.text());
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
    if (m_waitingForView) {
        const int height = estimatedHeight(width);
        m_heights.insert(width, height);
        return height;
    }
    QTextDocument *doc = document();
    // Setting the width lays the whole text out again, even when it is the same.
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    const int height = qCeil(doc->size().height());
    m_heights.insert(width, height);
    return height;
}

void CardText::resizeEvent(QResizeEvent *event)
{
    // QTextEdit lays its whole text out again on every resize, also when only the height
    // changed, as it does each time the text is fitted. Only a new width needs a new layout.
    QAbstractScrollArea::resizeEvent(event);
    if (document()->textWidth() != viewport()->width())
        document()->setTextWidth(viewport()->width());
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
    // A layout may have measured the text at another width last.
    if (document()->textWidth() != viewport()->width())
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
