#include "views/settings/SegmentedPicker.h"

#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pickerHeight = 24;
constexpr qreal trackRadius = 7;
constexpr qreal segmentRadius = 6;
constexpr qreal inset = 2;
constexpr qreal labelSize = 12;
constexpr int labelPadding = 12;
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
    if (index < 0 || index >= m_segments.size())
        return;
    m_current = index;
    update();
    Q_EMIT valueChosen(m_segments.at(index).second);
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(ViewFont::font(labelSize, ViewFont::Weight::medium));
    int widest = 0;
    for (const auto &segment : m_segments)
        widest = qMax(widest, metrics.horizontalAdvance(segment.first));
    return QSize(int(m_segments.size()) * (widest + 2 * labelPadding), pickerHeight);
}

QRectF SegmentedPicker::segmentRect(int index) const
{
    const qreal width = (rect().width() - 2 * inset) / qMax<qsizetype>(1, m_segments.size());
    return QRectF(inset + index * width, inset, width, rect().height() - 2 * inset);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), trackRadius, trackRadius);
    painter.fillPath(trackPath, track.color());
    painter.strokePath(trackPath, QPen(outline.color(), 1));
    for (int i = 1; i < m_segments.size(); ++i) {
        if (i == m_current || i - 1 == m_current)
            continue;
        const QRectF segment = segmentRect(i);
        painter.setPen(QPen(separator.color(), 1));
        painter.drawLine(QPointF(segment.left(), segment.top() + 4),
                         QPointF(segment.left(), segment.bottom() - 4));
    }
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
        painter.drawText(segment, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(m_segments.at(i).first, Qt::ElideRight,
                                                          int(segment.width()) - 4));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (segmentRect(i).contains(event->position())) {
            chooseSegment(i);
            return;
        }
    }
}
