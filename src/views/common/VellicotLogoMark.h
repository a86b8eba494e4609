#pragma once

#include <QWidget>

class QPainter;

// The product's mark: a rounded square in the orange-to-yellow gradient with a brow and two
// eyes, the same in both appearances, with a soft orange shadow below. Static, no actions.
class VellicotLogoMark : public QWidget
{
    Q_OBJECT

public:
    explicit VellicotLogoMark(qreal size, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }
    // The whole mark drawn at this opacity (the empty notes list shows it at 65 %).
    void setMarkOpacity(qreal opacity);
    // Paints the mark (without its shadow) into `square`: for icons and pictures.
    static void paint(QPainter &painter, const QRectF &square);
    // The mark as an image with a transparent background, `side` pixels square.
    static QImage image(int side);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    qreal m_opacity = 1.0;
};
