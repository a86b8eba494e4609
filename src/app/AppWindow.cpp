#include "app/AppWindow.h"

#include "app/Appearance.h"
#include "model/Settings.h"

#include <QCloseEvent>
#include <QTimer>

namespace {
constexpr QSize defaultSize(1100, 720);
}

AppWindow::AppWindow(Settings &settings, RootFactory makeMainWindow, RootFactory makeOnboarding,
                     QWidget *parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_makeMainWindow(std::move(makeMainWindow))
    , m_makeOnboarding(std::move(makeOnboarding))
{
    // The application wears the appearance's palette before its first window is made.
    Appearance::shared();
    setWindowTitle(QStringLiteral("Vellicot"));
    resize(defaultSize);
    buildRoot();
    connect(
        &m_settings, &Settings::valueChanged, this,
        [this](const QString &key) {
            if (key == onboardingCompleteKey && onboardingComplete() == m_showsOnboarding) {
                buildRoot();
                if (isVisible())
                    Q_EMIT contentAppeared();
            }
        },
        Qt::QueuedConnection); // the old root may be the one that set the flag, mid-signal
}

bool AppWindow::onboardingComplete() const
{
    return m_settings.value(onboardingCompleteKey).toBool();
}

void AppWindow::buildRoot()
{
    m_showsOnboarding = !onboardingComplete();
    QWidget *next = m_showsOnboarding ? m_makeOnboarding(this) : m_makeMainWindow(this);
    setCentralWidget(next); // deletes the previous root
    m_root = next;
    applyDressing();
}

void AppWindow::applyDressing()
{
    // Every other colour comes from the application's palette, which follows the appearance;
    // the onboarding alone is drawn on black, whatever the appearance.
    QPalette own;
    if (m_showsOnboarding)
        own.setColor(QPalette::Window, Qt::black);
    setPalette(own);
    setAutoFillBackground(true);
}

void AppWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void AppWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_appearedOnce)
        return;
    m_appearedOnce = true;
    // After the window is up, so the first frame never waits for what the handler starts.
    QTimer::singleShot(0, this, &AppWindow::contentAppeared);
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    // The tray, the shortcuts and the recorder keep working without the window.
    event->ignore();
    hide();
}
