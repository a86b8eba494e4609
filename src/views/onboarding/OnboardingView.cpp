#include "views/onboarding/OnboardingView.h"

#include "app/AppState.h"
#include "app/VellicotLogoMark.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/ScreenInfo.h"
#include "recorder/RecorderAnimation.h"
#include "services/capture/PermissionsManager.h"
#include "views/common/FocusHandOver.h"
#include "views/common/ProblemStrip.h"
#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingAccessibilityStep.h"
#include "views/onboarding/OnboardingBackground.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLinkButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingModelDownloadStep.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingPermissionStep.h"
#include "views/onboarding/OnboardingPillPositionStep.h"
#include "views/onboarding/OnboardingProgressDots.h"
#include "views/onboarding/OnboardingShortcutStep.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
enum Step {
    welcome,
    microphone,
    screenRecording,
    accessibility,
    shortcuts,
    recorderPosition,
    speechModel,
    finish
};

constexpr int dotsTopPadding = 44;
constexpr int pageShift = 18;
constexpr int pageTransitionMs = 250;
constexpr int logoSize = 80;
} // namespace

OnboardingView::OnboardingView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("OnboardingView"));
    m_background = new OnboardingBackground(this);
    // A start whose settings could not be read looks just like a first one: the strip says why.
    m_settingsTrouble = ProblemStrip::settingsTrouble(m_appState.settings(), this);
    connect(&m_appState.settings(), &Settings::troubleChanged, this, &OnboardingView::placeForeground);
    m_foreground = new QWidget(this);
    auto *column = new QVBoxLayout(m_foreground);
    column->setContentsMargins(0, dotsTopPadding, 0, 0);
    column->setSpacing(0);
    auto *dots = new OnboardingProgressDots(m_foreground);
    m_dots = dots;
    column->addWidget(dots, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_pageSlot = new QVBoxLayout;
    column->addLayout(m_pageSlot);
    column->addStretch(1);

    // Coming back from the system settings re-reads the permissions while any page is shown.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshPermissions();
    });
    // Sees the double-clicks meant for the pages' buttons (see eventFilter).
    qApp->installEventFilter(this);
    if (PermissionsManager *permissions = m_appState.permissionsManager())
        connect(permissions, &PermissionsManager::changed, this, &OnboardingView::rebuildPermissionPage,
                Qt::QueuedConnection);
    showPage();
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    placeForeground();
}

void OnboardingView::placeForeground()
{
    const int stripHeight =
        m_settingsTrouble->isVisibleTo(this) ? m_settingsTrouble->heightForWidth(width()) : 0;
    m_settingsTrouble->setGeometry(0, 0, width(), stripHeight);
    m_foreground->setGeometry(0, stripHeight, width(), height() - stripHeight);
}

bool OnboardingView::eventFilter(QObject *watched, QEvent *event)
{
    // One page at a time: the second press of a double-click comes as a double-click event,
    // which a button takes for a press of its own. Arriving after the page under the first
    // press has been replaced, it would press the new page's button.
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && isAncestorOf(button))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::goToStep(int step)
{
    // One page at a time: a second click of a double-click, or a key held down, lands while
    // the new page is still coming in and must not move the flow on again.
    if (m_pageEntering)
        return;
    m_step = step;
    showPage();
    Q_EMIT stepChanged(step);
}

void OnboardingView::showPage()
{
    static_cast<OnboardingProgressDots *>(m_dots)->setStep(m_step >= speechModel + 1 ? 0 : m_step);
    m_dots->setVisible(m_step >= microphone);
    // The padding belongs to the dots: without them the page sits in the window's middle.
    m_foreground->layout()->setContentsMargins(0, m_step >= microphone ? dotsTopPadding : 0, 0, 0);
    if (m_page)
        leavePage(m_page);
    if (m_step == microphone || m_step == screenRecording)
        refreshPermissions();
    m_page = makePage(m_step);
    m_builtPermissionState = permissionStateShown();
    m_pageSlot->addWidget(m_page);

    // In from 18 points lower while fading in; it takes no input until it is in place.
    auto *fade = new QGraphicsOpacityEffect(m_page);
    fade->setOpacity(0);
    m_page->setGraphicsEffect(fade);
    m_page->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_pageEntering = true;
    QPointer<QWidget> page = m_page;
    QPointer<OnboardingView> self(this);
    recorderanimation::animate(
        m_page, "enter", 0.0, 1.0, pageTransitionMs, QEasingCurve::InOutQuad,
        [page, fade](const QVariant &value) {
            if (!page)
                return;
            fade->setOpacity(value.toReal());
            page->setContentsMargins(0, int(pageShift * (1 - value.toReal())), 0, 0);
        },
        [self, page]() {
            if (self && self->m_page == page)
                self->m_pageEntering = false;
            if (!page)
                return;
            page->setGraphicsEffect(nullptr); // the effect would flatten the page's own effects
            page->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        });
}

