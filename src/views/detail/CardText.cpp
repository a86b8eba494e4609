#include "views/detail/CardText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

CardText::CardText(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        applyLineSpacing();
        fitHeight();
    });
}

void CardText::setTextColor(const ColorPair &color)
{
    m_color = color;
    viewport()->update();
}

void CardText::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    applyLineSpacing();
    fitHeight();
}

void CardText::setStrikes(const QList<Strike> &strikes, const QColor &color)
{
    m_strikes = strikes;
    m_strikeColor = color;
    viewport()->update();
}

int CardText::idealWidth() const
{
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    copy.setDocumentMargin(0);
    copy.setHtml(document()->toHtml());
    return qCeil(copy.idealWidth()) + 2;
}

void CardText::applyLineSpacing()
{
    if (m_lineSpacing <= 0)
        return;
    const QSignalBlocker blocker(document());
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().lineHeightType() == QTextBlockFormat::LineDistanceHeight)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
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
    QTextDocument *doc = document();
    const qreal previous = doc->textWidth();
    doc->setTextWidth(width);
    const int height = qCeil(doc->size().height());
    doc->setTextWidth(previous);
    return height + 1;
}

void CardText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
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
    QTextEdit::paintEvent(event);
    if (m_strikes.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(m_strikeColor, 1));
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (const Strike &strike : m_strikes) {
        for (QTextBlock block = document()->findBlock(strike.start);
             block.isValid() && block.position() < strike.end; block = block.next()) {
            const QPointF origin = layout->blockBoundingRect(block).topLeft() + offset;
            const QTextLayout *text = block.layout();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const int lineStart = block.position() + line.textStart();
                const int lineEnd = lineStart + line.textLength();
                const int from = qMax(strike.start, lineStart);
                const int to = qMin(strike.end, lineEnd);
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from - block.position());
                const qreal x2 = line.cursorToX(to - block.position());
                const qreal y = line.y() + line.ascent() * 0.65;
                painter.drawLine(QPointF(origin.x() + x1, origin.y() + y),
                                 QPointF(origin.x() + x2, origin.y() + y));
            }
        }
    }
}
