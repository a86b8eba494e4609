#include "recorder/RecorderPopover.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int gap = 6;

} // namespace

RecorderPopover::RecorderPopover(QWidget *content, const QColor &background, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
    , m_background(background)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void RecorderPopover::openFor(QWidget *anchor, ArrowEdge edge)
{
    adjustSize();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QPoint topLeft(anchorRect.center().x() - width() / 2,
                   edge == ArrowEdge::bottom ? anchorRect.top() - gap - height()
                                             : anchorRect.bottom() + 1 + gap);
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->geometry();
        topLeft.setX(qBound(area.left(), topLeft.x(), area.right() + 1 - width()));
        // No room above (the notch bar hangs from the top edge): open below instead.
        if (topLeft.y() < area.top())
            topLeft.setY(anchorRect.bottom() + 1 + gap);
        topLeft.setY(qMin(topLeft.y(), area.bottom() + 1 - height()));
    }
    move(topLeft);
    show();
}

void RecorderPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void RecorderPopover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
    close();
}
