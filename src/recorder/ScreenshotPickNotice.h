#pragma once

#include "services/capture/ScreenshotMode.h"
#include "views/common/ScreenshotPickText.h"

#include <QWidget>

// What a waiting screenshot pick asks of the user and how to give it up, in a capsule of the
// screenshot picker's colours. Shown by the recorder for as long as the pick waits: nothing
// else on screen tells that the next click belongs to the screenshot.
class ScreenshotPickNotice : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenshotPickNotice(QWidget *parent = nullptr);

    void setMode(ScreenshotMode mode);
    void setEscapes(bool escapes);
    QString text() const;
    QString hint() const { return screenshotpicktext::hint(m_escapes); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScreenshotMode m_mode = ScreenshotMode::window;
    bool m_escapes = true;
};
