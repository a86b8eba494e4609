#pragma once

#include <QAbstractButton>
#include <QColor>

// A capsule button of a small symbol and a one-line text at its natural width: the saved
// toast's workflow chips and its "Copy brief" button.
class LabelChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LabelChip(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &text);
    void setColors(const QColor &foreground, const QColor &fill);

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
};
