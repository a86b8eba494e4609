/*
 * Drives the onboarding speech-model page (step 6) through a download, its progress, a failed
 * fetch, a checksum mismatch and a second confirmation, then unit-tests the byte, percent and
 * time-left texts of ModelDownloadEstimate. OnboardingModelTest runs the real Whisper engine,
 * whose downloader fetches from a local TestHub serving the reference model, with the published
 * SHA-1 computed from those same bytes, so an unchanged download checks out.
 * OnboardingModelProgressTest uses the fixture's fake engine instead, which holds each download
 * until the test reports progress and finishes it by hand. Tests change the hub's behaviour or the
 * published checksums, press the call-to-action, then poll with settle() until its title or the
 * page's error changes.
 */
#include "OnboardingFixture.h"
#include "ReferenceFiles.h"
#include "TestHub.h"

#include "model/UserProfile.h"
#include "services/speech/Transcriber.h"
#include "services/speech/WhisperSpeechEngine.h"
#include "views/onboarding/ModelDownloadEstimate.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingModelDownloadStep.h"

#include <QCryptographicHash>
#include <QLabel>

// The speech model page on the real engine, the model fetched from a hub on this computer.
class OnboardingModelTest : public OnboardingFixture
{
protected:
    // Runs before every test, so each one starts from a served model whose published checksum
    // matches, unless the test overrides it.
    void SetUp() override
    {
        OnboardingFixture::SetUp();
        model = readFixture("ref-model.bin");
        // An empty fixture would still hash and be served, so it is refused here rather than
        // passing as a download of nothing.
        ASSERT_FALSE(model.isEmpty());
        // The file name matches the small model that openPage selects, so the page's download asks
        // for exactly this file.
        hub.serve(QStringLiteral("ggml-small.bin"), model);
        whisper->downloader().setEndpoint(hub.endpoint());
        whisper->downloader().setCacheFolder(cache.path());
        // The hex SHA-1 of the served bytes is what the downloader compares against, so a complete
        // transfer is accepted; the checksum test replaces this map before opening the page.
        whisper->downloader().setPublishedSha1(
            {{QStringLiteral("ggml-small.bin"),
              QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex()}});
    }

