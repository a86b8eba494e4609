#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

// The product's logo mark: a rounded square (corner radius 0.24 of its side) with an
// orange-to-yellow gradient, filling a square of side `size` points. Drawn by the tray icon,
// the popup's header and the onboarding.
class VellicotLogoMark : public QWidget
{
    Q_OBJECT
public:
    explicit VellicotLogoMark(int size, QWidget *parent = nullptr);

    int markSize() const { return m_size; }
    QSize sizeHint() const override { return {m_size, m_size}; }

    static void paint(QPainter &painter, const QRectF &square);
    // The mark as a picture of size × size points at the given pixel density.
    static QPixmap pixmap(int size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};
