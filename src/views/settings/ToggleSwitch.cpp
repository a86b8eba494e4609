/*
 * Paints a fixed 38 by 22 capsule switch on a checkable button, which supplies the clicking and
 * toggled() behaviour. Each paint fills the track in the tint colour or the off colour by checked
 * state, then draws a shadowed white knob at the matching end and the keyboard-focus mark.
 */
#include "views/settings/ToggleSwitch.h"

#include "views/common/ViewColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal knobInset = 2;
constexpr qreal focusInkOpacity = 0.6;
const ColorPair offTrack{QStringLiteral("3a352e"), QStringLiteral("e2dccf")};
const ColorPair knobShadow = ColorPair::fixed(QStringLiteral("000000"));
constexpr qreal shadowOpacity = 0.18;
constexpr qreal disabledOpacity = 0.45;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(ViewColors::brandOrange)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size never changes, so the geometry below always works from a 38 by 22 rectangle.
    setFixedSize(sizeHint());
}

void ToggleSwitch::setTint(const ColorPair &tint)
{
    m_tint = tint;
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(trackWidth, trackHeight);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dims everything painted after this point when the switch is disabled.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF track(rect());
    QPainterPath trackPath;
    // A radius of half the height (11) gives fully round ends.
    trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackPath, isChecked() ? m_tint.color() : offTrack.color());

    const qreal knobSide = track.height() - 2 * knobInset;
    // The knob side is 22 - 2×2 = 18. When checked, its left edge is 38 - 2 - 18 = 18; when
    // unchecked, it is 2.
    const qreal knobLeft = isChecked() ? track.right() - knobInset - knobSide : track.left() + knobInset;
    const QRectF knob(knobLeft, track.top() + knobInset, knobSide, knobSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobShadow.color(shadowOpacity));
    // The shadow goes down half a pixel and is painted first, so the white knob covers all of it
    // except a thin lower edge.
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    // In the text's ink: the track may be the brand orange the usual mark is drawn in.
    m_focusMark.paint(painter, track, track.height() / 2, ViewColors::primaryText.color(focusInkOpacity));
}
