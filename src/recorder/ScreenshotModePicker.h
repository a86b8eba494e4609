#pragma once

#include "services/capture/ScreenshotMode.h"

#include <QWidget>

#include <functional>

class RecorderModel;

// The choice of how to take a screenshot (screen, window, region), with a button that asks
// for screen-capture access while the application has none.
class ScreenshotModePicker : public QWidget
{
    Q_OBJECT

public:
    ScreenshotModePicker(RecorderModel &model, std::function<void()> dismiss, QWidget *parent = nullptr);

    struct ModeLook
    {
        ScreenshotMode mode;
        const char *symbol;
        const char *label;
    };
    static QList<ModeLook> modes();

    // The actions of the buttons, also used by tests.
    void enableScreenRecording();
    void captureAction(ScreenshotMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    RecorderModel &m_model;
    std::function<void()> m_dismiss;
    QWidget *m_enable = nullptr;
};
