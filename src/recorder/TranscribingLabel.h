#pragma once

#include <QLabel>
#include <QStringList>

class QTimer;

// A line that steps through its labels every half second while a capture is processed.
class TranscribingLabel : public QLabel
{
    Q_OBJECT

public:
    // labels must not be empty.
    explicit TranscribingLabel(const QStringList &labels, QWidget *parent = nullptr);

    int phase() const { return m_phase; }
    // One tick of the timer.
    void advance();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_labels;
    int m_phase = 0;
    QTimer *m_timer = nullptr;
};
