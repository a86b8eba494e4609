#include "views/common/KitLabel.h"

#include <QPainter>
#include <QTextLayout>

KitLabel::KitLabel(const QString &text, const QFont &font, const ColorPair &color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyPalette();
}

void KitLabel::setColor(const ColorPair &color, qreal opacity)
{
    m_color = color;
    m_opacity = opacity;
    applyPalette();
    update();
}

void KitLabel::setLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    updateGeometry();
    update();
}

void KitLabel::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    setWordWrap(lines != 1);
    updateGeometry();
    update();
}

void KitLabel::applyPalette()
{
    QPalette current = palette();
    const QColor color = m_color.color(m_opacity);
    if (current.color(QPalette::WindowText) == color)
        return;
    current.setColor(QPalette::WindowText, color);
    current.setColor(QPalette::Text, color);
    setPalette(current);
}

bool KitLabel::isPlainWrapped() const
{
    return m_lineSpacing > 0 || m_maximumLines > 0;
}

// The lines the text breaks into at this width, the last one elided at the line limit.
QStringList KitLabel::layoutLines(int width) const
{
    QStringList lines;
    const QString content = text();
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(m_maximumLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font());
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (m_maximumLines > 0 && lines.size() == m_maximumLines - 1) {
            const QString rest = content.mid(line.textStart());
            lines.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QSize KitLabel::sizeHint() const
{
    if (!isPlainWrapped())
        return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text());
    return QSize(qMin(width, 400), heightForWidth(qMin(width, 400)));
}

QSize KitLabel::minimumSizeHint() const
{
    if (!isPlainWrapped())
        return QLabel::minimumSizeHint();
    return QSize(0, heightForWidth(400));
}

bool KitLabel::hasHeightForWidth() const
{
    return isPlainWrapped() || QLabel::hasHeightForWidth();
}

int KitLabel::heightForWidth(int width) const
{
    if (!isPlainWrapped())
        return QLabel::heightForWidth(width);
    const int lineCount = int(layoutLines(qMax(1, width - contentsMargins().left() - contentsMargins().right())).size());
    const QFontMetrics metrics(font());
    return lineCount * metrics.height() + (lineCount - 1) * m_lineSpacing + contentsMargins().top()
           + contentsMargins().bottom();
}

void KitLabel::paintEvent(QPaintEvent *event)
{
    // A change of appearance repaints the window: pick the colour of the new look.
    applyPalette();
    if (!isPlainWrapped()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.color(m_opacity));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    int y = area.top();
    for (const QString &line : layoutLines(area.width())) {
        const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()),
                         int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += metrics.height() + m_lineSpacing;
    }
}
