#include "app/AppWindow.h"

#include "app/Appearance.h"
#include "model/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace {
constexpr QSize defaultSize(1100, 720);
const QKeySequence quitKey(Qt::CTRL | Qt::Key_Q);

bool isQuitKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return QKeySequence(key->keyCombination()) == quitKey;
}
} // namespace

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
    m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // The desktop's quit command, wherever the focus is in the window.
    auto *quit = new QShortcut(quitKey, this);
    connect(quit, &QShortcut::activated, this, &AppWindow::quitLater);
    // Every way of quitting (the tray's row, Ctrl+Q, the session ending) sends the application
    // its quit event first; from then on a close must not be refused.
    qApp->installEventFilter(this);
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

void AppWindow::mousePressEvent(QMouseEvent *event)
{
    // The onboarding has no title bar to hold: it moves by a drag anywhere its controls leave
    // free. The window manager does the moving, as it does for a title bar.
    if (m_showsOnboarding && event->button() == Qt::LeftButton && windowHandle()) {
        event->accept();
        QMetaObject::invokeMethod(this, &AppWindow::moveWhileHeld, Qt::QueuedConnection);
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void AppWindow::moveWhileHeld()
{
    // Only once the events that came with the press are delivered: a click shorter than a turn
    // of the event loop has let the button go by then. The window manager would otherwise wait
    // for a release that is past, the window following the pointer and the keyboard its own
    // until the next click.
    if (m_showsOnboarding && (QGuiApplication::mouseButtons() & Qt::LeftButton) && windowHandle())
        windowHandle()->startSystemMove();
}

bool AppWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        m_quitting = true;
    // The window's shortcut is blind to the other windows of ours (a sheet, an alert), and to
    // this one while a sheet holds it: a quit key that no shortcut took quits from there too.
    if (event->type() == QEvent::KeyPress && isQuitKey(event)) {
        quitLater();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    if (m_quitting) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The tray, the shortcuts and the recorder keep working without the window.
    event->ignore();
    if (m_backgroundExplained || m_trayAvailable())
        hide();
    else
        explainRunningInBackground();
}

void AppWindow::explainRunningInBackground()
{
    // Without a tray icon nothing on screen leads back to the application: say so once, in
    // the window, before it goes.
    m_backgroundExplained = true;
    m_backgroundNote = new QMessageBox(QMessageBox::Information, QStringLiteral("Vellicot"),
                                       QStringLiteral("Vellicot keeps running for its shortcuts."),
                                       QMessageBox::NoButton, this);
    m_backgroundNote->setInformativeText(
        QStringLiteral("To quit it, press Ctrl+Q in this window. Starting Vellicot again brings the "
                       "window back."));
    m_backgroundNote->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *keep = m_backgroundNote->addButton(QStringLiteral("Keep Running"), QMessageBox::AcceptRole);
    QPushButton *quit =
        m_backgroundNote->addButton(QStringLiteral("Quit Vellicot"), QMessageBox::DestructiveRole);
    m_backgroundNote->setDefaultButton(keep);
    // Escape keeps running; having an escape button also lets a quit close the note.
    m_backgroundNote->setEscapeButton(keep);
    // The note is a window of its own, where the window's Ctrl+Q does not reach.
    auto *quitShortcut = new QShortcut(quitKey, m_backgroundNote);
    connect(quitShortcut, &QShortcut::activated, this, &AppWindow::quitLater);
    connect(m_backgroundNote, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton *clicked) {
        if (clicked == quit)
            quitLater();
        else
            hide();
    });
    m_backgroundNote->open();
}

void AppWindow::quitLater()
{
    // A quit first closes every window, the note included: it runs from the event loop, as the
    // tray's row asks it, never inside a handler of the window it is about to close.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
