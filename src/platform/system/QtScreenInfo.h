#pragma once

#include "platform/ScreenInfo.h"

class QScreen;

// The screens Qt knows of. Linux screens have no hardware cut-outs, so the safe-area
// insets are 0.
class QtScreenInfo : public ScreenInfo
{
    Q_OBJECT

public:
    explicit QtScreenInfo(QObject *parent = nullptr);

    QList<ScreenDescription> screens() const override;
    std::optional<ScreenDescription> mainScreen() const override;
    QPoint cursorPosition() const override;

private:
    void watch(QScreen *screen);
};
