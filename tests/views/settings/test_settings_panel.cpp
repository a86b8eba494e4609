/*
 * Tests of the settings panel, built on the app-state fixture. Each test first calls make() and
 * then open(). open() builds a fresh panel over the fixture's app, sizes it to the test width,
 * shows it and waits until it is exposed. The tests drive the panel's sections through fake
 * backends (permissions, transcription engine, settings file, URL opener, a local feed server) and
 * check what the panel shows and what it writes back. Many of them also save pictures through
 * settingsshots in light and dark, and then set the appearance back to light so the next test
 * starts the same way.
 */
#include "AppStateFixture.h"
#include "FeedServer.h"
#include "RestyleCheck.h"
#include "SettingsTestSupport.h"

#include "services/capture/PermissionsManager.h"
#include "services/updates/UpdateManager.h"
#include "services/updates/UpdaterController.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/settings/CaptureSection.h"
#include "views/settings/CategoryChoiceButton.h"
#include "views/settings/CustomCategoriesSection.h"
#include "views/settings/ModelCard.h"
#include "views/settings/PermissionCard.h"
#include "views/settings/PermissionsSection.h"
#include "views/settings/SegmentedPicker.h"
#include "views/settings/TemplateEditorView.h"
#include "views/settings/TemplatesPanel.h"
#include "views/settings/ToggleRow.h"
#include "views/settings/TranscriptionSection.h"
#include "views/settings/UpdatesCard.h"
#include "views/settings/VellicotSettingsPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Width of the panel in open() and in the pictures; it is also the narrowest window the layout
// tests use.
constexpr int panelWidth = 760;
// What the main window's sidebar and its divider take of the window's width.
constexpr int sidebarWidth = 230 + 1;

// Fixture whose tests open the panel as the main window would. Everything that outlives a panel
// lives in the fixture's app, profile and settings.
class SettingsPanelTest : public AppStateFixture
{
protected:
    // Each call builds a new panel, so widget state such as a half-filled form is only kept if it
    // was saved into the app or profile. It uses EXPECT_TRUE rather than ASSERT_TRUE because
    // GoogleTest's ASSERT macros only work in functions that return void.
    std::unique_ptr<VellicotSettingsPanel> open()
    {
        auto panel = std::make_unique<VellicotSettingsPanel>(*app);
        panel->resize(panelWidth, 900);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }
};

TEST_F(SettingsPanelTest, SectionsInOrderInAColumnAtTheLeft)
{
    // make() must come before open(), because the panel is built from the app that the fixture
    // creates there.
    make();
    auto panel = open();
    // The titles come back in display order, upper-cased, eleven in all; the Pictures test below
    // looks the same sections up by their title-case names.
    EXPECT_EQ(panel->sectionTitles(),
              (QStringList{
                  QStringLiteral("UPDATES"), QStringLiteral("YOUR PROFILE"), QStringLiteral("APPEARANCE"),
                  QStringLiteral("SHORTCUTS"), QStringLiteral("CAPTURE"), QStringLiteral("CUSTOM CATEGORIES"),
                  QStringLiteral("TEMPLATES"), QStringLiteral("STORAGE"), QStringLiteral("TRANSCRIPTION"),
                  QStringLiteral("PERMISSIONS"), QStringLiteral("PILL")}));
    // At 1400 the column stops at its maximum width and sits at x 0, so the extra room is left
    // empty on the right, not shared on both sides.
    panel->resize(1400, 800);
    // Lets the resize reach the layouts before any geometry is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->contentColumn()->width(), VellicotSettingsPanel::maximumColumnWidth);
    EXPECT_EQ(panel->contentColumn()->x(), 0);
    EXPECT_FALSE(panel->scrollArea()->horizontalScrollBar()->isVisible());
    // At 700 the column shrinks to fit the panel instead of pushing a horizontal scroll bar into
    // view.
    panel->resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_LE(panel->contentColumn()->width(), 700);
    EXPECT_FALSE(panel->scrollArea()->horizontalScrollBar()->isVisible());
}

TEST_F(SettingsPanelTest, OpeningAgainStartsTheCategoryFormAfresh)
{
    make();
    auto panel = open();
    CustomCategoriesSection *categories = panel->customCategoriesSection();
    QTest::mouseClick(categories->addCategoryButton(), Qt::LeftButton);
    categories->nameField()->setText(QStringLiteral("Half typed"));
    // Picks a colour other than the default, so the check below shows that the default comes back
    // rather than the last pick.
    QTest::mouseClick(categories->colorSwatch(QStringLiteral("8b5cf6")), Qt::LeftButton);
    // Destroys the first panel before the second is built, so nothing can carry over through a
    // live widget.
    panel.reset();
    panel = open();
    categories = panel->customCategoriesSection();
    EXPECT_FALSE(categories->isFormShown());
    EXPECT_EQ(categories->newCategoryName(), QString());
    // After reopening, the form is hidden, the name is empty and the colour is back to the default
    // 4f6fb5. Add was never pressed, so the profile gained no category.
    EXPECT_EQ(categories->newCategoryColorHex(), QStringLiteral("4f6fb5"));
    EXPECT_TRUE(profile->customCategories().isEmpty());
}

