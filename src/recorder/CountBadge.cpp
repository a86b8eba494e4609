/*
 * Keeps an 11-pixel count dot as a sibling of its anchor button. An event filter on the anchor
 * repositions the dot whenever the anchor moves, resizes, shows, hides or changes parent. The dot
 * is visible only while it has text and the anchor is visible, and it lets mouse clicks through to
 * the widgets beneath it.
 */
#include "recorder/CountBadge.h"

#include "recorder/RecorderStyle.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int badgeSide = 11;
constexpr qreal badgeFontSize = 7;

} // namespace

CountBadge::CountBadge(QWidget *anchor, const QColor &fill, qreal offset)
    : QWidget(anchor->parentWidget())
    , m_anchor(anchor)
    , m_fill(fill)
    , m_offset(offset)
{
    setFixedSize(badgeSide, badgeSide);
    // Clicks on the part of the dot that covers the button still reach the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->installEventFilter(this);
    follow();
}

void CountBadge::setText(const QString &text)
{
    m_text = text;
    // m_anchor is a QPointer, so once the anchor is destroyed it reads as null and the dot stays
    // hidden.
    setVisible(!text.isEmpty() && m_anchor && m_anchor->isVisibleTo(parentWidget()));
    update();
}

bool CountBadge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The filter only observes; it always hands the event on and never consumes it.
    return QWidget::eventFilter(watched, event);
}

void CountBadge::follow()
{
    if (!m_anchor)
        return;
    // If the anchor has been reparented, the dot follows it so that both share the same
    // coordinates.
    if (parentWidget() != m_anchor->parentWidget())
        setParent(m_anchor->parentWidget());
    const QRect anchor = m_anchor->geometry();
    // QRect::right() is inclusive, hence the +1. For example, with the anchor's right edge at 99
    // and an offset of 3, x = 99 + 1 - 11 + 3 = 92, so the dot sticks out 3 pixels to the right,
    // and y sits 3 pixels above the top.
    move(qRound(anchor.right() + 1 - badgeSide + m_offset), qRound(anchor.top() - m_offset));
    setVisible(!m_text.isEmpty() && m_anchor->isVisibleTo(parentWidget()));
    // Raising the dot keeps it drawn above the button, which is a sibling.
    raise();
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(Qt::white);
    painter.setFont(recorderstyle::font(badgeFontSize, recorderstyle::heavy));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
