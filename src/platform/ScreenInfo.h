#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// One screen in Qt's global coordinates (top-left origin, device-independent pixels).
struct ScreenDescription
{
    QString name;
    QRect frame;             // the whole screen
    QRect visibleFrame;      // without panels and docks
    QMargins safeAreaInsets; // an area kept free by hardware (a camera housing); 0 on Linux

    bool operator==(const ScreenDescription &) const = default;
};

// The screens, the pointer and screen changes, for placing floating windows.
class ScreenInfo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ScreenDescription> screens() const = 0;
    // The primary screen; none when no screen is attached.
    virtual std::optional<ScreenDescription> mainScreen() const = 0;
    virtual QPoint cursorPosition() const = 0;

    // The top of the main screen's safe-area insets; 0 without a main screen.
    double mainScreenTopInset() const
    {
        const std::optional<ScreenDescription> main = mainScreen();
        return main ? double(main->safeAreaInsets.top()) : 0.0;
    }

Q_SIGNALS:
    // A screen was added or removed, or one changed its geometry.
    void screensChanged();
};
