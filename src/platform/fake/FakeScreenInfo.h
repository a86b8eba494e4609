/*
 * Serves a screen list and cursor position set by a test, starting with one 1920 by 1080 screen at
 * the origin with no insets. mainScreen is the first entry, or none when the list is empty.
 */
#pragma once

#include "platform/ScreenInfo.h"

// Screens set by a test, including a camera-housing inset that Linux screens never have.
class FakeScreenInfo : public ScreenInfo
{
    Q_OBJECT

public:
    explicit FakeScreenInfo(QObject *parent = nullptr)
        : ScreenInfo(parent)
        , m_screens{{QStringLiteral("fake-0"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QMargins()}}
    {
    }

    QList<ScreenDescription> screens() const override { return m_screens; }
    std::optional<ScreenDescription> mainScreen() const override
    {
        if (m_screens.isEmpty())
            return std::nullopt;
        return m_screens.first();
    }
    QPoint cursorPosition() const override { return m_cursor; }

    // The first screen is the main one.
    void setScreens(const QList<ScreenDescription> &screens)
    {
        m_screens = screens;
        // Emits even when the new list equals the old one.
        Q_EMIT screensChanged();
    }
    void setMainScreenInsets(const QMargins &insets)
    {
        // With no screens there is no main screen to inset, so nothing changes and no signal is
        // sent.
        if (m_screens.isEmpty())
            return;
        m_screens.first().safeAreaInsets = insets;
        Q_EMIT screensChanged();
    }
    // Sends no signal, so readers see the new position only on their next call.
    void setCursorPosition(const QPoint &position) { m_cursor = position; }

private:
    QList<ScreenDescription> m_screens;
    QPoint m_cursor;
};
