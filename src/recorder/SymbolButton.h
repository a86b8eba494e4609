#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A button without chrome that draws one symbol on a filled shape (circle, capsule or none):
// the icon buttons of the notch layout, the pill's camera and the toast's round buttons.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Shape { circle, capsule, none };

    SymbolButton(QSize size, Shape shape, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, qreal pointSize, QFont::Weight weight);
    void setSymbolColor(const QColor &color);
    void setFill(const QColor &fill);
    // Changes both colours, fading to them over durationMs.
    void fadeColors(const QColor &symbolColor, const QColor &fill, int durationMs);

    QString symbol() const { return m_symbol; }
    QColor symbolColor() const { return m_symbolColor; }
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_size;
    Shape m_shape;
    QString m_symbol;
    qreal m_pointSize = 12;
    QFont::Weight m_weight = QFont::Bold;
    QColor m_symbolColor = Qt::white;
    QColor m_fill = Qt::transparent;
};