// Space on a button of the custom categories that hides it, or deletes its row, leaves the
// focus on what shows in its place, marked: it went to the next section, or to nothing, and the
// next Tab started again at the window's first control.
TEST_F(SettingsPanelTest, SpaceOnACategoryButtonLeavesTheFocusOnWhatTakesItsPlace)
{
    make();
    // Two categories to start with, so deleting the first row has a following row to hand the
    // focus to.
    const CustomCategory errands{QUuid::createUuid(), QStringLiteral("Errands"), QStringLiteral("tag.fill"),
                                 QStringLiteral("4f6fb5")};
    const CustomCategory garden{QUuid::createUuid(), QStringLiteral("Garden"), QStringLiteral("leaf.fill"),
                                QStringLiteral("2f7f74")};
    profile->setCustomCategories({errands, garden});
    auto panel = open();
    // The window must be active for QApplication::focusWidget() to report the widget that holds
    // the focus.
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    CustomCategoriesSection *categories = panel->customCategoriesSection();
    // Each entry below is a getter that runs when it is needed. The widget is therefore looked up
    // after a press has changed the section, not taken from the layout before it.
    const auto addCategory = [categories]() -> QWidget * { return categories->addCategoryButton(); };
    const auto nameField = [categories]() -> QWidget * { return categories->nameField(); };
    const auto deleteOf = [categories](const QUuid &id) {
        return [categories, id]() -> QWidget * { return categories->deleteButton(id); };
    };
    // Each press names the button to press (a getter that may do some typing first) and the widget
    // that should hold the focus after Space.
    const struct
    {
        const char *name;
        std::function<QWidget *()> pressed;
        std::function<QWidget *()> next;
    } presses[] = {
        {"Add Category", addCategory, nameField},
        {"Cancel", [categories] { return categories->cancelButton(); }, addCategory},
        {"Add Category again", addCategory, nameField},
        {"Add, a name typed",
         [categories] {
             QTest::keyClicks(categories->nameField(), QStringLiteral("Travel"));
             return categories->addButton();
         },
         addCategory},
        {"Delete on the first row", deleteOf(errands.id), deleteOf(garden.id)},
        {"Delete on the last row",
         [this, categories] { return categories->deleteButton(profile->customCategories().last().id); },
         addCategory},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        QWidget *pressed = press.pressed();
        ASSERT_TRUE(pressed);
        // The button gets the focus first, so the section has a focused widget to hand on when
        // Space removes or hides it.
        pressed->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(pressed, Qt::Key_Space);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_EQ(focused, press.next())
            << "the focus is on " << (focused ? focused->metaObject()->className() : "nothing");
        // Only painted buttons are checked for the mark. The button is drawn with the focus, the
        // focus is moved to the panel, and it is drawn again; the two images must differ.
        if (qobject_cast<PaintedButton *>(focused)) {
            const QImage marked = focused->grab().toImage();
            panel->setFocus(Qt::OtherFocusReason);
            EXPECT_NE(marked, focused->grab().toImage()) << "the focus is not marked";
        }
    }
    // Two categories, plus Travel, minus Errands and Travel, leaves Garden alone: one.
    EXPECT_EQ(profile->customCategories().size(), 1);
}

TEST_F(SettingsPanelTest, ModelCardsFollowTheTranscriber)
{
    // Held downloads stay pending until finishDownload(), so the loading state of a card stays
    // visible long enough to check.
    engine->holdDownloads = true;
    make();
    auto panel = open();
    TranscriptionSection *section = panel->transcriptionSection();
    EXPECT_TRUE(section->busyHint()->isHidden());

    // Clicking the large card writes the model identifier into the settings at once, before any
    // download has finished.
    QTest::mouseClick(section->modelCard(TranscriberModelSize::large), Qt::LeftButton);
    EXPECT_EQ(settings->value(UserProfile::transcriptionModelKey),
              QVariant(QStringLiteral("openai_whisper-large-v3")));
    EXPECT_TRUE(section->modelCard(TranscriberModelSize::large)->isSelected());
    EXPECT_FALSE(section->modelCard(TranscriberModelSize::medium)->isSelected());
    // The spinner shows only on the chosen card; the small card must not be loading as well.
    ASSERT_TRUE(waitUntil([&] { return section->modelCard(TranscriberModelSize::large)->isLoading(); }));
    EXPECT_FALSE(section->modelCard(TranscriberModelSize::small)->isLoading());

    // Ready: the spinner stops without anything else redrawing the panel.
    ASSERT_TRUE(waitUntil([&] { return !engine->downloads().empty(); }));
    // Releases the first held download, which is the large model's, since it is the only one
    // started here.
    engine->finishDownload(0);
    ASSERT_TRUE(waitUntil([&] { return app->transcriber()->status().is(Transcriber::Status::Kind::ready); }));
    EXPECT_FALSE(section->modelCard(TranscriberModelSize::large)->isLoading());
}

