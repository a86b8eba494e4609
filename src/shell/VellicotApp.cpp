#include "shell/VellicotApp.h"

#include "app/AppState.h"
#include "app/AppWindow.h"
#include "app/DesktopPlatform.h"
#include "app/MenuBarController.h"
#include "app/SingleInstance.h"
#include "model/AppPaths.h"
#include "model/Settings.h"
#include "storage/Database.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "views/main/MainWindowView.h"
#include "views/onboarding/OnboardingView.h"

#ifdef VELLICOT_HAVE_RECORDER
#include "recorder/FloatingRecorderController.h"
#endif

#include <QMessageBox>
#include <QPointer>

#include <cstdio>

namespace {
constexpr int exitCannotStart = 1;
}

VellicotApp::VellicotApp() = default;

VellicotApp::~VellicotApp()
{
    // The tray and the window hold the coordinator; they go first.
    m_menuBarController.reset();
    m_window.reset();
    m_appState.reset();
}

std::optional<int> VellicotApp::start()
{
    m_instance = std::make_unique<SingleInstance>(SingleInstance::serviceNameFor(AppPaths::dataDirectory()));
    if (m_instance->claim() == SingleInstance::Role::secondary)
        return 0;

    m_desktop = DesktopPlatform::create();
    if (!m_desktop) {
        const QString message = QStringLiteral("Vellicot needs an X11 display, and none could be opened.");
        std::fprintf(stderr, "[Vellicot] %s\n", qPrintable(message));
        return exitCannotStart;
    }
    try {
        m_appState = std::make_unique<AppState>(m_desktop->platform());
    } catch (const DatabaseError &error) {
        // Never start half-initialised: without the notes database there is nothing to run.
        // The message names the file and what is wrong with it.
        const QString message = error.message();
        std::fprintf(stderr, "[Vellicot] %s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Vellicot"), message);
        return exitCannotStart;
    }

    AppState &appState = *m_appState;
#ifdef VELLICOT_HAVE_RECORDER
    appState.setFloatingRecorderController(new FloatingRecorderController(appState));
#endif
    auto makeMain = [&appState](QWidget *parent) -> QWidget * {
        return new MainWindowView(appState, parent);
    };
    auto makeOnboarding = [&appState](QWidget *parent) -> QWidget * {
        auto *view = new OnboardingView(appState, parent);
        QObject::connect(view, &OnboardingView::completed, &appState.settings(), [&appState]() {
            appState.settings().setValue(AppWindow::onboardingCompleteKey, true);
        });
        return view;
    };
    m_window = std::make_unique<AppWindow>(appState.settings(), makeMain, makeOnboarding);
    connect(m_window.get(), &AppWindow::contentAppeared, this, &VellicotApp::handleAppear);
    connect(&appState, &AppState::mainWindowRequested, m_window.get(), &AppWindow::bringToFront);
    connect(m_instance.get(), &SingleInstance::activationRequested, m_window.get(), &AppWindow::bringToFront);
    m_window->show();
    reportDatabaseDamage();
    return std::nullopt;
}

QCoro::Task<> VellicotApp::reportDatabaseDamage()
{
    QPointer<VellicotApp> self(this);
    std::shared_ptr<Database> database = m_appState->noteStore()->database();
    auto checking = database->quickCheckVerdict();
    const std::optional<QString> verdict = co_await checking;
    if (!self || !verdict)
        co_return;
    // The notes can still be read; the user learns why nothing new can be stored.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vellicot"), *verdict, QMessageBox::Ok,
                                m_window.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void VellicotApp::handleAppear()
{
    if (!m_menuBarController)
        m_menuBarController = std::make_unique<MenuBarController>(*m_appState);
    if (m_window->onboardingComplete())
        m_appState->scheduleTranscriberWarmup();
}
