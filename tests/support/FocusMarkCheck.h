#pragma once

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>

// How the focus comes by a click: with the click itself, or, for a control whose click opens a
// menu or a window or starts listening, as the press gives it, without the click.
enum class FocusByClick { click, pressOnly };

// A press of the mouse button that lands on no control of the test, as the user's last press.
inline void pressTheMouseElsewhere()
{
    QWidget elsewhere;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&elsewhere, &press);
}

// Whether a painted control marks the focus only where the keyboard brought it there, as the
// platform's own buttons do. `before` comes right before `control` in the focus chain of an
// active window; the focus reaches `control` by Tab, by a click, from the application and from
// `before` hiding after a click (a page that leaves when its button is clicked), and each time
// the control's look with the focus is set against its look once the focus has gone back to
// `before`: they differ only by the mark. What a click sets off (a tick) ends first.
inline void expectFocusMarkedOnlyFromTheKeyboard(QWidget &before, QWidget &control,
                                                 FocusByClick byClick = FocusByClick::click)
{
    QWidget *window = control.window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto animationsEnded = [&control] {
        const QList<QAbstractAnimation *> animations = control.findChildren<QAbstractAnimation *>();
        return std::all_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *animation) {
            return animation->state() == QAbstractAnimation::Stopped;
        });
    };
    const struct
    {
        const char *name;
        std::function<void()> giveFocus;
        bool marked;
    } rows[] = {
        {"reached by Tab", [&] { QTest::keyClick(&before, Qt::Key_Tab); }, true},
        {"clicked",
         [&] {
             if (byClick == FocusByClick::click)
                 QTest::mouseClick(&control, Qt::LeftButton);
             else
                 control.setFocus(Qt::MouseFocusReason);
         },
         false},
        {"handed the focus", [&] { control.setFocus(Qt::OtherFocusReason); }, false},
        // Qt hands the focus on with the reason of a Tab.
        {"handed on by a control that hid after a click",
         [&] {
             pressTheMouseElsewhere();
             before.hide();
             before.show();
         },
         false},
        {"reached by Tab again", [&] { QTest::keyClick(&before, Qt::Key_Tab); }, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        before.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(before.hasFocus());
        row.giveFocus();
        ASSERT_TRUE(control.hasFocus());
        ASSERT_TRUE(waitUntil(animationsEnded));
        const QImage focused = control.grab().toImage();
        before.setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(control.hasFocus());
        EXPECT_EQ(focused != control.grab().toImage(), row.marked);
    }
}

// The same for a control on its own, which a window of its own shows after a plain button.
inline void expectFocusMarkedOnlyFromTheKeyboard(QWidget *control, FocusByClick byClick = FocusByClick::click)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *before = new QPushButton(QStringLiteral("Before"));
    column->addWidget(before);
    column->addWidget(control);
    expectFocusMarkedOnlyFromTheKeyboard(*before, *control, byClick);
}