TEST(ModelCardText, SizeOfTheFileEachChoiceDownloads)
{
    // Fixed texts for each model size, checked without building a card.
    EXPECT_EQ(ModelCard::sizeTextOf(TranscriberModelSize::small), QStringLiteral("~490 MB"));
    EXPECT_EQ(ModelCard::sizeTextOf(TranscriberModelSize::medium), QStringLiteral("~1.5 GB"));
    EXPECT_EQ(ModelCard::sizeTextOf(TranscriberModelSize::large), QStringLiteral("~3.1 GB"));
}

TEST_F(SettingsPanelTest, NoModelSwitchWhileRecording)
{
    make();
    auto panel = open();
    TranscriptionSection *section = panel->transcriptionSection();
    // While a recording runs, the section shows its busy hint and disables the cards.
    record();
    EXPECT_FALSE(section->busyHint()->isHidden());
    EXPECT_FALSE(section->modelCard(TranscriberModelSize::small)->isEnabled());
    const TranscriberModelSize before = profile->transcriptionModel();
    // Calling selectModel directly, not by a click, shows that the section itself refuses the
    // switch; it is not only the disabled card that blocks it.
    section->selectModel(TranscriberModelSize::small);
    EXPECT_EQ(profile->transcriptionModel(), before);
    // Cancelling the recording must undo both effects without the panel being reopened.
    app->cancelRecording();
    EXPECT_TRUE(section->busyHint()->isHidden());
    EXPECT_TRUE(section->modelCard(TranscriberModelSize::small)->isEnabled());
}

TEST_F(SettingsPanelTest, LanguageAndTranslate)
{
    make();
    auto panel = open();
    QComboBox *languages = panel->transcriptionSection()->languagePicker();
    // Twelve languages plus Auto-detect, which comes first and is the default choice.
    ASSERT_EQ(languages->count(), 13);
    EXPECT_EQ(languages->itemText(0), QStringLiteral("Auto-detect"));
    EXPECT_EQ(languages->currentText(), QStringLiteral("Auto-detect"));
    // activated is the signal a user's pick emits; emitting it runs the same handler, which stores
    // the language code, here en.
    Q_EMIT languages->activated(languages->findText(QStringLiteral("English")));
    EXPECT_EQ(settings->value(UserProfile::transcriptionLanguageKey), QVariant(QStringLiteral("en")));
    // The first button inside the toggle row is its switch; clicking it stores true under the
    // translate key.
    panel->transcriptionSection()->translateRow()->findChild<QAbstractButton *>()->click();
    EXPECT_EQ(settings->value(UserProfile::translateToEnglishKey), QVariant(true));
}

TEST_F(SettingsPanelTest, TheWheelOverAPickerIsLeftForThePanel)
{
    make();
    auto panel = open();
    // Three pickers, two of them in the capture section, are each checked the same way.
    QComboBox *pickers[] = {panel->transcriptionSection()->languagePicker(),
                            panel->captureSection()->maxRecordingPicker(),
                            panel->captureSection()->cleanupStylePicker()};
    for (QComboBox *picker : pickers) {
        const int index = picker->currentIndex();
        const QPoint centre = picker->rect().center();
        // An angle delta of -360 is three notches downward at 120 per notch. Without the guard,
        // that would move the picker's current index.
        QWheelEvent wheel(centre, picker->mapToGlobal(centre), QPoint(), QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &wheel);
        EXPECT_EQ(picker->currentIndex(), index) << picker->accessibleName().toStdString();
        // The picker must neither change its index nor accept the event, so the event goes on to
        // the scroll area around it.
        EXPECT_FALSE(wheel.isAccepted()) << "left for the panel to scroll";
    }
    // The wheel did not change the stored language; it is still auto.
    EXPECT_EQ(profile->transcriptionLanguage(), QStringLiteral("auto"));
}

// One row of the microphone table: the status fed to the fake backend, the text the card should
// show, and the button text, which is empty where the button should be hidden.
struct MicRow
{
    const char *name;
    MicAuthorization status;
    QString text;
    QString button;
};

