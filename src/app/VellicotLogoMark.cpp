/*
 * Draws the mark with a QPainter at any size from proportions given as fractions of its side, so
 * the widget, the pixmap and the image all share one static paint routine. The widget adds a
 * drop-shadow effect when built and applies its stored opacity in paintEvent. pixmap and image
 * paint onto a transparent surface without the shadow.
 */
#include "app/VellicotLogoMark.h"

#include "app/Colors.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Proportions of the mark, as fractions of its side.
constexpr qreal cornerRadiusRatio = 0.24;
constexpr qreal browWidth = 0.54;
constexpr qreal browHeight = 0.17;
constexpr qreal browRise = 0.17;
constexpr qreal browOpacity = 0.32;
constexpr qreal eyeDiameter = 0.22;
constexpr qreal pupilDiameter = 0.11;
constexpr qreal eyeSpacing = 0.06;
constexpr qreal eyeDrop = 0.13;
constexpr qreal shadowRadius = 0.18;
constexpr qreal shadowDrop = 0.06;
constexpr qreal shadowOpacity = 0.3;

} // namespace

VellicotLogoMark::VellicotLogoMark(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    // The shadow falls outside the square: the mark's layout size does not count it.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    QColor shadowColor = BrandColor::orange();
    shadowColor.setAlphaF(shadowOpacity);
    shadow->setColor(shadowColor);
    // Blur and offset scale with size: a 64-point mark gets a blur radius of 2 × 0.18 × 64 ≈ 23
    // and drops 0.06 × 64 ≈ 3.8 points.
    shadow->setBlurRadius(2 * shadowRadius * size);
    shadow->setOffset(0, shadowDrop * size);
    setGraphicsEffect(shadow);
}

void VellicotLogoMark::setMarkOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void VellicotLogoMark::paint(QPainter &painter, const QRectF &square)
{
    const qreal side = square.width();
    // save and restore leave the caller's pen, brush and render hints as they were, since paint
    // draws on a painter it does not own.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, BrandColor::orange());
    gradient.setColorAt(1, BrandColor::yellow());
    QPainterPath body;
    body.addRoundedRect(square, cornerRadiusRatio * side, cornerRadiusRatio * side);
    painter.fillPath(body, gradient);

    const QPointF centre = square.center();
    // The brow is centred horizontally and raised by browRise of the side: at side 100 it spans x
    // from centre−27 to centre+27 and y from centre−25.5 to centre−8.5.
    const QRectF brow(centre.x() - browWidth * side / 2, centre.y() - browRise * side - browHeight * side / 2,
                      browWidth * side, browHeight * side);
    painter.setBrush(QColor(0, 0, 0, qRound(255 * browOpacity)));
    painter.drawRoundedRect(brow, brow.height() / 2, brow.height() / 2);

    // Each eye centre sits half of (diameter plus spacing) from the middle, which leaves
    // eyeSpacing between the whites: at side 100 the centres are 14 to either side, and the gap is
    // 28 − 22 = 6.
    const qreal eyeOffset = (eyeDiameter + eyeSpacing) * side / 2;
    for (const qreal direction : {-1.0, 1.0}) {
        const QPointF eyeCentre(centre.x() + direction * eyeOffset, centre.y() + eyeDrop * side);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eyeCentre, eyeDiameter * side / 2, eyeDiameter * side / 2);
        painter.setBrush(colorFromHex(u"1a0800"));
        painter.drawEllipse(eyeCentre, pupilDiameter * side / 2, pupilDiameter * side / 2);
    }
    painter.restore();
}

QPixmap VellicotLogoMark::pixmap(int size, qreal devicePixelRatio)
{
    // The backing store is size × devicePixelRatio pixels, while painting works in points: at size
    // 32 and ratio 2 it holds 64 × 64 pixels, yet paint is given a 32-point square.
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, size, size));
    return picture;
}

QImage VellicotLogoMark::image(int side)
{
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    // Filling with transparent first keeps the area outside the rounded corners clear, because
    // paint only covers the body, brow and eyes.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, QRectF(0, 0, side, side));
    return result;
}

void VellicotLogoMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opacity is set before paint saves the painter, so it stays in force for the whole mark.
    painter.setOpacity(m_opacity);
    paint(painter, QRectF(0, 0, m_size, m_size));
}
