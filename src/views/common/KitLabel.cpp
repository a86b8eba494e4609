#include "views/common/KitLabel.h"

#include "model/TextPreview.h"
#include "views/common/WholeTextWidth.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

// The widest a wrapping label asks to be.
constexpr int preferredWrapWidth = 400;

// The line elided to the width; where the text goes on past what the label was handed
// (`goesOn`), it ends in an ellipsis even if it fits.
QString elidedLine(const QFont &font, const QString &line, int width, bool goesOn)
{
    const QString elided = elidedToWidth(font, line, width);
    if (!goesOn || elided != line)
        return elided;
    return elidedToWidth(font, line + QChar(0x2026), width);
}

// The rest of a text on one line, as it stands but for the breaks between its lines: a text
// measured whole by its callers is drawn whole. Collapsing its blanks would widen a narrow
// no-break space (before "PM" in a date) to a full one and cut a text that fits.
QString asOneLine(const QStringList &parts)
{
    QString line = parts.join(QLatin1Char(' ')).trimmed();
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    line.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return line;
}

} // namespace

KitLabel::KitLabel(const QString &text, const QFont &font, const ColorPair &color, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
{
    setFont(font);
    // Plain before the text comes: a label that may be rich text looks through the text's
    // whole first line for a tag, and a note's text is one line of any length.
    setTextFormat(Qt::PlainText);
    setText(text);
    // Inside a button a label would take the button's text role; ours is always the pair.
    setForegroundRole(QPalette::WindowText);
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

void KitLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

bool KitLabel::isPlainWrapped() const
{
    return m_lineSpacing > 0 || m_maximumLines > 0;
}

QString KitLabel::shownText(int width) const
{
    return m_maximumLines > 0 ? text().left(TextPreview::length(m_maximumLines, width)) : text();
}

// The lines the text breaks into at this width (line feeds start new lines), the last one
// elided at the line limit. With a limit only the start of the text that the lines can show
// is laid out, however long the text.
QStringList KitLabel::layoutLines(int width) const
{
    QStringList lines;
    const QString shown = shownText(width);
    const bool cut = shown.size() < text().size();
    const QStringList paragraphs = shown.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &content = paragraphs.at(p);
        QTextLayout layout(content, font());
        QTextOption option;
        option.setWrapMode(m_maximumLines == 1 ? QTextOption::NoWrap
                                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool empty = true;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            empty = false;
            line.setLineWidth(width);
            if (m_maximumLines > 0 && lines.size() == m_maximumLines - 1) {
                QStringList rest{content.mid(line.textStart())};
                rest.append(paragraphs.mid(p + 1));
                lines.append(elidedLine(font(), asOneLine(rest), width, cut));
                layout.endLayout();
                return lines;
            }
            lines.append(content.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (empty)
            lines.append(QString());
    }
    if (lines.isEmpty())
        lines.append(QString());
    if (cut)
        lines.last() = elidedLine(font(), lines.last(), width, true);
    return lines;
}

QSize KitLabel::sizeHint() const
{
    if (!isPlainWrapped())
        return QLabel::sizeHint();
    // The start that fills the preferred width measures as the whole text would.
    const QString start = text().left(TextPreview::length(1, preferredWrapWidth));
    const int width = qMin(unwrappedTextWidth(font(), start), preferredWrapWidth);
    return QSize(width, heightForWidth(width));
}

QSize KitLabel::minimumSizeHint() const
{
    if (!isPlainWrapped())
        return QLabel::minimumSizeHint();
    return QSize(0, heightForWidth(preferredWrapWidth));
}

bool KitLabel::hasHeightForWidth() const
{
    return isPlainWrapped() || QLabel::hasHeightForWidth();
}

int KitLabel::heightForWidth(int width) const
{
    if (!isPlainWrapped())
        return QLabel::heightForWidth(width);
    const int lineCount =
        int(layoutLines(qMax(1, width - contentsMargins().left() - contentsMargins().right())).size());
    const QFontMetrics metrics(font());
    return lineCount * metrics.height() + (lineCount - 1) * m_lineSpacing + contentsMargins().top() +
        contentsMargins().bottom();
}

void KitLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Layouts rarely ask a label in a row for its height at its real width: ask it here, so a
    // wrapped text is never cut.
    if (isPlainWrapped()) {
        const int needed = heightForWidth(width());
        if (minimumHeight() != needed)
            setMinimumHeight(needed);
    }
    if (m_maximumLines == 1)
        updateShortenedTip(layoutLines(qMax(1, contentsRect().width())));
}

// A line cut short can still be read whole: the pointer over it shows it.
void KitLabel::updateShortenedTip(const QStringList &lines)
{
    const QString tip = toolTip();
    if (!tip.isEmpty() && tip != m_shortenedTip)
        return;
    const QChar ellipsis(0x2026);
    // Compared, not searched: a label may hold a text far longer than it reads.
    const bool shortened = !lines.isEmpty() && lines.last().endsWith(ellipsis) && lines.last() != text();
    // A label may hold a note's whole text: the tip holds as much as a tip can show.
    constexpr qsizetype longestTip = 400;
    m_shortenedTip = !shortened      ? QString()
        : text().size() > longestTip ? text().left(longestTip) + ellipsis
                                     : text();
    if (tip != m_shortenedTip)
        setToolTip(m_shortenedTip);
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
    const QStringList lines = layoutLines(area.width());
    if (m_maximumLines == 1)
        updateShortenedTip(lines);
    const int blockHeight = int(lines.size()) * metrics.height() + int(lines.size() - 1) * m_lineSpacing;
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += qMax(0, (area.height() - blockHeight) / 2);
    else if (alignment() & Qt::AlignBottom)
        y += qMax(0, area.height() - blockHeight);
    for (const QString &line : lines) {
        const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()),
                         int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += metrics.height() + m_lineSpacing;
    }
}