TEST_F(SettingsPanelTest, MicrophoneCardByStatus)
{
    const MicRow rows[] = {
        {"not_determined", MicAuthorization::notDetermined, QStringLiteral("Not yet requested"),
         QStringLiteral("Request Access")},
        {"restricted", MicAuthorization::restricted, QStringLiteral("Access restricted"),
         QStringLiteral("Open Settings")},
        {"denied", MicAuthorization::denied, QStringLiteral("Access denied — open System Settings"),
         QStringLiteral("Open Settings")},
        {"authorized", MicAuthorization::authorized, QStringLiteral("Access granted"), QString()},
        {"unknown", MicAuthorization(7), QStringLiteral("Unknown"), QStringLiteral("Open Settings")},
    };
    make();
    auto panel = open();
    PermissionCard *mic = panel->permissionsSection()->microphoneCard();
    for (const MicRow &row : rows) {
        // The fake status only reaches the card once the permissions manager refreshes.
        permissions.micStatus = row.status;
        app->permissionsManager()->refresh();
        EXPECT_EQ(mic->statusText(), row.text) << row.name;
        // A hidden button is compared as an empty string, so the authorized row also checks that
        // no button shows.
        EXPECT_EQ(mic->button()->isVisible() ? mic->button()->text() : QString(), row.button) << row.name;
    }
}

TEST_F(SettingsPanelTest, MicrophoneRequestGoesThroughThePermissionsManager)
{
    permissions.micStatus = MicAuthorization::notDetermined;
    make();
    auto panel = open();
    PermissionCard *mic = panel->permissionsSection()->microphoneCard();
    ASSERT_EQ(mic->button()->text(), QStringLiteral("Request Access"));
    QTest::mouseClick(mic->button(), Qt::LeftButton);
    // The request runs through the manager, and the card updates once the fake grants access;
    // waitUntil gives that time to arrive.
    ASSERT_TRUE(waitUntil([&] { return mic->statusText() == QStringLiteral("Access granted"); }));
    EXPECT_EQ(permissions.micRequests, 1);
    EXPECT_EQ(app->permissionsManager()->micStatus(), MicAuthorization::authorized)
        << "the banner reads the same state as the card";
    EXPECT_FALSE(mic->button()->isVisible());

    // Once access is denied, the same button opens the microphone privacy pane instead of asking
    // again, and exactly one pane is recorded.
    permissions.micStatus = MicAuthorization::denied;
    app->permissionsManager()->refresh();
    QTest::mouseClick(mic->button(), Qt::LeftButton);
    EXPECT_EQ(permissions.openedPanes,
              QList<PermissionsBackend::PrivacyPane>{PermissionsBackend::PrivacyPane::microphone});
}

// Where the desktop has no page to open (X11 without XTEST), the paste card offers none.
TEST_F(SettingsPanelTest, ThePasteCardOffersSettingsOnlyWhereTheDesktopHasThem)
{
    // Access not granted, so the card shows its not-granted text and may offer a button.
    permissions.accessibilityTrusted = false;
    struct Desktop
    {
        const char *name;
        bool hasSettingsPages;
        QString button;
    };
    const Desktop desktops[] = {
        {"with a settings page", true, QStringLiteral("Open Settings")},
        {"without one", false, QString()},
    };
    make();
    for (const Desktop &desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        // The flag is set before open(), so each panel is built with the desktop's capability
        // already known.
        permissions.hasSettingsPages = desktop.hasSettingsPages;
        auto panel = open();
        PermissionCard *paste = panel->permissionsSection()->accessibilityCard();
        EXPECT_EQ(paste->statusText(), QStringLiteral("Not granted — text is still copied to clipboard"));
        EXPECT_EQ(paste->button()->isVisible() ? paste->button()->text() : QString(), desktop.button);
        if (desktop.hasSettingsPages) {
            QTest::mouseClick(paste->button(), Qt::LeftButton);
            // Where a page exists, the button prompts for accessibility access once.
            EXPECT_EQ(permissions.accessibilityPrompts, 1);
        } else {
            // Pictures are saved only for the case without a button, in both appearances.
            for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
                settingsshots::setAppearance(choice);
                settingsshots::saveOnPanel(panel->section(QStringLiteral("Permissions")),
                                           QStringLiteral("settings-permissions-no-xtest-") + choice);
            }
            // Back to light so later cases and tests start from it.
            settingsshots::setAppearance(QStringLiteral("light"));
        }
    }
}

TEST_F(SettingsPanelTest, ScreenRecordingCard)
{
    permissions.screenCaptureGranted = false;
    // The fake grants at once on a request, so the card changes within the click, with no wait.
    permissions.grantScreenCaptureOnRequest = true;
    make();
    auto panel = open();
    PermissionsSection *section = panel->permissionsSection();
    EXPECT_EQ(section->screenRecordingCard()->statusText(),
              QStringLiteral("Not granted — screenshots need permission"));

    QTest::mouseClick(section->screenRecordingCard()->button(), Qt::LeftButton);
    EXPECT_EQ(permissions.screenCaptureRequests, 1);
    EXPECT_EQ(section->screenRecordingCard()->statusText(),
              QStringLiteral("Access granted — screenshots can be attached"));
    // Once access is granted, the card hides its button.
    EXPECT_FALSE(section->screenRecordingCard()->button()->isVisible());
}

