#include "app/VellicotLogoMark.h"

#include "app/Colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadiusRatio = 0.24;
}

VellicotLogoMark::VellicotLogoMark(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void VellicotLogoMark::paint(QPainter &painter, const QRectF &square)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, BrandColor::orange());
    gradient.setColorAt(1, BrandColor::yellow());
    const qreal radius = square.width() * cornerRadiusRatio;
    QPainterPath path;
    path.addRoundedRect(square, radius, radius);
    painter.fillPath(path, gradient);
    painter.restore();
}

QPixmap VellicotLogoMark::pixmap(int size, qreal devicePixelRatio)
{
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, size, size));
    return picture;
}

void VellicotLogoMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size));
}
