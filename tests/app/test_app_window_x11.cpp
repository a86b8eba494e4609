// The application's window on a real display (Xvfb and openbox of scripts/test-session), where
// the window manager moves it.
#include "WaitUntil.h"

#include "app/AppWindow.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString number(int value)
{
    return QString::number(value);
}

// Counts the button releases the window receives.
class ReleaseCounter : public QObject
{
public:
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// The onboarding's place in the window: a page with a button on a background a drag moves the
// window by.
QWidget *onboardingPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    auto *next = new QPushButton(QStringLiteral("Next"), page);
    next->setObjectName(QStringLiteral("next"));
    layout->addStretch();
    layout->addWidget(next);
    return page;
}

} // namespace

// A click on the onboarding's background shorter than a turn of the event loop (a busy
// machine) has let the button go by the time the window would hand the move to the window
// manager: no move starts, which would hold the pointer and the keyboard until the next click,
// so Ctrl+Q reaches the window and the next click goes to what it hits.
TEST(AppWindowOnX11, AClickOnTheOnboardingShorterThanATurnStartsNoMove)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.json")));
    AppWindow window(
        settings, [](QWidget *parent) { return new QWidget(parent); }, onboardingPage);
    ASSERT_TRUE(window.showsOnboarding());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), number(int(window.winId()))}));
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    ReleaseCounter releases;
    window.windowHandle()->installEventFilter(&releases);
    const QPoint background = window.mapToGlobal(QPoint(60, 60));

    // Pressed and let go while the event loop is held here: both come to the window in one turn.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), number(background.x()), number(background.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"),
                         QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return releases.count() == 1; }));
    QCoreApplication::processEvents();

    QShortcut *quit = nullptr;
    for (QShortcut *shortcut : window.findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Q))
            quit = shortcut;
    }
    ASSERT_NE(quit, nullptr);
    QSignalSpy quitting(quit, &QShortcut::activated);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    EXPECT_TRUE(waitUntil([&] { return quitting.count() == 1; })) << "Ctrl+Q did not reach the window";

    auto *next = window.findChild<QPushButton *>(QStringLiteral("next"));
    ASSERT_NE(next, nullptr);
    QSignalSpy clicked(next, &QPushButton::clicked);
    const QPoint onNext = next->mapToGlobal(next->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), number(onNext.x()), number(onNext.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return clicked.count() == 1; })) << "the click did not reach the button";
}
