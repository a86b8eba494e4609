#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

// A row of segments of which at most one is chosen: a rounded track with the chosen segment
// raised on it. A current value no segment carries leaves every segment unchosen. Given less
// width than its labels need side by side, the segments wrap into more rows of equal columns,
// so no label is cut.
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
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose a segment.
    void valueChosen(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF segmentRect(int index) const;
    int widestLabel() const;
    int rowsFor(int width) const;
    int columnsFor(int rows) const;

    QList<QPair<QString, QVariant>> m_segments;
    int m_current = -1;
};
