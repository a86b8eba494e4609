#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

// A row of segments of which at most one is chosen: a rounded track with the chosen segment
// raised on it. A current value no segment carries leaves every segment unchosen.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedPicker(QWidget *parent = nullptr);

    void addSegment(const QString &label, const QVariant &value);
    void setCurrentValue(const QVariant &value);
    QVariant currentValue() const;
    // -1 when no segment is chosen.
    int currentIndex() const { return m_current; }
    QStringList labels() const;
    // Chooses the segment as a click does.
    void chooseSegment(int index);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose a segment.
    void valueChosen(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF segmentRect(int index) const;

    QList<QPair<QString, QVariant>> m_segments;
    int m_current = -1;
};
