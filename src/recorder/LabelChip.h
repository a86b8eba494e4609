#pragma once

#include <QAbstractButton>
#include <QColor>

#include <utility>

// A capsule button of a small symbol and a one-line text at its natural width: the saved
// toast's workflow chips and its "Copy brief" button.
class LabelChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LabelChip(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &text);
    // Changes the colours, fading to them over durationMs.
    void setColors(const QColor &foreground, const QColor &fill, int durationMs = 0);

    QString symbol() const { return m_symbol; }
    QColor foreground() const { return m_foreground; }
    QColor fillColor() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_foreground = Qt::black;
    QColor m_fill = Qt::transparent;
    std::pair<QColor, QColor> m_target{Qt::black, Qt::transparent};
};