TEST(UpdatesCardText, VersionWithFallbacks)
{
    EXPECT_EQ(UpdatesCard::appVersionString(QStringLiteral("2.1"), QStringLiteral("57")),
              QStringLiteral("2.1 (57)"));
    // Empty version and build fall back to 1.0.0 and 1, which gives "1.0.0 (1)".
    EXPECT_EQ(UpdatesCard::appVersionString(QString(), QString()), QStringLiteral("1.0.0 (1)"));
    // The running build names the project's own version and build number.
    EXPECT_EQ(UpdatesCard::appVersionString(),
              QStringLiteral(VELLICOT_PROJECT_VERSION " (" VELLICOT_PROJECT_BUILD_NUMBER ")"));
}

TEST_F(SettingsPanelTest, CheckForUpdatesReportsInTheCard)
{
    make();
    auto panel = open();
    UpdatesCard *card = panel->updatesCard();
    // Without a feed key in the settings, the card says so before any check has run.
    EXPECT_EQ(card->statusText(), QStringLiteral("No update feed is set"));
    QTest::mouseClick(card->checkButton(), Qt::LeftButton);
    UpdaterController *controller = app->updateManager()->updaterController();
    ASSERT_TRUE(controller);
    // The click starts the updater controller.
    EXPECT_TRUE(controller->isStarted());
    // No feed is set here, so the check fails at once and says why.
    ASSERT_TRUE(waitUntil([&] { return controller->state() == UpdaterController::State::failed; }));
    // The card repeats the controller's own message for the failure, rather than keeping its
    // earlier text.
    EXPECT_EQ(card->statusText(), controller->statusMessage());
}

// Beside the sidebar of a wide window the status has room for one line.
TEST_F(SettingsPanelTest, TheUpdateStatusTakesOneLineInAWideWindow)
{
    // A feed is set, but no check has been started, so the status reads that automatic checks are
    // off.
    settings->setValue(UpdateManager::feedURLKey, QStringLiteral("https://updates.example.org/appcast.xml"));
    make();
    auto panel = open();
    KitLabel *status = panel->updatesCard()->statusLine();
    ASSERT_EQ(status->text(), QStringLiteral("Automatic update checks are off"));
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        // A 1100-wide window gives the panel 869.
        panel->resize(1100 - sidebarWidth, 900);
        QCoreApplication::processEvents();
        // Less than two font lines high means the text did not wrap.
        EXPECT_LT(status->height(), 2 * status->fontMetrics().height()) << "wrapped";
        settingsshots::saveOnPanel(panel->section(QStringLiteral("Updates")),
                                   QStringLiteral("settings-updates-off-1100-") + choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
}

// A check that finds a newer release offers its page, opened in the browser.
TEST_F(SettingsPanelTest, AnAvailableUpdateOffersItsReleasePage)
{
    // A local feed server answers the check with one item, version 99.0, that links to the release
    // page.
    feedserver::FeedServer server;
    const QUrl page(QStringLiteral("https://vellicot.example.org/releases/99.0"));
    server.body = feedserver::appcast(feedserver::item("99.0", page.toEncoded()));
    settings->setValue(UpdateManager::feedURLKey, server.url().toString());
    // The check compares the feed with the running application's version.
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLICOT_PROJECT_VERSION));
    make();
    auto panel = open();
    UpdatesCard *card = panel->updatesCard();
    EXPECT_FALSE(card->releaseButton()->isVisible());
    QTest::mouseClick(card->checkButton(), Qt::LeftButton);
    // The release button shows only once the check has found the newer item; on failure, the
    // status text is printed to help find the cause.
    ASSERT_TRUE(waitUntil([&] { return card->releaseButton()->isVisible(); }))
        << card->statusText().toStdString();
    EXPECT_EQ(card->statusText(), QStringLiteral("Vellicot 99.0 is available."));
    // Pictures at the panel widths left by 760- and 1100-wide windows, in both appearances.
    for (const int window : {760, 1100}) {
        for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
            settingsshots::setAppearance(choice);
            panel->resize(window - sidebarWidth, 900);
            QCoreApplication::processEvents();
            settingsshots::saveOnPanel(panel->section(QStringLiteral("Updates")),
                                       QStringLiteral("settings-updates-available-%1-").arg(window) + choice);
        }
    }
    settingsshots::setAppearance(QStringLiteral("light"));
    QTest::mouseClick(card->releaseButton(), Qt::LeftButton);
    // The click hands exactly the item's page to the URL opener.
    EXPECT_EQ(urlOpener.opened, QList<QUrl>{page});
    // Clears the version again so later tests do not compare against it.
    QCoreApplication::setApplicationVersion(QString());
}

