/*
 * A QLabel that always paints its text on one line, with newlines turned into spaces and the end
 * elided to fit the contents rect.
 */
#include "recorder/ElidedLabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A minimum width of zero lets layouts squeeze the label completely, while it keeps its
    // one-line height.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The replacement works on a copy, so the label's stored text keeps its newlines.
    const QString oneLine = QString(text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(oneLine, Qt::ElideRight, contentsRect().width()));
}
