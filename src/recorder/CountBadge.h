#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// The small count dot on the top-right corner of a button. It sticks out of the button, so it
// is a sibling drawn above it that follows the button around.
class CountBadge : public QWidget
{
    Q_OBJECT

public:
    // offset: how far right and up the dot is moved from the button's top-right corner.
    CountBadge(QWidget *anchor, const QColor &fill, qreal offset);

    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_anchor;
    QColor m_fill;
    qreal m_offset;
    QString m_text;
};
