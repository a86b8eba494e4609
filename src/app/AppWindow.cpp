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
    connect(&Appearance::shared(), &Appearance::changed, this, &AppWindow::applyDressing);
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
    QPalette palette = Appearance::shared().palette();
    // The onboarding is drawn on black, whatever the appearance.
    if (m_showsOnboarding)
        palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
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
