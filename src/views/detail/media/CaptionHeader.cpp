/*
 * Lays out a symbol, a caption and a count, and picks one of three shapes to fit the width it is
 * given: all on one line, the count stacked under the caption beside the symbol, or the same stack
 * with the symbol hidden. fitWidth picks the shape on every resize and layout request. setShape
 * changes the layouts only when the shape actually changes.
 */
#include "views/detail/media/CaptionHeader.h"

#include "views/common/KitLabel.h"
#include "views/common/WholeTextWidth.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

namespace {
// Between the caption's last line and the count under it.
constexpr int kStackedSpacing = 4;
} // namespace

CaptionHeader::CaptionHeader(QWidget *symbol, KitLabel *caption, QWidget *count, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_caption(caption)
    , m_count(count)
    , m_row(new QHBoxLayout(this))
    , m_captionAndCount(new QHBoxLayout)
    , m_spacing(spacing)
{
    // The parts become this widget's children, whatever parent they came with.
    for (QWidget *part : {symbol, static_cast<QWidget *>(caption), count})
        part->setParent(this);
    caption->setObjectName(QStringLiteral("caption"));
    count->setObjectName(QStringLiteral("count"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    m_row->addWidget(symbol);
    m_captionAndCount->addWidget(caption);
    m_captionAndCount->addWidget(count);
    m_row->addLayout(m_captionAndCount);
    m_row->addStretch(1);
    // Starts in the one-line layout before any width is known; the first resize or layout request
    // runs fitWidth.
    setShape(Shape::oneLine);
}

bool CaptionHeader::event(QEvent *event)
{
    // A new count asks for a new layout; it may no longer fit beside the caption.
    if (event->type() == QEvent::LayoutRequest)
        fitWidth();
    return QWidget::event(event);
}

void CaptionHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

QSize CaptionHeader::minimumSizeHint() const
{
    // This is the narrowest the symbol-less shape can go: margins plus the wider of the longest
    // word and the count.
    return {horizontalMargins() + std::max(longestWordWidth(), m_count->sizeHint().width()),
            QWidget::minimumSizeHint().height()};
}

int CaptionHeader::longestWordWidth() const
{
    int widest = 0;
    // Only spaces split words, so the caption can break at nothing narrower than its longest word.
    for (const QString &word : m_caption->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, wholeTextWidth(m_caption->font(), word));
    return widest;
}

int CaptionHeader::horizontalMargins() const
{
    return contentsMargins().left() + contentsMargins().right();
}

void CaptionHeader::fitWidth()
{
    // A symbol of a fixed size gives no size hint.
    const int symbolWidth = m_symbol->sizeHint().expandedTo(m_symbol->minimumSize()).width();
    // Example: width 200, no margins, a 16-pixel symbol and spacing 6 leave 178. A 150-pixel
    // caption plus 6 plus a 30-pixel count needs 186, so the one-line shape is not used. The
    // longest word and the count both fit in 178, so the count moves below the caption.
    const int besideSymbol = width() - horizontalMargins() - symbolWidth - m_spacing;
    const int oneLine =
        wholeTextWidth(m_caption->font(), m_caption->text()) + m_spacing + m_count->sizeHint().width();
    if (besideSymbol >= oneLine)
        setShape(Shape::oneLine);
    else if (besideSymbol >= std::max(longestWordWidth(), m_count->sizeHint().width()))
        setShape(Shape::countBelow);
    else
        setShape(Shape::withoutSymbol);
}

void CaptionHeader::setShape(Shape shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    const bool oneLine = shape == Shape::oneLine;
    m_captionAndCount->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_captionAndCount->setSpacing(oneLine ? m_spacing : kStackedSpacing);
    const Qt::Alignment beside = Qt::AlignLeft | Qt::AlignVCenter;
    m_row->setAlignment(m_symbol, oneLine ? beside : Qt::AlignTop);
    m_captionAndCount->setAlignment(m_count, oneLine ? beside : Qt::AlignLeft);
    m_symbol->setVisible(shape != Shape::withoutSymbol);
    // On one line the caption keeps its full text width as its minimum, so the layout cannot
    // squeeze it. The other shapes let the layout narrow it.
    m_caption->setMaximumLines(oneLine ? 1 : 0);
    m_caption->setMinimumWidth(oneLine ? wholeTextWidth(m_caption->font(), m_caption->text()) : 0);
}
