#include "shell/VellicotApp.h"

#include "app/Appearance.h"
#include "app/AppState.h"
#include "app/AppWindow.h"
#include "app/DataFolderLock.h"
#include "app/DesktopPlatform.h"
#include "app/MenuBarController.h"
#include "app/SingleInstance.h"
#include "model/AppPaths.h"
#include "model/Settings.h"
#include "platform/audio/SndfileAudioPlayer.h"
#include "platform/system/TerminationSignals.h"
#include "platform/xdg/FreedesktopFileManager.h"
#include "recorder/FloatingRecorderController.h"
#include "recorder/VellicotLiveMark.h"
#include "services/capture/ScreenshotService.h"
#include "storage/Database.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowView.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/ShortcutRecorder.h"
#include "views/settings/VellicotSettingsPanel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace {
constexpr int exitCannotStart = 1;

// Why the application does not run, on the terminal and in a dialog; the start's exit status.
int refuseToStart(const QString &message)
{
    std::fprintf(stderr, "[Vellicot] %s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QStringLiteral("Vellicot"), message);
    return exitCannotStart;
}

// The tray's picture of a running recording, at the tray's icon size.
constexpr qreal trayIconSize = 22;
} // namespace

VellicotApp::VellicotApp()
    : m_players(std::make_unique<SndfileAudioPlayerFactory>())
    , m_fileManager(std::make_unique<FreedesktopFileManager>())
{
}

VellicotApp::~VellicotApp()
{
    // The tray and the window hold the coordinator; they go first.
    m_menuBarController.reset();
    m_window.reset();
    // An edit kept as the window went is in the file before the process ends.
    if (m_appState)
        m_appState->noteStore()->database()->finishQueuedWrites();
    Settings *settings = m_appState ? &m_appState->settings() : nullptr;
    m_appState.reset();
    // The last changes are written while this copy still holds its data folder; the settings
    // themselves go with the application. A start that handed over never opened them.
    if (settings)
        settings->sync();
}

std::optional<int> VellicotApp::start()
{
    if (const std::optional<int> status = claimTheRun())
        return status;
    // Screenshot folders that a copy which ended without cleaning up (a crash, kill -9) left
    // behind go now that this copy knows it runs; those of copies that run stay.
    m_captureFolderSweep = QtConcurrent::run([] { ScreenshotService::removeCaptureFoldersLeftBehind(); });
    // This copy runs: the settings may be opened now, and mended where they need it. Message
    // boxes are windows of their own that take the application's palette: it is the chosen
    // appearance's before anything more can be shown, a refusal of the database included.
    Appearance::shared();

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
        return refuseToStart(error.message());
    }

    AppState &appState = *m_appState;
    // However the application is told to quit (the tray's row, Ctrl+Q, the session ending, a
    // termination signal), a recording still running is discarded as a cancel does; the
    // database closes, its pending writes done, when the coordinator goes after the loop.
    connect(qApp, &QCoreApplication::aboutToQuit, &appState, &AppState::cancelRecording);
    m_terminationSignals = std::make_unique<TerminationSignals>();
    connect(m_terminationSignals.get(), &TerminationSignals::received, qApp, &QCoreApplication::quit);
    appState.setFloatingRecorderController(new FloatingRecorderController(appState));
    auto makeMain = [this, &appState](QWidget *parent) -> QWidget * {
        return makeMainWindow(appState, parent);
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

std::optional<int> VellicotApp::claimTheRun()
{
    // Until this copy knows that it runs, no file of the settings is touched: opening them
    // mends what they find (a file moved aside, a folder narrowed), and a start that hands over
    // to the copy that runs, or is refused, must leave them as they were. Its refusals still
    // wear the chosen appearance, as it is stored.
    const QPalette desktopPalette = QGuiApplication::palette();
    Appearance stored(Settings::peek(Settings::sharedFilePath(), Appearance::appearanceKey));
    stored.dressApplication();
    m_instance = std::make_unique<SingleInstance>(SingleInstance::serviceNameFor(AppPaths::dataDirectory()));
    switch (m_instance->claim()) {
    case SingleInstance::Role::secondary:
        return 0;
    case SingleInstance::Role::unresponsive:
        return refuseToStart(m_instance->unresponsiveMessage());
    case SingleInstance::Role::primary:
    case SingleInstance::Role::unchecked:
        break;
    }
    // The bus name only reaches copies on the same session bus; the lock reaches every copy
    // that keeps its notes in this folder, and is taken before the database is opened.
    m_dataFolderLock = std::make_unique<DataFolderLock>(AppPaths::dataFolderLockFile());
    if (!m_dataFolderLock->acquire())
        return refuseToStart(m_dataFolderLock->refusalMessage());
    // The appearance of the settings, when "system" is chosen, follows the desktop's own
    // palette, not this one.
    QApplication::setPalette(desktopPalette);
    return std::nullopt;
}

QCoro::Task<> VellicotApp::reportDatabaseDamage()
{
    QPointer<VellicotApp> self(this);
    auto checking = m_appState->noteStore()->damageWarning();
    const std::optional<QString> verdict = co_await checking;
    if (!self || !verdict)
        co_return;
    // The user learns why nothing new can be stored, and whether the notes could be read.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vellicot"), *verdict, QMessageBox::Ok,
                                m_window.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QWidget *VellicotApp::makeMainWindow(AppState &appState, QWidget *parent)
{
    auto *window = new MainWindowView(appState, parent);
    const DetailMediaSlots media =
        makeNoteMediaSlots(m_players.get(), {m_desktop->platform().clipboard, m_fileManager.get()});
    window->setDetailPaneFactory(detailPaneFactory(appState, media));
    window->setSettingsPanelFactory([&appState](QWidget *panelParent, std::function<void()>) {
        return new VellicotSettingsPanel(appState, panelParent);
    });
    window->setShortcutRecorderFactory([&appState](const QString &name, QWidget *recorderParent) {
        return new ShortcutRecorder(*appState.globalShortcuts(), name, recorderParent);
    });
    return window;
}

void VellicotApp::handleAppear()
{
    if (!m_menuBarController) {
        m_menuBarController = std::make_unique<MenuBarController>(*m_appState);
        m_menuBarController->setRecordingIconRenderer(
            [] { return VellicotLiveMark::icon(MarkState::recording, trayIconSize); });
    }
    if (m_window->onboardingComplete())
        m_appState->scheduleTranscriberWarmup();
}