// "Automatic update checks are enabled" only while it is so: a feed is set and the checks run.
TEST_F(SettingsPanelTest, TheUpdatesCardSaysWhetherAutomaticChecksRun)
{
    make();
    UpdateManager &manager = *app->updateManager();
    // Each card is built on the spot and reads the manager's state as it stands at that moment.
    EXPECT_EQ(UpdatesCard(manager).statusText(), QStringLiteral("No update feed is set"));
    settings->setValue(UpdateManager::feedURLKey, QStringLiteral("https://updates.example.org/appcast.xml"));
    EXPECT_EQ(UpdatesCard(manager).statusText(), QStringLiteral("Automatic update checks are off"));
    // The third card is built only after the controller is confirmed started, and only then does
    // it report that the checks are enabled.
    ASSERT_TRUE(manager.updaterController()->isStarted());
    EXPECT_EQ(UpdatesCard(manager).statusText(), QStringLiteral("Automatic update checks are enabled"));
}

// Calls back as the label paints itself, with the geometry it paints in.
class PaintWatch : public QObject
{
public:
    PaintWatch(KitLabel *label, std::function<void(const KitLabel *)> painted)
        : m_label(label)
        , m_painted(std::move(painted))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            m_painted(m_label);
        return false;
    }

private:
    KitLabel *m_label;
    std::function<void(const KitLabel *)> m_painted;
};

// Parameter true means a check ran, and failed, before the settings file was edited; false means
// no check ran.
class UpdatesCardAfterAHandEdit : public SettingsPanelTest, public ::testing::WithParamInterface<bool>
{
};