void OnboardingView::leavePage(QWidget *page)
{
    // Out of the layout, it moves 18 points up while fading out, over the page coming in. It
    // may be running the click that brought us here: it is deleted once that is done.
    const QRect place = page->geometry();
    m_pageSlot->removeWidget(page);
    page->setGeometry(place);
    page->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    page->clearFocus();
    auto *fade = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(fade);
    QPointer<QWidget> leaving = page;
    recorderanimation::animate(
        page, "leave", 0.0, 1.0, pageTransitionMs, QEasingCurve::InOutQuad,
        [leaving, fade, place](const QVariant &value) {
            if (!leaving)
                return;
            fade->setOpacity(1 - value.toReal());
            leaving->move(place.x(), place.y() - int(pageShift * value.toReal()));
        },
        [leaving]() {
            if (!leaving)
                return;
            leaving->hide();
            leaving->deleteLater();
        });
}

QWidget *OnboardingView::makePage(int step)
{
    switch (step) {
    case welcome:
        return makeWelcomePage();
    case microphone:
        return makeMicrophonePage();
    case screenRecording:
        return makeScreenRecordingPage();
    case accessibility:
        return makeAccessibilityPage();
    case shortcuts:
        return new OnboardingShortcutStep(
            *m_appState.globalShortcuts(), [this]() { goToStep(recorderPosition); }, m_foreground);
    case recorderPosition:
        applyDefaultPillPosition();
        return new OnboardingPillPositionStep(
            m_appState.profile(), mainScreenHasCameraHousing(), [this]() { goToStep(speechModel); },
            m_foreground);
    case speechModel:
        return new OnboardingModelDownloadStep(
            *m_appState.transcriber(), m_appState.profile(), [this]() { goToStep(finish); }, m_foreground);
    default:
        return makeFinishPage();
    }
}

QWidget *OnboardingView::makeWelcomePage()
{
    auto *page = new QWidget(m_foreground);
    page->setObjectName(QStringLiteral("welcomePage"));
    auto *column = OnboardingPageLayout::page(page, 28, 80);
    column->addWidget(new VellicotLogoMark(logoSize, page), 0, Qt::AlignHCenter);
    auto *texts = OnboardingPageLayout::stack(12);
    texts->addWidget(new OnboardingLabel(QStringLiteral("Welcome to Vellicot"),
                                         ViewFont::font(34, ViewFont::Weight::heavy),
                                         &OnboardingLook::inkColor, page),
                     0, Qt::AlignHCenter);
    auto *tagline = new OnboardingLabel(
        QStringLiteral("Speak your thoughts.\nVellicot transcribes, cleans, and saves them."),
        ViewFont::font(16), &OnboardingLook::secondaryText, page);
    tagline->setWrapped(600, 5);
    texts->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addSpacing(8);
    auto *start = new OnboardingCTAButton(QStringLiteral("Get Started"), page);
    connect(start, &OnboardingCTAButton::clicked, this, [this]() { goToStep(microphone); });
    column->addWidget(start, 0, Qt::AlignHCenter);
    return page;
}

