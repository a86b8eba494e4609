/*
 * Builds an OnboardingView on the fixture's app at a fixed window size, with instant animations
 * and the light appearance, and pumps events until the pages settle. The helpers find the current
 * page's main and link buttons, press them, and save screenshots in both appearances. makeView
 * must run before any of the page helpers, since they all read view.
 */
#pragma once

#include "AppStateFixture.h"

#include "app/Appearance.h"
#include "model/Settings.h"
#include "recorder/RecorderAnimation.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLinkButton.h"
#include "views/onboarding/OnboardingView.h"

#include <QDir>
#include <QTest>

// An onboarding flow on the AppState of the platform fakes, drawn offscreen at a window's size.
class OnboardingFixture : public AppStateFixture
{
protected:
    static constexpr QSize windowSize{820, 640};

    void SetUp() override
    {
        AppStateFixture::SetUp();
        // Animations jump to their end, so one settle after a step change is enough to see the new
        // page.
        recorderanimation::setInstant(true);
        setAppearance(QStringLiteral("light"));
    }

    void TearDown() override
    {
        // The view is dropped first, while the app it was built on still exists. Then the
        // appearance goes back to following the system.
        view.reset();
        setAppearance(QStringLiteral("system"));
        AppStateFixture::TearDown();
    }

    OnboardingView &makeView()
    {
        // Builds the app first, because the view is constructed on it.
        make();
        view = std::make_unique<OnboardingView>(*app);
        view->resize(windowSize);
        view->show();
        settle();
        return *view;
    }

    // Three passes let events posted while earlier events were being handled run as well. Deferred
    // deletions are sent explicitly because processEvents can leave deleteLater'd objects alive,
    // and the helpers must not find such objects among a page's children.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void setAppearance(const QString &choice)
    {
        Settings::shared().setValue(Appearance::appearanceKey, choice);
    }

    // The current page's main button.
    OnboardingCTAButton *cta() const
    {
        // findChildren searches the whole subtree, so a nested button counts too. The first one
        // found is taken, and null means the page has none.
        const auto buttons = view->currentPage()->findChildren<OnboardingCTAButton *>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    }

    QString ctaTitle() const { return cta() ? cta()->text() : QString(); }

    OnboardingLinkButton *link() const
    {
        const auto links = view->currentPage()->findChildren<OnboardingLinkButton *>();
        return links.isEmpty() ? nullptr : links.first();
    }

    // A failed ASSERT here returns only from this helper; the calling test goes on.
    void press(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    }

    void shoot(const QString &name)
    {
        // For example, shoot("welcome") writes onboarding-welcome-light.png and
        // onboarding-welcome-dark.png into the shots folder of the build directory. It then
        // switches back to light for the checks that follow.
        const QString folder = QStringLiteral(VELLICOT_BINARY_DIR "/shots/");
        QDir().mkpath(folder);
        for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
            setAppearance(look);
            settle();
            EXPECT_TRUE(view->grab().save(folder + QStringLiteral("onboarding-") + name + u'-' + look +
                                          QStringLiteral(".png")));
        }
        setAppearance(QStringLiteral("light"));
        settle();
    }

    // Owned by the fixture and reset in TearDown.
    std::unique_ptr<OnboardingView> view;
};
