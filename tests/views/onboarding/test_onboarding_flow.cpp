/*
 * Drives the onboarding window through the platform fakes of AppStateFixture. Permission states,
 * screen insets and the speech engine's download result are set before or between steps. The view
 * is walked through with its buttons, keys and raw mouse events. The results are read back from
 * the current page, the progress dots, the settings and the app's recording state. Most tests run
 * with instant animations and settle after each step, while those about focus marks, double-clicks
 * and the badge spring turn animations on and wait for the running QVariantAnimations. Screenshots
 * are saved along the way, light and dark.
 */
#include "FocusMarkCheck.h"
#include "OnboardingFixture.h"
#include "RestyleCheck.h"

#include "model/UserProfile.h"
#include "services/capture/PermissionsManager.h"
#include "services/desktop/HotkeyManager.h"
#include "views/common/ProblemStrip.h"
#include "views/onboarding/OnboardingAccessibilityStep.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingModelDownloadStep.h"
#include "views/onboarding/OnboardingPermissionStep.h"
#include "views/onboarding/OnboardingPillPositionStep.h"
#include "views/onboarding/OnboardingPlacementPreview.h"
#include "views/onboarding/OnboardingProgressDots.h"
#include "views/onboarding/OnboardingShortcutStep.h"
#include "views/onboarding/OnboardingSpring.h"
#include "views/settings/ShortcutRecorder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleHints>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace {

OnboardingProgressDots *dotsOf(OnboardingView &view)
{
    // The first progress-dots widget anywhere under the view.
    return view.findChild<OnboardingProgressDots *>();
}

// Which dot is wide, or 0 when none is; -1 when the dots are hidden.
int wideDot(OnboardingView &view)
{
    OnboardingProgressDots *dots = dotsOf(view);
    // Dots hidden on the view count as -1, which is what the welcome page expects.
    if (!dots->isVisibleTo(&view))
        return -1;
    // Dots are numbered from 1, and any dot more than 10 pixels wide is taken as the wide one. So
    // page 3 gives 3, and the finish page, where all dots are narrow, gives 0.
    for (int page = 1; page <= OnboardingProgressDots::dotCount; ++page)
        if (dots->dotRect(page).width() > 10)
            return page;
    return 0;
}

} // namespace

class OnboardingFlowTest : public OnboardingFixture
{
};

TEST_F(OnboardingFlowTest, WalksEveryPageForwardToCompletionAndATestRecording)
{
    // No top inset means no camera housing, so the recorder position page stores free.
    screens.setMainScreenInsets(QMargins());
    makeView();
    bool completed = false;
    // completed is read only after the last press.
    QObject::connect(view.get(), &OnboardingView::completed, [&]() { completed = true; });

    struct Expect
    {
        int step;
        QString cta;
        int wideDot;
        const char *shot;
    };
    // Steps 0 to 5, each with its main button's title, the expected wide dot and a screenshot
    // name; each step is checked and then its main button pressed.
    const Expect walk[] = {
        {0, QStringLiteral("Get Started"), -1, "welcome"},
        {1, QStringLiteral("Continue"), 1, "microphone-granted"},
        {2, QStringLiteral("Continue"), 2, "screen-recording-granted"},
        {3, QStringLiteral("Continue"), 3, "accessibility-granted"},
        {4, QStringLiteral("Continue"), 4, "shortcuts"},
        {5, QStringLiteral("Continue"), 5, "recorder-position"},
    };
    for (const Expect &expect : walk) {
        SCOPED_TRACE(expect.shot);
        // A wrong step stops the walk, because every later row would fail too.
        ASSERT_EQ(view->step(), expect.step);
        EXPECT_EQ(ctaTitle(), expect.cta);
        EXPECT_EQ(wideDot(*view), expect.wideDot);
        shoot(QString::fromLatin1(expect.shot));
        press(cta());
    }
    // The recorder position was stored once, on a screen without a camera housing: free.
    EXPECT_EQ(settings->value(UserProfile::pillPositionModeKey).toString(), QStringLiteral("free"));

    // Step 6 offers "Use" and a model size. The walk jumps to the finish page instead of pressing
    // it, since pressing starts preparing the model.
    ASSERT_EQ(view->step(), 6);
    EXPECT_TRUE(ctaTitle().startsWith(QStringLiteral("Use ")));
    view->goToStep(7);
    settle();
    EXPECT_EQ(wideDot(*view), 0) << "all dots are narrow on the finish page";
    shoot(QStringLiteral("finish"));

    // The finish page's main button both completes onboarding and asks for a test recording.
    EXPECT_EQ(ctaTitle(), QStringLiteral("Try a Test Recording"));
    press(cta());
    EXPECT_TRUE(completed);
    // The press completes onboarding at once but the recording starts later, so the state is still
    // idle here and turns to recording within three seconds.
    EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::idle)) << "the recording starts 0.4 s later";
    EXPECT_TRUE(
        waitUntil([this]() { return app->recordingState().is(RecordingState::Kind::recording); }, 3000));
    EXPECT_FALSE(app->quickDictationActive());
    // Cancelled so that no recording outlives the test.
    app->cancelRecording();
}

