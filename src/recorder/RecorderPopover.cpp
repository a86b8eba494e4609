/*
 * Places and draws a rounded popup that holds one content widget. openFor sizes the popover to its
 * content, takes the anchor's global rectangle stretched vertically over keepClear, centres the
 * popover on it, clamps it to the anchor's screen and lets topFor pick above or below. Painting
 * fills the rounded outline on a translucent window, and under an uncomposited recorder panel the
 * window is cut to that outline. Any hide emits closed and then closes, and WA_DeleteOnClose then
 * deletes the popover, so each popover lives for a single showing.
 */
#include "recorder/RecorderPopover.h"

#include "recorder/RecorderPanel.h"
#include "recorder/RecorderStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 10;
// Pixels between the anchor (or keepClear) and the popover's near edge.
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
    // Follows its content when that grows or shrinks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

QPainterPath RecorderPopover::roundedOutline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

int RecorderPopover::topFor(const QRect &anchor, int height, ArrowEdge preferred, const QRect &area)
{
    // Anchor top 100, bottom 139, height 80, area 0 to 1079: above is 14, below is 146, roomAbove
    // is 94 and roomBelow is 934.
    const int above = anchor.top() - gap - height;
    const int below = anchor.bottom() + 1 + gap;
    const int roomAbove = anchor.top() - gap - area.top();
    const int roomBelow = area.bottom() + 1 - below;
    const bool preferAbove = preferred == ArrowEdge::bottom;
    const bool fitsAbove = roomAbove >= height;
    const bool fitsBelow = roomBelow >= height;
    // The preferred side wins when it fits, else the other side when that fits; when neither fits,
    // the side with more room is taken, below on a tie. With the numbers above and above
    // preferred, 94 >= 80 gives top 14.
    bool useAbove = roomAbove > roomBelow;
    if (preferAbove ? fitsAbove : fitsBelow)
        useAbove = preferAbove;
    else if (preferAbove ? fitsBelow : fitsAbove)
        useAbove = !preferAbove;
    return useAbove ? above : below;
}

void RecorderPopover::openFor(QWidget *anchor, ArrowEdge edge, const QRect &keepClear)
{
    adjustSize();
    // QRect from point and size has its bottom at top+height-1, which is why topFor adds 1 below
    // it.
    QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // keepClear only stretches the anchor up and down; its horizontal extent never affects
    // placement.
    if (keepClear.isValid()) {
        anchorRect.setTop(qMin(anchorRect.top(), keepClear.top()));
        anchorRect.setBottom(qMax(anchorRect.bottom(), keepClear.bottom()));
    }
    // The requested side without any room check; when the anchor has a screen, topFor replaces
    // this y below.
    QPoint topLeft(anchorRect.center().x() - width() / 2,
                   edge == ArrowEdge::bottom ? anchorRect.top() - gap - height()
                                             : anchorRect.bottom() + 1 + gap);
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->geometry();
        // Uses the full screen geometry: a popover 200 wide on a 1920-wide screen keeps x between
        // 0 and 1720.
        topLeft.setX(qBound(area.left(), topLeft.x(), area.right() + 1 - width()));
        topLeft.setY(topFor(anchorRect, height(), edge, area));
    }
    move(topLeft);
    // Without a compositing manager the clear corners would show black: cut them off.
    const auto *panel = qobject_cast<const RecorderPanel *>(anchor->window());
    // The anchor's top-level window decides: a popover opened from any window other than a
    // RecorderPanel is never masked.
    if (panel && !panel->composited())
        setMask(recorderstyle::regionOf(roundedOutline(QRectF(rect()))));
    show();
}

void RecorderPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawPath(roundedOutline(QRectF(rect())));
}

void RecorderPopover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // closed goes out before close(), whether Escape, an outside click or a call to close hid the
    // popover.
    Q_EMIT closed();
    close();
}