QWidget *OnboardingView::makeMicrophonePage()
{
    const MicAuthorization status = m_appState.permissionsManager()->micStatus();
    const bool authorised = status == MicAuthorization::authorized;
    OnboardingPermissionStep::Content content;
    content.icon = authorised ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("mic.fill");
    content.iconGranted = authorised;
    content.title = QStringLiteral("Microphone Access");
    content.subtitle =
        QStringLiteral("Vellicot can't record without your microphone. Enable access to capture your "
                       "voice and convert speech to text.");
    if (authorised)
        content.actionTitle = QStringLiteral("Continue");
    else if (status == MicAuthorization::notDetermined)
        content.actionTitle = QStringLiteral("Enable Access");
    else
        content.actionTitle = QStringLiteral("Open Settings");
    if (!authorised)
        content.skipTitle = QStringLiteral("Skip for now");
    return new OnboardingPermissionStep(
        content, [this, authorised]() { microphoneAction(authorised); }, [this]() { confirmMicSkip(); },
        m_foreground);
}

void OnboardingView::microphoneAction(bool authorisedAtBuild)
{
    if (authorisedAtBuild) {
        goToStep(screenRecording);
        return;
    }
    PermissionsManager *permissions = m_appState.permissionsManager();
    if (permissions->micStatus() == MicAuthorization::notDetermined) {
        // The request publishes the answer; the page is rebuilt from it.
        (void)permissions->requestMic();
        return;
    }
    // There is no privacy page to open on this desktop: read the state again, in case the
    // user changed the device or its access elsewhere.
    refreshPermissions();
}

void OnboardingView::confirmMicSkip()
{
    m_micSkipConfirmation =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Vellicot needs microphone access"),
                        QStringLiteral("Vellicot needs microphone access"), QMessageBox::NoButton, this);
    m_micSkipConfirmation->setInformativeText(
        QStringLiteral("Recording is the core of Vellicot. Without microphone "
                       "access nothing will work. Are you sure you want to "
                       "continue?"));
    QPushButton *goBack =
        m_micSkipConfirmation->addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole);
    QPushButton *withoutMic = m_micSkipConfirmation->addButton(QStringLiteral("Continue Without Mic"),
                                                               QMessageBox::DestructiveRole);
    m_micSkipConfirmation->setDefaultButton(goBack);
    m_micSkipConfirmation->setEscapeButton(goBack);
    m_micSkipConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_micSkipConfirmation, &QMessageBox::buttonClicked, this,
            [this, withoutMic](QAbstractButton *button) {
                m_micSkipConfirmation = nullptr;
                if (button == withoutMic)
                    goToStep(screenRecording);
            });
    m_micSkipConfirmation->open();
}

QWidget *OnboardingView::makeScreenRecordingPage()
{
    const bool granted = m_appState.permissionsManager()->screenCaptureGranted();
    OnboardingPermissionStep::Content content;
    content.icon = granted ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("rectangle.on.rectangle");
    content.iconGranted = granted;
    content.title = QStringLiteral("Screen Recording");
    content.subtitle =
        QStringLiteral("Allows Vellicot to attach screenshots to your notes while you record, so each "
                       "capture has a visual timestamp.");
    content.actionTitle = granted ? QStringLiteral("Continue") : QStringLiteral("Enable Access");
    if (!granted)
        content.skipTitle = QStringLiteral("Skip for now");
    return new OnboardingPermissionStep(
        content, [this, granted]() { screenRecordingAction(granted); }, [this]() { goToStep(accessibility); },
        m_foreground);
}

void OnboardingView::screenRecordingAction(bool grantedAtBuild)
{
    if (grantedAtBuild) {
        goToStep(accessibility);
        return;
    }
    m_appState.permissionsManager()->requestScreenCaptureAccess();
    refreshPermissions();
}

QWidget *OnboardingView::makeAccessibilityPage()
{
    PermissionsManager *permissions = m_appState.permissionsManager();
    OnboardingAccessibilityStep::Actions actions;
    actions.onOpenSettings = [permissions]() { permissions->openAccessibilitySettings(); };
    actions.onContinue = [this]() { goToStep(shortcuts); };
    actions.onSkip = [this]() { goToStep(shortcuts); };
    return new OnboardingAccessibilityStep(permissions->accessibilityGranted(), actions, m_foreground);
}