// Tab reaches the "Continue" of every page that has one, and it shows where the keyboard is;
// pictures of the shortcut page with it marked, light and dark.
TEST_F(OnboardingFlowTest, TabReachesEachContinueAndMarksIt)
{
    screens.setMainScreenInsets(QMargins());
    makeView();
    // Key events and focus only take effect in the active window.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    press(cta()); // "Get Started"
    // Each page holds a few controls; Tab goes round them and comes to its main button.
    constexpr int mostTabs = 20;
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(view->step(), step);
        OnboardingCTAButton *next = cta();
        ASSERT_EQ(ctaTitle(), QStringLiteral("Continue"));
        // Taken before the button has the focus, to compare with its look once Tab has brought the
        // focus there.
        const QImage unmarked = next->grab().toImage();
        for (int tabs = 0; tabs < mostTabs && !next->hasFocus(); ++tabs) {
            QWidget *focused = QApplication::focusWidget();
            // Tab goes to the focused widget, or to the view when nothing has the focus yet.
            QTest::keyClick(focused ? focused : view.get(), Qt::Key_Tab);
        }
        ASSERT_TRUE(next->hasFocus());
        // The focused button must look different from its unfocused look.
        EXPECT_NE(next->grab().toImage(), unmarked);
        // Step 4 is the shortcut page.
        if (step == 4)
            shoot(QStringLiteral("shortcuts-continue-from-the-keyboard"));
        press(next);
    }
}