// The user names an update feed by hand in the settings file while Vellicot runs; the settings
// read it in at their next write (here a change of the colour scheme). The card, open all the
// while, then says what is set, where it went on saying "No update feed is set", or, after a
// check without a feed, that check's "No update feed is set."; the next check asks that feed.
TEST_P(UpdatesCardAfterAHandEdit, SaysTheFeedThatIsSet)
{
    const bool checkedBefore = GetParam();
    make();
    auto panel = open();
    UpdatesCard *card = panel->updatesCard();
    if (checkedBefore) {
        QTest::mouseClick(card->checkButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return app->updateManager()->updaterController()->state() == UpdaterController::State::failed;
        }));
        // A failed check leaves its own message, the same words with a full stop, in place of the
        // card's plain text.
        ASSERT_EQ(card->statusText(), QStringLiteral("No update feed is set."));
    } else {
        ASSERT_EQ(card->statusText(), QStringLiteral("No update feed is set"));
    }
    const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");
    // The settings are stored as a JSON object in the file; it is read whole so the edit keeps
    // every other value.
    QFile file(settings->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // An empty object would mean the file could not be parsed, and writing it back would then drop
    // every stored value.
    ASSERT_FALSE(values.isEmpty());
    // Values in this file are stored as objects that carry their type; a string value goes under
    // the key "string".
    values.insert(UpdateManager::feedURLKey, QJsonObject{{QStringLiteral("string"), feed}});
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(values).toJson());
    file.close();

    // Every picture of the status drawn from here on shows it whole: a longer text showed
    // for a frame wrapped into the room of the shorter one, and cut off.
    QStringList painted;
    QStringList cutOff;
    // Each paint lays the text out with word wrap at the label's width. If the result is taller
    // than the label, that frame cut the text off.
    PaintWatch watch(card->statusLine(), [&](const KitLabel *status) {
        const QRect laidOut = status->fontMetrics().boundingRect(
            QRect(0, 0, status->width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, status->text());
        painted.append(status->text());
        if (laidOut.height() > status->height())
            cutOff.append(status->text());
    });
    // This write makes the settings read the edited file in; the change of colour scheme is what
    // triggers it.
    settings->setValue(Appearance::appearanceKey, QStringLiteral("dark"));
    // After a check the controller is already running, so the card should say enabled; without
    // one, it should say off.
    const QString isSet = checkedBefore ? QStringLiteral("Automatic update checks are enabled")
                                        : QStringLiteral("Automatic update checks are off");
    // The test waits on what was painted, not on statusText(), so the text is known to have
    // reached the screen.
    ASSERT_TRUE(waitUntil([&] { return painted.contains(isSet); })) << card->statusText().toStdString();
    EXPECT_FALSE(card->releaseButton()->isVisible());
    // Joining the cut-off texts gives an empty string only if no frame showed a clipped status.
    EXPECT_EQ(cutOff.join(QStringLiteral("; ")), QString());

    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        settingsshots::saveOnPanel(
            panel->section(QStringLiteral("Updates")),
            QStringLiteral("settings-updates-feed-read-in-%1-")
                    .arg(checkedBefore ? QStringLiteral("checked") : QStringLiteral("new")) +
                choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
    if (checkedBefore) {
        // After a check, the controller itself now points at the edited feed, so the next check
        // asks that one.
        EXPECT_EQ(app->updateManager()->updaterController()->feedURL(), QUrl(feed));
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, UpdatesCardAfterAHandEdit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Names the two cases in the test output, instead of 0 and 1.
                             return std::string(info.param ? "afterACheck" : "beforeAnyCheck");
                         });

// In a window of the smallest size the panel gets the width beside the sidebar: every control
// is within reach, since neither the panel nor anything in it scrolls sideways; the template
// editor's controls fit inside the templates card.
TEST_F(SettingsPanelTest, NothingIsCutOffInTheNarrowestWindow)
{
    make();
    // A category name far longer than the card is wide, to check that it wraps rather than
    // widening the column.
    profile->setCustomCategories({CustomCategory{
        QUuid::createUuid(),
        QStringLiteral("A category with a rather long name that goes on well beyond the card"),
        QStringLiteral("leaf.fill"), QStringLiteral("2f7f74")}});
    auto panel = open();
    // Selecting a template opens its editor; the advanced part is then expanded so that its
    // controls are measured too.
    panel->templatesPanel()->setSelectedTemplateID(Template::standupID());
    TemplateEditorView *editor = panel->templatesPanel()->editor();
    ASSERT_NE(editor, nullptr);
    editor->advancedToggle()->click();
    ASSERT_TRUE(editor->isAdvancedShown());

    struct Window
    {
        const char *name;
        int width;
    };
    // Panel width is each window's width minus 231; the narrowest leaves 529.
    const Window windows[] = {{"narrowest", 760}, {"narrow", 800}, {"medium", 960}, {"wide", 1280}};
    for (const Window &window : windows) {
        for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
            SCOPED_TRACE(std::string(window.name) + " " + choice.toStdString());
            settingsshots::setAppearance(choice);
            panel->resize(window.width - sidebarWidth, 900);
            // Processed twice so that layout requests posted during the first pass also take
            // effect before measuring.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();

            // A horizontal maximum of 0 means an area cannot scroll sideways. Hidden areas are
            // skipped, since they have no laid-out size to check.
            for (QAbstractScrollArea *area : panel->findChildren<QAbstractScrollArea *>()) {
                if (!area->isVisibleTo(panel.get()))
                    continue;
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                    << area->metaObject()->className() << " scrolls sideways";
            }

            // Each control lies within the visible width of every scroll area around it.
            for (QWidget *control : panel->contentColumn()->findChildren<QWidget *>()) {
                // Only what the user operates counts as a control; labels and containers are
                // skipped.
                const bool isControl = qobject_cast<QAbstractButton *>(control) ||
                    qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control) ||
                    qobject_cast<SegmentedPicker *>(control) || qobject_cast<QPlainTextEdit *>(control);
                if (!isControl || !control->isVisibleTo(panel.get()))
                    continue;
                // Walks every ancestor, because a control inside the template editor sits in
                // nested scroll areas and must fit each viewport.
                for (QWidget *area = control->parentWidget(); area; area = area->parentWidget()) {
                    auto *scroll = qobject_cast<QScrollArea *>(area);
                    if (!scroll)
                        continue;
                    // right() is left + width - 1, so a control fits when its right edge is at
                    // most the viewport width - 1.
                    const QRect place(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
                    EXPECT_GE(place.left(), 0) << control->metaObject()->className();
                    EXPECT_LE(place.right(), scroll->viewport()->width() - 1)
                        << control->metaObject()->className() << " "
                        << control->accessibleName().toStdString();
                }
            }

            // The templates list fills its column, no strip beside it, and shows whole names.
            TemplatesPanel *card = panel->templatesPanel();
            QListWidget *list = card->list();
            // A list narrower than its parent would leave an empty strip beside it.
            EXPECT_EQ(list->width(), list->parentWidget()->width()) << "a strip beside the list";
            for (KitLabel *name : list->findChildren<KitLabel *>()) {
                if (name->isVisibleTo(list)) {
                    // A name label narrower than its text's advance would show the name clipped.
                    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()))
                        << name->text().toStdString();
                }
            }

            // The editor's controls lie fully inside the templates card.
            const std::pair<const char *, QWidget *> named[] = {
                {"name", editor->nameField()},          {"output format", editor->formatPicker()},
                {"add apps", editor->addAppsButton()},  {"window title", editor->windowPatternField()},
                {"advanced", editor->advancedToggle()}, {"body", editor->bodyEditor()},
                {"active", editor->activeToggle()},     {"save", editor->saveButton()},
            };
            for (const auto &[name, control] : named) {
                ASSERT_TRUE(control->isVisibleTo(panel.get())) << name;
                const QRect place(control->mapTo(card, QPoint(0, 0)), control->size());
                EXPECT_GE(place.left(), 0) << name;
                EXPECT_LE(place.right(), card->width() - 1) << name;
                // A control can lie inside the card yet be squeezed below its minimum size hint;
                // that is caught here.
                EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name << " squeezed";
            }
            // Pictures are saved only at the narrowest width, the panel's column and the editor's
            // whole scrolled column.
            if (window.width == 760) {
                settingsshots::saveOnPanel(panel->contentColumn(),
                                           QStringLiteral("settings-panel-narrow-") + choice);
                // The editor's whole column, below what its card shows at once.
                settingsshots::saveOnPanel(editor->findChild<QScrollArea *>()->widget(),
                                           QStringLiteral("settings-template-editor-narrow-") + choice);
            }
        }
    }
    settingsshots::setAppearance(QStringLiteral("light"));
}

