/*
 * Paints labelled segments as one rounded track and reports clicks on them. Segments keep the
 * order they were added in, and the chosen one is an index into that list. setCurrentValue sets
 * the index silently; chooseSegment, which clicks also use, emits valueChosen. Layout is worked
 * out from the current width on every use. rowsFor finds the fewest rows whose equal columns fit
 * the widest label, resizeEvent fixes the height from that row count, and segmentRect, painting
 * and hit-testing all take positions from the same rows and columns.
 */
#include "views/settings/SegmentedPicker.h"

#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pickerHeight = 24;
constexpr int rowHeight = 20;
constexpr qreal trackRadius = 7;
constexpr qreal segmentRadius = 6;
constexpr qreal inset = 2;
constexpr qreal labelSize = 12;
constexpr int labelPadding = 12;
// The least room beside a label before the segments wrap into another row: just clear of
// the segment's edges.
constexpr int tightLabelPadding = 3;
const ColorPair track{QStringLiteral("2e2820"), QStringLiteral("ece8df")};
const ColorPair chosenFill{QStringLiteral("5a5248"), QStringLiteral("ffffff")};
const ColorPair outline{QStringLiteral("38322a"), QStringLiteral("d9c8ae")};
const ColorPair separator{QStringLiteral("4a433a"), QStringLiteral("d2c8b8")};

} // namespace

SegmentedPicker::SegmentedPicker(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(pickerHeight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SegmentedPicker::addSegment(const QString &label, const QVariant &value)
{
    m_segments.append({label, value});
    updateGeometry();
    update();
}

void SegmentedPicker::setCurrentValue(const QVariant &value)
{
    // If several segments carry the value, the loop keeps the last one. If none does, the index
    // stays -1 and no segment is drawn as chosen.
    m_current = -1;
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).second == value)
            m_current = i;
    }
    update();
}

QVariant SegmentedPicker::currentValue() const
{
    return m_current >= 0 ? m_segments.at(m_current).second : QVariant();
}

QStringList SegmentedPicker::labels() const
{
    QStringList labels;
    for (const auto &segment : m_segments)
        labels << segment.first;
    return labels;
}

void SegmentedPicker::chooseSegment(int index)
{
    // An out-of-range index is ignored, so no signal is sent for it.
    if (index < 0 || index >= m_segments.size())
        return;
    m_current = index;
    update();
    Q_EMIT valueChosen(m_segments.at(index).second);
}

int SegmentedPicker::widestLabel() const
{
    // The chosen segment's label is semibold: measure every label so, as any may be chosen.
    const QFont font = ViewFont::font(labelSize, ViewFont::Weight::semibold);
    int widest = 0;
    for (const auto &segment : m_segments)
        widest = qMax(widest, wholeTextWidth(font, segment.first));
    return widest;
}

int SegmentedPicker::columnsFor(int rows) const
{
    const int count = int(m_segments.size());
    // Ceiling division: 5 segments in 2 rows give 3 columns. The inner qMax guards against
    // dividing by zero rows; the outer keeps an empty picker at one column.
    return qMax(1, (count + rows - 1) / qMax(1, rows));
}

int SegmentedPicker::rowsFor(int width) const
{
    const int count = int(m_segments.size());
    // With 4 segments, a widest label of 50 (so 56 needed) and a width of 150: one row gives 146 /
    // 4 = 36.5, too small; two rows give 146 / 2 = 73, so 2 rows. If no count below the segment
    // count fits, each segment gets its own row.
    const int needed = widestLabel() + 2 * tightLabelPadding;
    for (int rows = 1; rows < count; ++rows) {
        if ((width - 2 * inset) / columnsFor(rows) >= needed)
            return rows;
    }
    return qMax(1, count);
}

QSize SegmentedPicker::sizeHint() const
{
    // The preferred width gives every segment the widest label plus the roomier padding on both
    // sides. The height is whatever resizeEvent last fixed.
    return QSize(int(m_segments.size()) * (widestLabel() + 2 * labelPadding), height());
}

QSize SegmentedPicker::minimumSizeHint() const
{
    // This is one column's width: the widest label, its tight padding and the track inset. At this
    // width rowsFor falls back to one segment per row.
    return QSize(widestLabel() + 2 * tightLabelPadding + 2 * int(inset), height());
}

void SegmentedPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout decides the width; the height follows from the rows it leaves.
    const int needed = pickerHeight + (rowsFor(width()) - 1) * rowHeight;
    if (height() != needed)
        setFixedHeight(needed);
}

QRectF SegmentedPicker::segmentRect(int index) const
{
    const int columns = columnsFor(rowsFor(width()));
    // The inner width is split equally among the columns. Rows are a fixed 20 high, starting at
    // the 2-pixel inset.
    const qreal segmentWidth = (rect().width() - 2 * inset) / columns;
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(inset + column * segmentWidth, inset + row * rowHeight, segmentWidth, rowHeight);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath trackPath;
    // The half-pixel inset puts the 1-pixel antialiased outline on whole pixels instead of
    // smearing it over two.
    trackPath.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), trackRadius, trackRadius);
    painter.fillPath(trackPath, track.color());
    painter.strokePath(trackPath, QPen(outline.color(), 1));
    const int columns = columnsFor(rowsFor(width()));
    painter.setPen(QPen(separator.color(), 1));
    for (int i = 1; i < m_segments.size(); ++i) {
        const QRectF segment = segmentRect(i);
        // Between neighbours in a row, and above a segment of a lower row; never beside the
        // chosen segment, which is raised over the track.
        if (i % columns != 0 && i != m_current && i - 1 != m_current)
            painter.drawLine(QPointF(segment.left(), segment.top() + 4),
                             QPointF(segment.left(), segment.bottom() - 4));
        // Index i - columns is the segment directly above, so a horizontal line touching the
        // chosen segment is skipped from either side.
        if (i >= columns && i != m_current && i - columns != m_current)
            painter.drawLine(QPointF(segment.left() + 6, segment.top()),
                             QPointF(segment.right() - 6, segment.top()));
    }
    // The chosen fill is painted after the separators so it covers them, and before the labels so
    // its text stays on top.
    if (m_current >= 0) {
        QPainterPath chosen;
        chosen.addRoundedRect(segmentRect(m_current), segmentRadius, segmentRadius);
        painter.fillPath(chosen, chosenFill.color());
    }
    for (int i = 0; i < m_segments.size(); ++i) {
        const bool isChosen = i == m_current;
        painter.setFont(
            ViewFont::font(labelSize, isChosen ? ViewFont::Weight::semibold : ViewFont::Weight::medium));
        painter.setPen(isChosen ? ViewColors::primaryText.color() : ViewColors::secondaryText.color());
        const QRectF segment = segmentRect(i);
        // Labels are elided to the segment width less 4, for segments squeezed below the label's
        // width.
        painter.drawText(segment, Qt::AlignCenter,
                         elidedToWidth(painter.font(), m_segments.at(i).first, segment.width() - 4));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        // Hit-testing uses the same rectangles as painting. A click in the inset margin or in an
        // empty cell of the last row chooses nothing.
        if (segmentRect(i).contains(event->position())) {
            chooseSegment(i);
            return;
        }
    }
}