// Clicked through with the mouse, no page marks the focus it is given as the page before it
// leaves (Qt hands the focus on as a Tab would): "Continue", the shortcut field and "Try a
// Test Recording" showed the mark. Each page's first control takes that focus. Tab on the
// welcome page, where "Get Started" holds the focus alone, marks it.
TEST_F(OnboardingFlowTest, OnlyTheKeyboardMarksTheFocus)
{
    screens.setMainScreenInsets(QMargins());
    // The pages come and go over time, as in the running program: the leaving page hides, and
    // hands the focus on, once the new one is there.
    recorderanimation::setInstant(false);
    const auto instantAgain = qScopeGuard([] { recorderanimation::setInstant(true); });
    makeView();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // A page counts as in place once no QVariantAnimation under the view is running.
    const auto pageInPlace = [this] {
        const QList<QVariantAnimation *> animations = view->findChildren<QVariantAnimation *>();
        return std::none_of(animations.cbegin(), animations.cend(), [](const QVariantAnimation *animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    };
    // Whether the control with the focus looks otherwise than once the focus has gone.
    const auto focusMarked = [this](QWidget *focused) {
        const QImage withFocus = focused->grab().toImage();
        view->setFocus(Qt::OtherFocusReason);
        return withFocus != focused->grab().toImage();
    };
    const auto titled = [this](const QString &title) -> QWidget * {
        for (QAbstractButton *button : view->currentPage()->findChildren<QAbstractButton *>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    };

    // The welcome page animates in too, and it must settle before its focus is read.
    ASSERT_TRUE(waitUntil(pageInPlace));
    OnboardingCTAButton *start = cta();
    ASSERT_TRUE(start->hasFocus());
    // Tab from "Get Started", which holds the focus alone on the welcome page, must mark whatever
    // gets the focus.
    QTest::keyClick(start, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(focusMarked(QApplication::focusWidget())) << "Tab left the focus unmarked";

    // The control of each page, from the microphone's on, that the focus lands on.
    const struct
    {
        const char *page;
        std::function<QWidget *()> focus;
    } pages[] = {
        {"microphone, allowed", [&] { return titled(QStringLiteral("Continue")); }},
        {"screen recording, allowed", [&] { return titled(QStringLiteral("Continue")); }},
        {"accessibility, allowed", [&] { return titled(QStringLiteral("Continue")); }},
        {"shortcuts", [this] { return view->currentPage()->findChildren<ShortcutRecorder *>().value(0); }},
        {"recorder position", [&] { return titled(QStringLiteral("Follow your cursor")); }},
        {"speech model", [&] { return titled(QStringLiteral("Small")); }},
        {"finish", [&] { return titled(QStringLiteral("Try a Test Recording")); }},
    };
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE(pages[step - 1].page);
        // Page 6 needs two clicks. "Use Small" starts the model, and the page then offers
        // "Continue →", which the click below presses to reach step 7.
        if (view->step() == 6) {
            // "Use Small", and once the model is there, "Continue →".
            QTest::mouseClick(cta(), Qt::LeftButton);
            // Settling inside the wait lets the rebuilt page's new button appear between checks.
            ASSERT_TRUE(waitUntil([this] {
                settle();
                return ctaTitle() == QStringLiteral("Continue \u2192");
            }));
        }
        ASSERT_NE(cta(), nullptr);
        // A real mouse click, so any focus the new page gets is handed on by Qt, not brought by
        // the keyboard.
        QTest::mouseClick(cta(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil(pageInPlace));
        settle();
        ASSERT_EQ(view->step(), step);
        QWidget *expected = pages[step - 1].focus();
        ASSERT_NE(expected, nullptr);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_EQ(focused, expected) << "the focus is on "
                                     << (focused ? focused->metaObject()->className() : "nothing");
        // The focus is where expected but must show no mark, because no key brought it.
        EXPECT_FALSE(focusMarked(focused))
            << "a click marked the focus of " << focused->metaObject()->className();
    }
}

// The placement cards and the speech model options take the focus from Tab, and Space chooses
// the one that has it: it keeps the focus and the mark the keyboard gave it, and marks the
// focus only where the keyboard brought it. Pictures of each page with the chosen card marked,
// light and dark.
TEST_F(OnboardingFlowTest, ChoiceCardsMarkTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    screens.setMainScreenInsets(QMargins());
    makeView();
    // Each row names the control before the card, the card one Tab after it, and what the profile
    // must hold once Space has chosen that card.
    const struct
    {
        const char *name;
        const char *shot;
        int step;
        QString before;
        QString control;
        std::function<bool()> chosen;
    } rows[] = {
        {"placement card", "recorder-position-card-from-the-keyboard", 5,
         QStringLiteral("Follow your cursor"), QStringLiteral("Stay at the top"),
         [this] { return app->profile().pillPositionMode() == PillPositionMode::notch; }},
        {"speech model option", "speech-model-option-from-the-keyboard", 6, QStringLiteral("Small"),
         QStringLiteral("Medium"),
         [this] { return app->profile().transcriptionModel() == TranscriberModelSize::medium; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row jumps straight to its page.
        view->goToStep(row.step);
        settle();
        QAbstractButton *before = nullptr;
        QPointer<QAbstractButton> control;
        for (QAbstractButton *button : view->currentPage()->findChildren<QAbstractButton *>()) {
            if (button->text() == row.before)
                before = button;
            else if (button->text() == row.control)
                control = button;
        }
        ASSERT_TRUE(before && control);
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        // Focus given for another reason carries no keyboard mark, so the only keyboard move is
        // the Tab that follows.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        // Space on the focused card chooses it, and the profile check follows the settle.
        QTest::keyClick(control, Qt::Key_Space);
        settle();
        EXPECT_TRUE(row.chosen());
        // The QPointer turns null if choosing rebuilt the page and deleted the card.
        ASSERT_TRUE(control && control->hasFocus()) << "Space took the focus from the card it chose";
        shoot(QString::fromLatin1(row.shot));
        const QImage chosenWithFocus = control->grab().toImage();
        // Moving the focus away must change the chosen card's look, so the mark was more than the
        // chosen look alone.
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(chosenWithFocus, control->grab().toImage()) << "the chosen card lost its mark";
        expectFocusMarkedOnlyFromTheKeyboard(*before, *control);
    }
}

// Space on a button that builds its page anew ("Enable Access" on the permission pages, "Use "
// and "Try Again" on the speech model page) leaves the focus on the button that takes the
// pressed one's place once it shows, marked, so the keyboard goes on from there.
TEST_F(OnboardingFlowTest, SpaceOnAButtonThatRebuildsItsPageLeavesTheFocusInItsPlace)
{
    screens.setMainScreenInsets(QMargins());
    // Microphone undecided and granted once asked, and accessibility not trusted, so both
    // permission pages start with "Enable Access".
    permissions.micStatus = MicAuthorization::notDetermined;
    permissions.grantMicOnRequest = true;
    permissions.accessibilityTrusted = false;
    makeView();
    // The small model, so the speech page's button reads "Use Small".
    app->profile().setTranscriptionModel(TranscriberModelSize::small);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Only visible buttons count, so a hidden button with the same text is not taken for the one
    // on show.
    const auto titled = [this](const QString &title) -> QAbstractButton * {
        for (QAbstractButton *button : view->currentPage()->findChildren<QAbstractButton *>()) {
            if (button->text() == title && button->isVisible())
                return button;
        }
        return nullptr;
    };
    // True while the model page is busy with a download, which must have ended before the next
    // button is read.
    const auto preparing = [this] {
        auto *page = qobject_cast<OnboardingModelDownloadStep *>(view->currentPage());
        return page && page->isPreparing();
    };

    // Each press names the button that must hold the focus afterwards. "Use Small" with a download
    // error gives "Try Again", a second failure gives "Try Again" again, and no error finally
    // gives "Continue →".
    const struct
    {
        const char *name;
        int step; // -1: the page shown
        QString pressed;
        std::optional<QString> downloadError;
        QString next;
    } presses[] = {
        {"microphone", 1, QStringLiteral("Enable Access"), {}, QStringLiteral("Continue")},
        {"accessibility", 3, QStringLiteral("Enable Access"), {}, QStringLiteral("Skip for now")},
        {"speech model, the download fails", 6, QStringLiteral("Use Small"), QStringLiteral("No network"),
         QStringLiteral("Try Again")},
        {"speech model, it fails again", -1, QStringLiteral("Try Again"), QStringLiteral("No network"),
         QStringLiteral("Try Again")},
        {"speech model, the model comes",
         -1,
         QStringLiteral("Try Again"),
         {},
         QStringLiteral("Continue \u2192")},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        // Rows with a step move to that page; the later speech model rows go on from where the row
        // before left the page.
        if (press.step >= 0) {
            view->goToStep(press.step);
            settle();
        }
        // Tab from the window's edge to the button.
        view->setFocus(Qt::OtherFocusReason);
        // At most ten Tabs; the check below fails if the button was not reached.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != titled(press.pressed); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A QPointer, because the rebuild deletes the pressed button and the wait below watches
        // for that.
        const QPointer<QWidget> pressed = titled(press.pressed);
        ASSERT_TRUE(pressed && pressed->hasFocus());
        // Set before Space, so the download started by the press fails with this message, or
        // succeeds when no error is set.
        engine->downloadError = press.downloadError;
        QTest::keyClick(pressed, Qt::Key_Space);
        // Done once the old button is gone, the model page is no longer preparing, and the next
        // button is on show.
        ASSERT_TRUE(waitUntil([&] {
            settle();
            return !pressed && !preparing() && titled(press.next);
        }));
        QWidget *focused = QApplication::focusWidget();
        ASSERT_EQ(focused, titled(press.next))
            << "the focus is on " << (focused ? focused->metaObject()->className() : "nothing");
        const QImage marked = focused->grab().toImage();
        // The focus moves away to see whether the focused button looked marked.
        view->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(marked, focused->grab().toImage()) << "the focus is not marked";
    }
}

TEST_F(OnboardingFlowTest, ADoubleClickMovesOnePage)
{
    makeView();
    // Turned off only after makeView, so the welcome page is already in place and only the later
    // pages animate.
    recorderanimation::setInstant(false);
    // Where the pointer is, a double-click's second press goes to whatever takes input there.
    const auto clickAt = [this](const QPoint &inView) {
        // childAt picks the widget on top at the point, so whichever page is there receives the
        // click.
        QWidget *target = view->childAt(inView);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view.get(), inView));
    };
    // Points are kept in view coordinates, so the same spot can be clicked after the page under it
    // has changed.
    const QPoint getStarted = cta()->mapTo(view.get(), cta()->rect().center());
    clickAt(getStarted);
    ASSERT_EQ(view->step(), 1);
    const QPoint continueButton = cta()->mapTo(view.get(), cta()->rect().center());
    // The second click lands where "Get Started" was, and the third lands on the incoming page's
    // button while that page is still moving; neither may move on.
    clickAt(getStarted);
    clickAt(continueButton);
    EXPECT_EQ(view->step(), 1) << "the page coming in took a click";

    // Once in place, the page takes input where its button is.
    ASSERT_TRUE(waitUntil(
        [this] { return view->childAt(cta()->mapTo(view.get(), cta()->rect().center())) == cta(); }));
    clickAt(cta()->mapTo(view.get(), cta()->rect().center()));
    EXPECT_EQ(view->step(), 2);
    // Back to instant animations for the fixture's teardown.
    recorderanimation::setInstant(true);
}

// The desktop's own double-click: the second press comes within the platform's interval of
// the first, on the page that the first click brought in, and stays there.
TEST_F(OnboardingFlowTest, TheSecondPressOfADoubleClickPressesNothing)
{
    makeView();
    view->goToStep(1);
    settle();
    // Raw events go to the native window, so the view must have one by now.
    QWindow *window = view->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = cta()->mapTo(view.get(), cta()->rect().center());
    // All times below are built from the platform's double-click interval, so the test holds
    // whatever that interval is.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Event times, not the clock, make a double-click: well after any earlier press.
    const int first = QTest::lastMouseTimestamp + 10 * interval;
    const auto click = [&](int pressedAt) {
        // Raw window events with chosen timestamps, so Qt's double-click detection sees exactly
        // the spacing set here. Each release follows its press by 40 ms.
        qt_handleMouseEvent(window, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, pressedAt);
        qt_handleMouseEvent(window, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, {}, pressedAt + 40);
        settle();
    };
    click(first);
    ASSERT_EQ(view->step(), 2);
    // The first click's page change must leave the next page's button under the same point.
    ASSERT_TRUE(cta()->geometry().contains(cta()->parentWidget()->mapFrom(view.get(), at)))
        << "the second press lands on the new page's button";
    // With a 400 ms interval, the second press comes 350 ms after the first, inside the interval.
    // It is therefore the double-click's second press and must do nothing.
    click(first + interval - 50);
    EXPECT_EQ(view->step(), 2) << "the second press of the double-click pressed the next page's button";
    // Three intervals after the first press, this is a separate click, and it moves on to step 3.
    click(first + 3 * interval);
    EXPECT_EQ(view->step(), 3) << "a click of its own goes through";
    // Moves QTest's mouse time past these events so that later QTest clicks are not paired with
    // them.
    QTest::lastMouseTimestamp = first + 4 * interval;
}

TEST_F(OnboardingFlowTest, PagesAndDotsSitCentred)
{
    makeView();
    QWidget *welcome = view->currentPage();
    // Within 1.5 pixels of the window's vertical middle.
    EXPECT_NEAR(welcome->mapTo(view.get(), welcome->rect().center()).y(), windowSize.height() / 2.0, 1.5)
        << "the hidden dots leave no padding behind";

    view->goToStep(5);
    settle();
    auto *subtitle = view->currentPage()->findChild<OnboardingLabel *>(QStringLiteral("subtitle"));
    ASSERT_NE(subtitle, nullptr);
    // Less than two line heights means the subtitle was laid out on one line.
    EXPECT_LT(subtitle->height(), 2 * subtitle->fontMetrics().height()) << "one line, no orphaned word";

    view->goToStep(7);
    settle();
    OnboardingProgressDots *dots = dotsOf(*view);
    // The gap before the first dot and the gap after the last one must match within half a pixel.
    const qreal left = dots->dotRect(1).left();
    const qreal right = dots->width() - dots->dotRect(OnboardingProgressDots::dotCount).right();
    EXPECT_NEAR(left, right, 0.5) << "the inactive row is centred";
}

TEST(OnboardingSpring, SettlesAtOneAfterOvershooting)
{
    // The time is in seconds and the other two arguments stay the same throughout; at time 0 the
    // progress is exactly 0.
    EXPECT_EQ(OnboardingSpring::progress(0, 0.3, 0.825), 0);
    double highest = 0;
    // Sampled every 5 ms over the first second.
    for (int ms = 0; ms <= 1000; ms += 5)
        highest = std::max(highest, OnboardingSpring::progress(ms / 1000.0, 0.3, 0.825));
    EXPECT_GT(highest, 1.0) << "an underdamped spring overshoots";
    EXPECT_LT(highest, 1.05);
    // At settleMs, converted to seconds, the progress is exactly 1.
    EXPECT_EQ(OnboardingSpring::progress(OnboardingSpring::settleMs(0.3, 0.825) / 1000.0, 0.3, 0.825), 1);
}

// When a permission is granted on its page, the badge turns into the granted one under a
// spring that overshoots a little and then settles on the granted look.
TEST_F(OnboardingFlowTest, TheBadgeSpringsIntoTheGrantedLook)
{
    struct Case
    {
        const char *page;
        int step;
        std::function<void(FakePermissionsBackend &)> grant;
    };
    const Case cases[] = {
        {"microphone", 1, [](FakePermissionsBackend &p) { p.micStatus = MicAuthorization::authorized; }},
        {"screen recording", 2, [](FakePermissionsBackend &p) { p.screenCaptureGranted = true; }},
        {"accessibility", 3, [](FakePermissionsBackend &p) { p.accessibilityTrusted = true; }},
    };
    // All three permissions start denied, so each page first shows the asking badge.
    permissions.micStatus = MicAuthorization::notDetermined;
    permissions.screenCaptureGranted = false;
    permissions.accessibilityTrusted = false;
    makeView();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.page);
        view->goToStep(test.step);
        settle();
        // Animations are turned on only for the change, so the spring runs; they are reset at the
        // end of each case.
        recorderanimation::setInstant(false);
        test.grant(permissions);
        // The page reads the changed fake only when asked to refresh.
        view->refreshPermissions();
        settle();
        auto *badge = view->currentPage()->findChild<OnboardingBadge *>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->symbol(), QStringLiteral("checkmark.seal.fill"));
        auto *spring = badge->findChild<QVariantAnimation *>();
        ASSERT_NE(spring, nullptr) << "the badge changed without its spring";
        // Paused so that setCurrentTime alone decides the spring's progress.
        spring->pause();

        const QColor grantedFill = OnboardingLook::accent(0.18);
        const qreal wash = OnboardingLook::wash().alphaF();
        // At 100 ms the badge is partly there, with a fill alpha between the wash's and the
        // granted one's.
        spring->setCurrentTime(100);
        EXPECT_GT(badge->springProgress(), 0.2);
        EXPECT_LT(badge->springProgress(), 1);
        EXPECT_GT(badge->fillColor().alphaF(), wash);
        EXPECT_LT(badge->fillColor().alphaF(), grantedFill.alphaF());
        shoot(QStringLiteral("badge-spring-") + QString::fromLatin1(test.page).replace(u' ', u'-'));

        // Under-damped: at the top of its swing it goes a little past the granted look.
        spring->setCurrentTime(354);
        EXPECT_GT(badge->springProgress(), 1);
        EXPECT_GT(badge->fillColor().alphaF(), grantedFill.alphaF());

        // At the end the badge rests exactly on the granted fill and symbol colour.
        spring->setCurrentTime(spring->duration());
        EXPECT_EQ(badge->springProgress(), 1);
        EXPECT_EQ(badge->fillColor(), grantedFill);
        EXPECT_EQ(badge->symbolColor(), OnboardingLook::accent());
        recorderanimation::setInstant(true);
    }
}

// Every page switched to the other appearance looks as if it had been shown in it.
TEST_F(OnboardingFlowTest, AnAppearanceChangeRestylesEveryPageInPlace)
{
    // Only the app is made here; each page is built by makePage, at steps 0 to 7, for the restyle
    // check.
    make();
    for (int step = 0; step < 8; ++step) {
        const auto makePage = [&]() -> std::unique_ptr<QWidget> {
            auto made = std::make_unique<OnboardingView>(*app);
            made->resize(windowSize);
            made->goToStep(step);
            return made;
        };
        const QString name = QStringLiteral("onboarding-step%1").arg(step);
        // restyledDifference is expected to be 0 in both directions, light to dark and dark to
        // light.
        EXPECT_EQ(restyle::restyledDifference(name, u"light"_qs, u"dark"_qs, makePage), 0) << step;
        EXPECT_EQ(restyle::restyledDifference(name, u"dark"_qs, u"light"_qs, makePage), 0) << step;
    }
}

TEST_F(OnboardingFlowTest, SkippingToLaterCompletesWithoutRecording)
{
    makeView();
    bool completed = false;
    QObject::connect(view.get(), &OnboardingView::completed, [&]() { completed = true; });
    view->goToStep(7);
    settle();
    // The finish page's link skips the test recording.
    press(link());
    EXPECT_TRUE(completed);
    // Longer than the 0.4 s delay before a test recording starts, so one would have begun by now.
    QTest::qWait(600);
    EXPECT_TRUE(app->recordingState().is(RecordingState::Kind::idle));
}

TEST_F(OnboardingFlowTest, MicrophoneNotDeterminedAsksThenTurnsIntoTheGrantedPage)
{
    permissions.micStatus = MicAuthorization::notDetermined;
    // The fake grants the microphone once asked.
    permissions.grantMicOnRequest = true;
    makeView();
    press(cta());
    ASSERT_EQ(view->step(), 1);
    EXPECT_EQ(ctaTitle(), QStringLiteral("Enable Access"));
    ASSERT_NE(link(), nullptr);
    EXPECT_EQ(link()->text(), QStringLiteral("Skip for now"));
    shoot(QStringLiteral("microphone-asking"));

    press(cta());
    EXPECT_TRUE(waitUntil([this]() {
        settle();
        return ctaTitle() == QStringLiteral("Continue");
    }));
    // Exactly one request for the one press.
    EXPECT_EQ(permissions.micRequests, 1);
    EXPECT_EQ(view->step(), 1) << "asking never changes the step";
    EXPECT_EQ(link(), nullptr);
    auto *badge = view->currentPage()->findChild<OnboardingBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->symbol(), QStringLiteral("checkmark.seal.fill"));
}

