#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

// The product's mark: a rounded square (corner radius 0.24 of its side) in the orange-to-yellow
// gradient, with a brow and two eyes, and a soft orange shadow below; the same in both
// appearances. Drawn by the tray icon, the popup's header, the main window and onboarding.
class VellicotLogoMark : public QWidget
{
    Q_OBJECT
public:
    explicit VellicotLogoMark(int size, QWidget *parent = nullptr);

    int markSize() const { return m_size; }
    QSize sizeHint() const override { return {m_size, m_size}; }
    // The whole mark drawn at this opacity (the empty notes list shows it at 65 %).
    void setMarkOpacity(qreal opacity);

    // The mark without its shadow, filling `square`: for icons and pictures.
    static void paint(QPainter &painter, const QRectF &square);
    // The mark as a picture of size × size points at the given pixel density.
    static QPixmap pixmap(int size, qreal devicePixelRatio);
    // The mark as an image with a transparent background, `side` pixels square.
    static QImage image(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    qreal m_opacity = 1.0;
};
