#pragma once

#include <QDateTime>
#include <QLabel>

class QTimer;

// The running time since a recording began, as minutes:seconds (hours:minutes:seconds after
// an hour), counting up by itself.
class ElapsedTimeLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElapsedTimeLabel(const QDateTime &start, QWidget *parent = nullptr);

    void setStart(const QDateTime &start);
    static QString format(qint64 seconds);

private:
    void refresh();

    QDateTime m_start;
    QTimer *m_timer;
};