TEST_F(OnboardingFlowTest, RefusedMicrophoneOffersSettingsAndTheSkipAlert)
{
    permissions.micStatus = MicAuthorization::notDetermined;
    // Refused when asked, so the page turns to "Open Settings".
    permissions.grantMicOnRequest = false;
    makeView();
    view->goToStep(1);
    settle();
    press(cta());
    EXPECT_TRUE(waitUntil([this]() {
        settle();
        return ctaTitle() == QStringLiteral("Open Settings");
    }));
    shoot(QStringLiteral("microphone-denied"));

    press(link());
    // Skipping without the microphone asks first, in a message box the view keeps.
    QMessageBox *alert = view->micSkipConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Vellicot needs microphone access"));
    const auto buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2);
    // Captures alert by reference, so after alert is reassigned below it searches the second box's
    // buttons.
    auto buttonTitled = [&](const QString &title) {
        for (QAbstractButton *button : alert->buttons())
            if (button->text() == title)
                return button;
        return static_cast<QAbstractButton *>(nullptr);
    };
    // "Go Back" keeps step 1, while the second box's "Continue Without Mic" moves on to step 2.
    press(buttonTitled(QStringLiteral("Go Back")));
    EXPECT_EQ(view->step(), 1);

    press(link());
    alert = view->micSkipConfirmation();
    ASSERT_NE(alert, nullptr);
    press(buttonTitled(QStringLiteral("Continue Without Mic")));
    EXPECT_EQ(view->step(), 2);
}