    // Builds the app on the fixture's platform with the Whisper engine swapped in, picks the small
    // model before the view exists, and jumps straight to the model step. It uses EXPECT rather
    // than ASSERT because gtest's fatal assertions only compile in functions returning void.
    OnboardingModelDownloadStep &openPage()
    {
        AppPlatform p = platform();
        p.speechEngine = whisper;
        app = std::make_unique<AppState>(p);
        // Set before the view is built, so the page opens with Small already chosen and the button
        // reads "Use Small".
        profile->setTranscriptionModel(TranscriberModelSize::small);
        view = std::make_unique<OnboardingView>(*app);
        view->resize(windowSize);
        view->show();
        view->goToStep(6);
        settle();
        auto *page = qobject_cast<OnboardingModelDownloadStep *>(view->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }

    // Looks up an OnboardingLabel by object name on whatever page is current; an absent label
    // yields an empty string, so the comparison fails instead of the test crashing.
    QString labelText(const char *name) const
    {
        auto *label = view->currentPage()->findChild<OnboardingLabel *>(QString::fromLatin1(name));
        return label ? label->plainText() : QString();
    }

    QByteArray model;
    // A fresh temporary folder per test, so no earlier test's model is already cached when the
    // page checks for one.
    QTemporaryDir cache;
    TestHub hub;
    // Shared with the AppPlatform built in openPage, so the endpoint, cache folder and checksums
    // set in SetUp are the ones the page's downloads use.
    std::shared_ptr<WhisperSpeechEngine> whisper = std::make_shared<WhisperSpeechEngine>();
};

TEST_F(OnboardingModelTest, DownloadsTheChosenModelThenContinues)
{
    OnboardingModelDownloadStep &page = openPage();
    EXPECT_EQ(page.titleText(), QStringLiteral("Choose speech model"));
    EXPECT_EQ(ctaTitle(), QStringLiteral("Use Small"));
    shoot(QStringLiteral("model-choose"));

    // Keeps the largest fraction seen over the whole download, since by the time the wait ends the
    // fraction may already be 1 or reset.
    double highest = 0;
    QObject::connect(app->transcriber(), &Transcriber::downloadFractionChanged,
                     [&]() { highest = std::max(highest, app->transcriber()->downloadFraction()); });
    press(cta());
    // The choice is confirmed at once on the press, before any byte arrives.
    EXPECT_TRUE(page.hasConfirmedModel());
    // A real transfer through the local hub, hence the generous 60-second limit.
    ASSERT_TRUE(waitUntil(
        [&]() {
            settle();
            return ctaTitle() == QStringLiteral("Continue \u2192");
        },
        60000));
    EXPECT_GT(highest, 0.0) << "the page followed the download's progress";
    EXPECT_GE(hub.requestCount(), 1);
    EXPECT_EQ(page.titleText(), QStringLiteral("Ready to record!"));
    shoot(QStringLiteral("model-ready"));
    press(cta());
    // Continue from the ready page moves the view on to the next step.
    EXPECT_EQ(view->step(), 7);
}

// The progress section while a transfer is under way, on the fake engine that holds it.
class OnboardingModelProgressTest : public OnboardingFixture
{
};

TEST_F(OnboardingModelProgressTest, ShowsBytesPercentAndAWaitingButtonWhileDownloading)
{
    // The fake engine keeps every download open, so the page can be inspected mid-transfer.
    engine->holdDownloads = true;
    makeView();
    profile->setTranscriptionModel(TranscriberModelSize::small);
    view->goToStep(6);
    settle();
    auto *page = qobject_cast<OnboardingModelDownloadStep *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    press(cta());
    // The press only queues a download; waiting for it ensures there is a progress callback to
    // call.
    ASSERT_TRUE(waitUntil([&]() { return !engine->downloads().empty(); }));
    // Fraction 0.125 with 19660800 of 157286400 bytes; in decimal megabytes these read 19.7 MB and
    // 157.3 MB, and 12.5 percent rounds to 13%.
    engine->downloads().front().onProgress(DownloadProgress{0.125, 19660800, 157286400});
    // The progress reaches the transcriber asynchronously, so the test waits until the fraction
    // exceeds 0.1 before reading the labels.
    ASSERT_TRUE(waitUntil([&]() {
        settle();
        return app->transcriber()->downloadFraction() > 0.1;
    }));
    settle();
    EXPECT_EQ(page->titleText(), QStringLiteral("Preparing speech model"));
    EXPECT_EQ(ctaTitle(), QStringLiteral("Downloading\u2026"));
    // While downloading, the button is disabled, so a second press cannot start another transfer.
    EXPECT_FALSE(cta()->isEnabled());
    auto text = [&](const char *name) {
        auto *label = view->currentPage()->findChild<OnboardingLabel *>(QString::fromLatin1(name));
        return label ? label->plainText() : QString();
    };
    // The download's own counts, not a share of a guessed size.
    EXPECT_EQ(text("bytes"), QStringLiteral("19.7 MB of 157.3 MB"));
    EXPECT_EQ(text("percent"), QStringLiteral("13%"));
    shoot(QStringLiteral("model-downloading"));
    // Completing the first held download lets the page reach its ready state.
    engine->finishDownload(0);
    EXPECT_TRUE(waitUntil([&]() {
        settle();
        return ctaTitle() == QStringLiteral("Continue \u2192");
    }));
}

TEST_F(OnboardingModelTest, AFailedDownloadSaysWhyAndARetrySucceeds)
{
    // The hub answers the model request with 404, so the download fails without any bytes.
    hub.behaviour().resolveStatus = 404;
    OnboardingModelDownloadStep &page = openPage();
    press(cta());
    ASSERT_TRUE(waitUntil(
        [&]() {
            settle();
            return page.localError().has_value();
        },
        30000));
    EXPECT_TRUE(page.localError()->startsWith(QStringLiteral("Download failed: ")));
    EXPECT_TRUE(page.localError()->endsWith(QStringLiteral(". Check your internet and try again.")));
    EXPECT_EQ(ctaTitle(), QStringLiteral("Try Again"));
    // The error label shows the same text the page reports, word for word.
    EXPECT_EQ(labelText("error"), *page.localError());
    shoot(QStringLiteral("model-failed"));
    // Counting requests, then waiting 200 ms, shows the failure triggers no automatic retry.
    const int requestsAfterFailure = hub.requestCount();
    QTest::qWait(200);
    EXPECT_EQ(hub.requestCount(), requestsAfterFailure) << "nothing is retried by itself";

    // With the hub back to a normal redirect, the next press can succeed.
    hub.behaviour().resolveStatus = 302;
    press(cta());
    // The old error is cleared as soon as Try Again is pressed, not when the new download ends.
    EXPECT_FALSE(page.localError().has_value());
    ASSERT_TRUE(waitUntil(
        [&]() {
            settle();
            return ctaTitle() == QStringLiteral("Continue \u2192");
        },
        60000));
}

// Every byte of the model arrived, but it is not the file the hub publishes (a mirror named in
// HF_ENDPOINT that serves files of its own): the page told the user to check their internet,
// which is not the cause. It says the file is not the published one, and what to do.
TEST_F(OnboardingModelTest, AFileThatIsNotThePublishedOneIsNotBlamedOnTheInternet)
{
    // Forty hex characters, the length of a hex SHA-1, that the served bytes do not hash to, so
    // every byte arrives but the file fails verification.
    whisper->downloader().setPublishedSha1({{QStringLiteral("ggml-small.bin"), QByteArray(40, 'a')}});
    OnboardingModelDownloadStep &page = openPage();
    press(cta());
    ASSERT_TRUE(waitUntil(
        [&]() {
            settle();
            return page.localError().has_value();
        },
        30000));
    // The whole message is pinned: the downloader's reason sits between the page's "Download
    // failed: " prefix and nothing else, with no advice about the internet.
    EXPECT_EQ(
        *page.localError(),
        QStringLiteral("Download failed: The downloaded model file ggml-small.bin is not the published one: "
                       "it does not match its published checksum, so it was discarded. If HF_ENDPOINT names "
                       "a mirror, it must serve the model hub's own files; try again, or without the "
                       "mirror."));
    EXPECT_EQ(labelText("error"), *page.localError());
    EXPECT_EQ(ctaTitle(), QStringLiteral("Try Again"));
    shoot(QStringLiteral("model-not-published"));
}

TEST_F(OnboardingModelTest, ConfirmingTheLoadedModelStartsNoDownload)
{
    // A first full download leaves the model in the cache and loaded in the engine.
    OnboardingModelDownloadStep &page = openPage();
    press(cta());
    ASSERT_TRUE(waitUntil(
        [&]() {
            settle();
            return ctaTitle() == QStringLiteral("Continue \u2192");
        },
        60000));
    const int requests = hub.requestCount();

    // Going to step 6 again builds a new page, whose button is pressed with the model already
    // present.
    view->goToStep(6);
    settle();
    auto *again = qobject_cast<OnboardingModelDownloadStep *>(view->currentPage());
    ASSERT_NE(again, nullptr);
    (void)page;
    press(cta());
    // Nothing is prepared and the hub sees no further request; the page goes straight to ready.
    EXPECT_FALSE(again->isPreparing());
    EXPECT_EQ(again->titleText(), QStringLiteral("Ready to record!"));
    EXPECT_EQ(ctaTitle(), QStringLiteral("Continue \u2192"));
    EXPECT_EQ(hub.requestCount(), requests);
}

// Pure formatting and estimation, without any view or engine.
TEST(ModelDownloadEstimate, BytesPercentAndTimeLeft)
{
    using E = ModelDownloadEstimate;
    // Before the download reports its total: the published size of the file it fetches.
    EXPECT_EQ(E::byteProgressText(TranscriberModelSize::small, 0), QStringLiteral("About 487.6 MB"));
    // Without byte counts, fraction 0.5 of the large model's published 3.10 GB reads as an
    // approximate half.
    EXPECT_EQ(E::byteProgressText(TranscriberModelSize::large, 0.5), QStringLiteral("~1.55 GB of 3.10 GB"));
    // Decimal units: one decimal for megabytes, two for gigabytes, as 1572864000 bytes shows as
    // 1.57 GB.
    EXPECT_EQ(E::formatBytes(157286400), QStringLiteral("157.3 MB"));
    EXPECT_EQ(E::formatBytes(1572864000), QStringLiteral("1.57 GB"));
    // Once it has: its own counts, a byte count beyond the total capped.
    EXPECT_EQ(E::byteProgressText(TranscriberModelSize::small, 0.5, 4300000, 8700000),
              QStringLiteral("4.3 MB of 8.7 MB"));
    // 9000000 received against a total of 8700000 is capped to the total, so the text never shows
    // more than 100 percent.
    EXPECT_EQ(E::byteProgressText(TranscriberModelSize::small, 1, 9000000, 8700000),
              QStringLiteral("8.7 MB of 8.7 MB"));
    EXPECT_EQ(E::percentText(0.125), QStringLiteral("13%"));
    // 99.6 percent rounds up to 100%.
    EXPECT_EQ(E::percentText(0.996), QStringLiteral("100%"));

    // An arbitrary fixed instant, so sample times are exact offsets in seconds.
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1000000);
    struct Case
    {
        const char *name;
        QList<std::pair<int, double>> samples; // seconds after t0, fraction
        double fraction;
        std::optional<QString> expected;
    };
    // The first five cases give no estimate: a fraction at exactly 0.01 or 0.99, a single sample,
    // samples only 5 s apart, or a gain of 2^-10, just under 0.001. The rate cases gain 0.25 in 30
    // s, so 0.5 remaining takes 60 s ("~1 min"), 0.499 takes 59.88 s ("< 1 min") and 0.51 takes
    // 61.2 s, rounded up to "~2 mins". In the last case the sample 130 s before the newest is
    // dropped; kept, it would give a rate of 0.48 per 130 s and about 135 s left.
    const Case cases[] = {
        {"at 0.01 exactly", {{0, 0.005}, {10, 0.01}}, 0.01, std::nullopt},
        {"at 0.99 exactly", {{0, 0.5}, {10, 0.99}}, 0.99, std::nullopt},
        {"one sample", {{0, 0.5}}, 0.5, std::nullopt},
        {"span of 5 s", {{0, 0.1}, {5, 0.5}}, 0.5, std::nullopt},
        {"gain below 0.001", {{0, 0.5}, {10, 0.5009765625}}, 0.5009765625, std::nullopt},
        // rate 0.25 / 30 s: remaining (1 - f) * 120 s
        {"59.9 s left", {{0, 0.25}, {30, 0.5}}, 0.501, QStringLiteral("< 1 min left")},
        {"60 s left", {{0, 0.25}, {30, 0.5}}, 0.5, QStringLiteral("~1 min left")},
        {"61 s left", {{0, 0.25}, {30, 0.5}}, 0.49, QStringLiteral("~2 mins left")},
        {"old samples dropped", {{0, 0.02}, {100, 0.25}, {130, 0.5}}, 0.5, QStringLiteral("~1 min left")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new estimate per case, so samples never carry over between cases.
        E estimate;
        for (const auto &[seconds, fraction] : c.samples)
            estimate.recordSample(fraction, t0.addSecs(seconds));
        EXPECT_EQ(estimate.remainingTimeText(c.fraction), c.expected);
    }

    E estimate;
    // A zero fraction is ignored, so a download that has not started yet adds no sample to the
    // rate.
    estimate.recordSample(0, t0);
    EXPECT_TRUE(estimate.samples().isEmpty()) << "a fraction of 0 is never recorded";
    estimate.recordSample(0.2, t0);
    // resetSamples(false) keeps the sample recorded at 0.2, while resetSamples(true) empties the
    // list.
    estimate.resetSamples(false);
    EXPECT_EQ(estimate.samples().size(), 1);
    estimate.resetSamples(true);
    EXPECT_TRUE(estimate.samples().isEmpty());
}