void OnboardingView::rebuildPermissionPage()
{
    // The permission pages show the state they were built with; a new state rebuilds them. The
    // accessibility page keeps its own state across a change, so it is updated in place.
    if (m_step == microphone || m_step == screenRecording) {
        // Every refresh publishes; only a state that differs from the page's is worth a rebuild.
        if (permissionStateShown() == m_builtPermissionState)
            return;
        m_builtPermissionState = permissionStateShown();
        QWidget *shown = m_page;
        // Space on "Enable Access" asks, and the answer rebuilds the page: the new page's button
        // takes the focus from the one that went.
        const FocusHandOver focus(shown);
        m_page = makePage(m_step);
        m_pageSlot->addWidget(m_page);
        m_page->show();
        // The badge of the new state springs from the look of the one it replaces.
        auto *before = qobject_cast<OnboardingPermissionStep *>(shown);
        auto *after = qobject_cast<OnboardingPermissionStep *>(m_page);
        if (before && after)
            after->badge()->springFrom(*before->badge());
        if (after)
            focus.to(after->actionButton());
        shown->hide();
        shown->deleteLater();
    } else if (auto *page = qobject_cast<OnboardingAccessibilityStep *>(m_page)) {
        page->setGranted(m_appState.permissionsManager()->accessibilityGranted());
    }
}

int OnboardingView::permissionStateShown() const
{
    const PermissionsManager *permissions = m_appState.permissionsManager();
    if (m_step == microphone)
        return int(permissions->micStatus());
    if (m_step == screenRecording)
        return permissions->screenCaptureGranted() ? 1 : 0;
    return -1;
}

QWidget *OnboardingView::makeFinishPage()
{
    auto *page = new QWidget(m_foreground);
    page->setObjectName(QStringLiteral("finishPage"));
    auto *column = OnboardingPageLayout::page(page, 24, 80);
    column->addWidget(new OnboardingBadge(
                          QStringLiteral("checkmark.circle.fill"), 52,
                          []() { return OnboardingLook::accent(0.15); },
                          []() { return OnboardingLook::accent(); }, page),
                      0, Qt::AlignHCenter);
    auto *texts = OnboardingPageLayout::stack(12);
    texts->addWidget(new OnboardingLabel(QStringLiteral("You're all set!"),
                                         ViewFont::font(30, ViewFont::Weight::heavy),
                                         &OnboardingLook::inkColor, page),
                     0, Qt::AlignHCenter);
    auto *hint = new OnboardingLabel(
        QStringLiteral(
            "Try a 3-second test recording right now \u2014\nor jump in from anywhere with your shortcut."),
        ViewFont::font(14), &OnboardingLook::secondaryText, page);
    hint->setWrapped(600, 5);
    texts->addWidget(hint, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addSpacing(2);
    auto *buttons = OnboardingPageLayout::stack(12);
    auto *tryIt = new OnboardingCTAButton(QStringLiteral("Try a Test Recording"), page);
    tryIt->setObjectName(QStringLiteral("tryTestRecording"));
    connect(tryIt, &OnboardingCTAButton::clicked, this, &OnboardingView::startTestRecording);
    auto *later = new OnboardingLinkButton(QStringLiteral("Skip \u2014 I'll do it later"), page);
    later->setObjectName(QStringLiteral("skipTestRecording"));
    connect(later, &OnboardingLinkButton::clicked, this, &OnboardingView::complete);
    buttons->addWidget(tryIt, 0, Qt::AlignHCenter);
    buttons->addWidget(later, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    return page;
}

void OnboardingView::refreshPermissions()
{
    if (PermissionsManager *permissions = m_appState.permissionsManager())
        permissions->refresh();
}

bool OnboardingView::mainScreenHasCameraHousing() const
{
    const ScreenInfo *screens = m_appState.screenInfo();
    if (!screens)
        return false;
    const auto main = screens->mainScreen();
    return main && main->safeAreaInsets.top() > 0;
}

void OnboardingView::applyDefaultPillPosition()
{
    // Chosen once: a value stored earlier (a previous run, the settings) is never overwritten.
    if (m_appState.settings().contains(UserProfile::pillPositionModeKey))
        return;
    m_appState.profile().setPillPositionMode(mainScreenHasCameraHousing() ? PillPositionMode::notch
                                                                          : PillPositionMode::free);
}

void OnboardingView::complete()
{
    Q_EMIT completed();
}

void OnboardingView::startTestRecording()
{
    AppState *state = &m_appState;
    complete();
    // This view is gone once the window switches: the delayed start hangs on AppState.
    QTimer::singleShot(testRecordingDelayMs, state, [state]() { (void)state->startRecording(false); });
}