TEST_F(OnboardingFlowTest, ScreenRecordingRequestsAndSkipsWithoutAlert)
{
    // Declined on request too, so pressing "Enable Access" counts a request but the page stays as
    // it was.
    permissions.screenCaptureGranted = false;
    permissions.grantScreenCaptureOnRequest = false;
    makeView();
    view->goToStep(2);
    settle();
    EXPECT_EQ(ctaTitle(), QStringLiteral("Enable Access"));
    shoot(QStringLiteral("screen-recording-asking"));
    press(cta());
    EXPECT_EQ(permissions.screenCaptureRequests, 1);
    EXPECT_EQ(view->step(), 2);
    EXPECT_EQ(ctaTitle(), QStringLiteral("Enable Access")) << "a declined request leaves the page";
    press(link());
    EXPECT_EQ(view->step(), 3);
    // Only the microphone asks before a skip.
    EXPECT_EQ(view->micSkipConfirmation(), nullptr);
}

TEST_F(OnboardingFlowTest, AccessibilityGuidesAfterEnableAndFollowsTheRefreshOnActivation)
{
    permissions.accessibilityTrusted = false;
    makeView();
    view->goToStep(3);
    settle();
    auto *page = qobject_cast<OnboardingAccessibilityStep *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->form(), OnboardingAccessibilityStep::Form::asking);
    EXPECT_EQ(ctaTitle(), QStringLiteral("Enable Access"));
    shoot(QStringLiteral("accessibility-asking"));

    press(cta());
    // After the press the page guides instead of asking, and exactly one prompt was shown.
    EXPECT_EQ(page->form(), OnboardingAccessibilityStep::Form::guiding);
    EXPECT_EQ(permissions.accessibilityPrompts, 1);
    // XTEST is the display's: no settings page or folder would help, so none is offered.
    EXPECT_EQ(cta(), nullptr) << ctaTitle().toStdString();
    ASSERT_NE(link(), nullptr);
    EXPECT_EQ(link()->text(), QStringLiteral("Skip for now"));
    ASSERT_NE(page->instructionsCard(), nullptr);
    QString guide;
    for (auto *label : page->instructionsCard()->findChildren<OnboardingLabel *>())
        guide += label->plainText() + QLatin1Char('\n');
    EXPECT_TRUE(guide.contains(QStringLiteral("XTEST"))) << guide.toStdString();
    EXPECT_FALSE(guide.contains(QStringLiteral("Accessibility list"))) << "no such list on Linux";
    shoot(QStringLiteral("accessibility-guiding"));

    // The user trusts the application in the system settings and comes back.
    permissions.accessibilityTrusted = true;
    // The app becoming active again stands for the user coming back from the system settings; the
    // page must follow it to granted.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&]() {
        settle();
        return page->form() == OnboardingAccessibilityStep::Form::granted;
    }));
    EXPECT_EQ(ctaTitle(), QStringLiteral("Continue"));
    EXPECT_EQ(link(), nullptr);
    // The granted form drops the instructions card.
    EXPECT_EQ(page->instructionsCard(), nullptr);
    press(cta());
    EXPECT_EQ(view->step(), 4);
}