// Every section drawn light and dark, and the whole panel, for a reviewer to look at.
TEST_F(SettingsPanelTest, Pictures)
{
    // The microphone card is left with its request button and the paste card without access, so
    // both show their buttons in the pictures.
    permissions.micStatus = MicAuthorization::notDetermined;
    permissions.accessibilityTrusted = false;
    make();
    profile->setCustomCategories({CustomCategory{QUuid::createUuid(), QStringLiteral("Side project"),
                                                 QStringLiteral("leaf.fill"), QStringLiteral("2f7f74")}});
    auto panel = open();
    const QStringList sections{
        QStringLiteral("Updates"),     QStringLiteral("Your Profile"), QStringLiteral("Appearance"),
        QStringLiteral("Shortcuts"),   QStringLiteral("Capture"),      QStringLiteral("Custom Categories"),
        QStringLiteral("Templates"),   QStringLiteral("Storage"),      QStringLiteral("Transcription"),
        QStringLiteral("Permissions"), QStringLiteral("Pill")};
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        panel->resize(panelWidth, 900);
        QCoreApplication::processEvents();
        settingsshots::save(panel.get(), QStringLiteral("settings-panel-") + choice);
        for (const QString &title : sections) {
            QWidget *section = panel->section(title);
            ASSERT_TRUE(section) << title.toStdString();
            // A title becomes part of the file name, lower-cased with dashes, e.g. "Custom
            // Categories" gives settings-custom-categories-dark.
            QString name = title.toLower();
            name.replace(QLatin1Char(' '), QLatin1Char('-'));
            settingsshots::saveOnPanel(section,
                                       QStringLiteral("settings-") + name + QLatin1Char('-') + choice);
        }
    }
    // The whole column at once, as tall as it is.
    for (const QString &choice : {QStringLiteral("light"), QStringLiteral("dark")}) {
        settingsshots::setAppearance(choice);
        settingsshots::saveOnPanel(panel->contentColumn(), QStringLiteral("settings-panel-full-") + choice);
    }
    settingsshots::setAppearance(QStringLiteral("light"));
}

// A change of the appearance restyles the open panel in place: it then looks as if it had been
// opened in that appearance, and what was typed into it stays.
TEST_F(SettingsPanelTest, AnAppearanceChangeRestylesThePanelInPlace)
{
    make();
    // This lambda shadows the fixture's make() from here on. It builds an unshown panel at the
    // test width for each restyle comparison.
    const auto make = [this]() -> std::unique_ptr<QWidget> {
        auto panel = std::make_unique<VellicotSettingsPanel>(*app);
        panel->resize(panelWidth, 900);
        return panel;
    };
    // Expected to be 0 from light to dark and from dark to light: a restyled panel matches one
    // opened in the new appearance.
    EXPECT_EQ(restyle::restyledDifference(u"settings-panel"_qs, u"light"_qs, u"dark"_qs, make), 0);
    EXPECT_EQ(restyle::restyledDifference(u"settings-panel"_qs, u"dark"_qs, u"light"_qs, make), 0);

    auto panel = open();
    CustomCategoriesSection *categories = panel->customCategoriesSection();
    QTest::mouseClick(categories->addCategoryButton(), Qt::LeftButton);
    categories->nameField()->setText(QStringLiteral("Half typed"));
    restyle::setAppearance(u"dark"_qs);
    QCoreApplication::processEvents();
    // The same section object after the change shows the panel was restyled in place, not rebuilt,
    // so the typed name and the open form stay.
    EXPECT_EQ(panel->customCategoriesSection(), categories);
    EXPECT_TRUE(categories->isFormShown());
    EXPECT_EQ(categories->nameField()->text(), QStringLiteral("Half typed"));
    // Back to light so later tests start from it.
    restyle::setAppearance(u"light"_qs);
}

} // namespace