TEST_F(OnboardingFlowTest, ShortcutPageHoldsOneRecorderPerNamedShortcut)
{
    makeView();
    view->goToStep(4);
    settle();
    auto *page = qobject_cast<OnboardingShortcutStep *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    // Each named shortcut has its own recorder, looked up by the name HotkeyManager uses.
    ASSERT_NE(page->recorder(HotkeyManager::startRecordingName), nullptr);
    ASSERT_NE(page->recorder(HotkeyManager::quickDictationName), nullptr);
    EXPECT_NE(page->recorder(HotkeyManager::startRecordingName),
              page->recorder(HotkeyManager::quickDictationName));
    press(page->continueButton());
    EXPECT_EQ(view->step(), 5) << "Continue validates nothing";
}

TEST_F(OnboardingFlowTest, RecorderPositionDefaultIsStoredOnceAndCardsStoreAtOnce)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        int topInset;
        QString expected;
        QString rightSubtitle;
    };
    const Case cases[] = {
        {"nothing stored, camera housing", std::nullopt, 32, QStringLiteral("notch"),
         QStringLiteral("Aligned with the notch")},
        {"nothing stored, plain screen", std::nullopt, 0, QStringLiteral("free"),
         QStringLiteral("Centered under the menu bar")},
        {"stored value kept", QStringLiteral("free"), 32, QStringLiteral("free"),
         QStringLiteral("Aligned with the notch")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // View and app are dropped, view first, so makeView builds a new app that reads the
        // changed settings and screen.
        view.reset();
        app.reset();
        settings->remove(UserProfile::pillPositionModeKey);
        // When a value is stored, it is always free.
        if (c.stored)
            profile->setPillPositionMode(PillPositionMode::free);
        // A top inset of 32 stands for the camera housing in the case names, and 0 for a plain
        // screen.
        screens.setMainScreenInsets(QMargins(0, c.topInset, 0, 0));
        makeView();
        view->goToStep(5);
        settle();
        // Visiting the page stores the default: notch with a housing, free without one, and an
        // existing value is left untouched.
        EXPECT_EQ(settings->value(UserProfile::pillPositionModeKey).toString(), c.expected);
        auto *page = qobject_cast<OnboardingPillPositionStep *>(view->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->card(PillPositionMode::notch)->accessibleDescription(), c.rightSubtitle);
        EXPECT_EQ(page->card(PillPositionMode::free)->accessibleDescription(),
                  QStringLiteral("Drag it anywhere"));
    }

    // After the loop the view is that of the last case: free stored, inset 32.
    auto *page = qobject_cast<OnboardingPillPositionStep *>(view->currentPage());
    OnboardingPlacementPreview *preview = page->preview();
    press(page->card(PillPositionMode::notch));
    EXPECT_EQ(settings->value(UserProfile::pillPositionModeKey).toString(), QStringLiteral("notch"));
    const QRect notch = preview->recorder()->geometry();
    // The notch card moves the preview's recorder to 34 pixels from the top, centred across the
    // preview's width within a pixel.
    EXPECT_EQ(notch.top(), 34);
    EXPECT_NEAR(notch.x() + notch.width() / 2.0, OnboardingPlacementPreview::width / 2.0, 1.0);
    shoot(QStringLiteral("recorder-position-notch"));

    // Counts published changes over two presses of the same card. There is at least one, because
    // the mode changes from notch to free.
    int published = 0;
    QObject::connect(profile.get(), &UserProfile::pillPositionModeChanged, [&]() { ++published; });
    press(page->card(PillPositionMode::free));
    press(page->card(PillPositionMode::free));
    EXPECT_EQ(settings->value(UserProfile::pillPositionModeKey).toString(), QStringLiteral("free"));
    const QRect free = preview->recorder()->geometry();
    // Free puts the recorder 28 pixels from the preview's right and bottom edges. QRect's right()
    // and bottom() are one less than x plus width and y plus height, hence the -1.
    EXPECT_EQ(OnboardingPlacementPreview::width - 1 - free.right(), 28);
    EXPECT_EQ(OnboardingPlacementPreview::height - 1 - free.bottom(), 28);
    EXPECT_GE(published, 1);
}

namespace {

// A settings file that the start could not read: a link to a file with a typo, which gives the
// longest text the window may have to say.
class OnboardingAfterASettingsTrouble : public OnboardingFixture
{
protected:
    // The narrowest size the strip and pages are checked at.
    static constexpr QSize smallestWindow{760, 640};

    void SetUp() override
    {
        // A JSON file with a trailing comma, reached through a settings.json link. It must exist
        // before the base SetUp runs, so the settings built there cannot read it.
        const QString kept = dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
        QFile typo(kept);
        ASSERT_TRUE(typo.open(QIODevice::WriteOnly));
        typo.write(R"({"onboardingComplete": {"bool": true},})");
        typo.close();
        ASSERT_TRUE(QFile::link(kept, dir.filePath(QStringLiteral("settings.json"))));
        OnboardingFixture::SetUp();
    }
};

} // namespace

// A start whose settings could not be read looks just like a first one: every page says why in
// a strip across the top, whole, above the whole page, at the window's smallest size, light and
// dark. Dismissed, it stays dismissed, also in the window's next root.
TEST_F(OnboardingAfterASettingsTrouble, EveryPageSaysWhyAboveItself)
{
    // The text reading the settings left behind, which every page's strip must show.
    const QString trouble = settings->trouble();
    ASSERT_TRUE(trouble.contains(QStringLiteral("could not be read"))) << trouble.toStdString();
    makeView();
    view->resize(smallestWindow);
    settle();
    ProblemStrip *strip = view->settingsTroubleStrip();
    // Every page, from the welcome one to the last.
    for (int step = 0; step < OnboardingView::pageCount; ++step) {
        SCOPED_TRACE(step);
        view->goToStep(step);
        settle();
        EXPECT_EQ(strip->text(), trouble);
        // At least the height the strip needs for its text at its width, so no line is cut.
        EXPECT_GE(strip->height(), strip->heightForWidth(strip->width())) << "the text is cut";
        QWidget *page = view->currentPage();
        const QRect placed(page->mapTo(view.get(), QPoint(0, 0)), page->size());
        // The page sits below the strip and wholly inside the window.
        EXPECT_GE(placed.top(), strip->geometry().bottom());
        EXPECT_TRUE(view->rect().contains(placed)) << placed.y() << " " << placed.height();
        shoot(QStringLiteral("settings-trouble-%1").arg(step));
    }

    // Dismissing empties the strip's text.
    strip->dismiss();
    settle();
    EXPECT_EQ(strip->text(), QString());
    // A new view on the same app starts with an empty strip too.
    OnboardingView next(*app);
    EXPECT_EQ(next.settingsTroubleStrip()->text(), QString());
}
