/*
 * Tests the tray popup view, its rows, hints and preview text, the row drawing, the tray tooltip,
 * and how the main window closes and quits. MenuBarTest builds the application through the
 * fixture's make(), places a MenuBarMenuView inside a fixed-size popup widget, and calls refresh
 * after each change so its checks read the new state. It also saves light and dark screenshots of
 * the popup. AppWindowTest builds windows whose two content roots are plain widgets, with the tray
 * reported as absent. NoteQuits runs the real event loop and passes only if a quit started from
 * the background note ends that loop.
 */
#include "AppStateFixture.h"
#include "DrawnText.h"
#include "GuardedText.h"

#include "app/Appearance.h"
#include "app/AppWindow.h"
#include "app/MenuBarController.h"
#include "app/MenuBarMenuView.h"
#include "platform/KeyBinding.h"
#include "services/capture/PermissionsManager.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using Kind = RecordingState::Kind;

namespace {

// Saves the widget's current look as a PNG under shots/ in the build directory, creating the
// folder if it is missing. A second shot with the same name overwrites the first.
void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(VELLICOT_BINARY_DIR) + QStringLiteral("/shots/");
    QDir().mkpath(folder);
    widget.grab().save(folder + name + QStringLiteral(".png"));
}

// Builds a note with a fresh id, the current UTC time and the idea category. The clean and raw
// texts are passed separately, so a test can give a clean text that is only noise and a raw text
// that still has words.
Note storedNote(const QString &clean, const QString &raw)
{
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTimeUtc();
    note.transcriptRaw = raw;
    note.transcriptClean = clean;
    note.category = NoteCategory::idea;
    return note;
}

} // namespace

class MenuBarTest : public AppStateFixture
{
protected:
    // make() has to run before the view is built, because the view takes a reference to the
    // application it creates. The popup gets the real popup size so that screenshots and width
    // checks match what users see, and the view is sized to fill it.
    void SetUp() override
    {
        AppStateFixture::SetUp();
        make();
        popup = std::make_unique<QWidget>();
        popup->setFixedSize(MenuBarMenuView::popupWidth, MenuBarMenuView::popupHeight);
        view = new MenuBarMenuView(*app, popup.get());
        view->resize(popup->size());
    }

    // Resetting the popup destroys the view, which is its child, before the fixture tears down the
    // application the view refers to. The appearance key is removed so that the dark look left by
    // shoot() does not carry into later tests.
    void TearDown() override
    {
        popup.reset();
        Settings::shared().remove(Appearance::appearanceKey);
        AppStateFixture::TearDown();
    }

    // Waits for the save to finish and then refreshes the view, so the checks that follow see the
    // stored note.
    void store(const Note &note)
    {
        auto saving = app->noteStore()->saveNote(note);
        QCoro::waitFor(saving);
        view->refresh();
    }

    // Both looks of the popup, as a reviewer would see them.
    void shoot(const QString &name)
    {
        // For each look, the setting is written, the popup takes its palette from Appearance, and
        // the view is refreshed before the grab. The files are named menubar-<name>-light and
        // menubar-<name>-dark.
        for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
            Settings::shared().setValue(Appearance::appearanceKey, look);
            popup->setPalette(Appearance::shared().palette());
            view->refresh();
            saveShot(*popup, QStringLiteral("menubar-") + name + QLatin1Char('-') + look);
        }
    }

    // The popup owns the view, so the raw pointer stays valid until TearDown resets the popup.
    std::unique_ptr<QWidget> popup;
    MenuBarMenuView *view = nullptr;
};

TEST_F(MenuBarTest, WithoutNotesShowsTheCountAndNoLastCapture)
{
    EXPECT_EQ(view->statusText(), QStringLiteral("0 captures"));
    EXPECT_FALSE(view->lastCaptureShown());
    EXPECT_TRUE(view->autoPasteRow()->isHidden()); // synthetic input works on this desktop
    EXPECT_EQ(view->recordRow()->title(), QStringLiteral("Start Recording"));
    EXPECT_EQ(view->quickRow()->title(), QStringLiteral("Quick Dictation"));
    EXPECT_EQ(view->openRow()->title(), QStringLiteral("Open Vellicot"));
    EXPECT_EQ(view->quitRow()->title(), QStringLiteral("Quit Vellicot"));
    shoot(QStringLiteral("empty"));
}

TEST_F(MenuBarTest, RowHintsShowTheConfiguredBindings)
{
    EXPECT_EQ(view->recordRow()->hint(), HotkeyManager::startRecordingDefault.displayText());
    EXPECT_EQ(view->quickRow()->hint(), HotkeyManager::quickDictationDefault.displayText());

    // The new binding must be accepted. After a refresh, the record row's hint follows it instead
    // of the default.
    const KeyBinding rebound{15, KeyBinding::controlFlag | KeyBinding::altFlag}; // Ctrl+Alt+R
    ASSERT_TRUE(app->globalShortcuts()->setBinding(HotkeyManager::startRecordingName, rebound));
    view->refresh();
    EXPECT_EQ(view->recordRow()->hint(), rebound.displayText());
}

TEST_F(MenuBarTest, OneNoteShowsItsStrippedRawTextWhenTheCleanOneIsOnlyNoise)
{
    // The clean text is only a bracketed tag, so the preview comes from the raw text with its
    // bracketed parts removed. "Buy milk [SILENCE] today" shows starting with "Buy milk" and with
    // no "[" left in it.
    store(storedNote(QStringLiteral("[BLANK_AUDIO]"), QStringLiteral("Buy milk [SILENCE] today")));
    EXPECT_EQ(view->statusText(), QStringLiteral("1 captures"));
    ASSERT_TRUE(view->lastCaptureShown());
    EXPECT_FALSE(view->lastCaptureText().contains(QStringLiteral("[")));
    EXPECT_TRUE(view->lastCaptureText().startsWith(QStringLiteral("Buy milk")));

    // A copy puts the note's displayText on the clipboard and briefly retitles the row "Copied!".
    // The row has to return to its usual title within 3000 ms.
    view->copyRow()->click();
    EXPECT_EQ(clipboard.text(), app->noteStore()->notes().first().displayText());
    EXPECT_EQ(view->copyRow()->title(), QStringLiteral("Copied!"));
    ASSERT_TRUE(waitUntil(
        [&]() { return view->copyRow()->title() == QStringLiteral("Copy Last Transcription"); }, 3000));
    shoot(QStringLiteral("one-note"));
}

TEST_F(MenuBarTest, QuickDictationFromThePopupTurnsBothRowsIntoStop)
{
    // The click starts recording asynchronously, so the test polls the recording state before
    // refreshing. Once recording, both rows offer to stop. A click on the record row then ends the
    // capture.
    view->quickRow()->click();
    ASSERT_TRUE(waitUntil([&]() { return app->recordingState().is(Kind::recording); }));
    view->refresh();
    EXPECT_EQ(view->quickRow()->title(), QStringLiteral("Stop Quick Dictation"));
    EXPECT_EQ(view->recordRow()->title(), QStringLiteral("Stop Recording"));
    EXPECT_TRUE(view->statusText().startsWith(QStringLiteral("Recording \u00b7 ")));
    shoot(QStringLiteral("recording"));
    view->recordRow()->click();
    EXPECT_FALSE(app->audioCapture()->isRecording());
}

TEST_F(MenuBarTest, StatusLineFollowsTheState)
{
    // With the microphone denied, the start is refused and the status line asks for access; the
    // result is kept in denied. Granting access and running a full record-and-process cycle
    // through the fixture leaves the "Saved · Task" status.
    permissions.micStatus = MicAuthorization::denied;
    auto denied = app->startRecording(false);
    view->refresh();
    EXPECT_EQ(view->statusText(), QStringLiteral("Microphone access required"));
    shoot(QStringLiteral("denied"));

    permissions.micStatus = MicAuthorization::authorized;
    record();
    stopAndProcess();
    view->refresh();
    EXPECT_EQ(view->statusText(), QStringLiteral("Saved \u00b7 Task"));
    shoot(QStringLiteral("saved"));
}

TEST_F(MenuBarTest, AutoPasteRowAppearsWhileSyntheticInputIsMissing)
{
    // The permissions manager is refreshed so it reads the untrusted state before the view is
    // refreshed. The click has to open the accessibility pane, and value(0) makes an empty list
    // fail the check instead of crashing.
    permissions.accessibilityTrusted = false;
    app->permissionsManager()->refresh();
    view->refresh();
    EXPECT_FALSE(view->autoPasteRow()->isHidden());
    view->autoPasteRow()->click();
    EXPECT_EQ(permissions.openedPanes.value(0), PermissionsBackend::PrivacyPane::accessibility);
    shoot(QStringLiteral("auto-paste"));
}

// A binding that could not be grabbed is still the user's: its hint stays.
TEST_F(MenuBarTest, AHintStaysWhenTheGrabFails)
{
    // Two ways the quick-dictation grab can fail. In the first, the key is marked as taken and a
    // suspend-and-resume makes the shortcuts grab again and meet it. In the second, the shortcuts
    // are simply left suspended.
    const KeyBinding quick = HotkeyManager::quickDictationDefault;
    const struct
    {
        const char *name;
        std::function<void()> fail;
    } failures[] = {
        {"heldByAnotherProgram",
         [&] {
             grabber.takenByOthers.append(quick);
             app->globalShortcuts()->setSuspended(true);
             app->globalShortcuts()->setSuspended(false);
         }},
        {"suspendedWhileRecordingAShortcut", [&] { app->globalShortcuts()->setSuspended(true); }},
    };
    for (const auto &failure : failures) {
        failure.fail();
        view->refresh();
        // The status is no longer Active, yet the hint still shows the user's binding. Clearing
        // the taken keys and lifting the suspension lets the next case start from a grab that
        // works.
        EXPECT_NE(app->globalShortcuts()->status(HotkeyManager::quickDictationName),
                  GlobalShortcuts::Status::Active)
            << failure.name;
        EXPECT_EQ(view->quickRow()->hint(), quick.displayText()) << failure.name;
        grabber.takenByOthers.clear();
        app->globalShortcuts()->setSuspended(false);
    }
}

TEST_F(MenuBarTest, TheLastCapturePreviewKeepsToTwoLines)
{
    // Forty words, "word0 " through "word39 ", are more than two lines can hold. Each preview line
    // has to fit within popupWidth less 28 pixels in the label's font, and the last line ends in
    // U+2026. A later short note replaces the whole preview, with no ellipsis.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    store(storedNote(text, text));
    const QStringList lines = view->lastCaptureText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 2);
    const QFontMetrics metrics(view->lastCaptureLabel()->font());
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), MenuBarMenuView::popupWidth - 28) << line.toStdString();
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    store(storedNote(QStringLiteral("Short"), QStringLiteral("Short")));
    EXPECT_EQ(view->lastCaptureText(), QStringLiteral("Short"));
    shoot(QStringLiteral("long-capture"));
}

// The newest note may be any length: its preview is made from the start of its text alone,
// so it is still two lines, the last one elided.
TEST(MenuBarPreview, AHugeNoteIsPreviewedFromItsStart)
{
    // The huge note's clean text comes from GuardedText. Its preview must equal the preview of a
    // note holding only forty copies of the sentence, which shows that the preview is taken from
    // the start of the text.
    const QString sentence = QStringLiteral("Call the printer about the proofs. ");
    Note huge = storedNote(QString(), QString());
    const GuardedText text(sentence, 25 * 1000 * 1000);
    huge.transcriptClean = text.text();
    const QStringList lines = MenuBarMenuView::lastCapturePreview(huge).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(sentence.trimmed()));
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    const Note sameStart = storedNote(sentence.repeated(40), QString());
    EXPECT_EQ(lines.join(QLatin1Char('\n')), MenuBarMenuView::lastCapturePreview(sameStart));
}

// A row's key hint is drawn whole at the row's end, also one whose exact advance lies a
// fraction above a whole pixel, which a rounded measure leaves short.
TEST(MenuBarRow, DrawsItsWholeKeyHint)
{
    // The row is sized to its own hint, and the drawn texts are recorded so the hint's actual font
    // can be found. From the twenty candidates (four modifier sets times five keys),
    // textJustPastWholePixel picks one whose advance lies just past a whole pixel. textDrawnWhole
    // returns an empty string when that hint is drawn whole, and otherwise a description of the
    // fault.
    MenuRow row;
    row.setRow(QStringLiteral("mic.fill"), QStringLiteral("Start Recording"), QColor(),
               QStringLiteral("Alt+Shift+Space"));
    row.resize(row.sizeHint());
    const QList<DrawnText> drawn = drawnTexts(row);
    const auto shown = std::find_if(drawn.begin(), drawn.end(), [](const DrawnText &text) {
        return text.text == QStringLiteral("Alt+Shift+Space");
    });
    ASSERT_NE(shown, drawn.end());
    QStringList hints;
    for (const QString &modifiers : {QStringLiteral("Alt+Shift+"), QStringLiteral("Ctrl+Alt+"),
                                     QStringLiteral("Super+"), QStringLiteral("Ctrl+Shift+")}) {
        for (const QString &key : {QStringLiteral("Space"), QStringLiteral("D"), QStringLiteral("R"),
                                   QStringLiteral("F12"), QStringLiteral("Return")})
            hints.append(modifiers + key);
    }
    const QString hint = textJustPastWholePixel(shown->font, hints);
    ASSERT_FALSE(hint.isEmpty());

    row.setRow(QStringLiteral("mic.fill"), QStringLiteral("Start Recording"), QColor(), hint);
    const QString fault = textDrawnWhole(row, hint);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

// The dividers are drawn in the popup's own text colour: in dark they are light lines.
TEST_F(MenuBarTest, DividersShowInBothAppearances)
{
    // For each look, a pixel row counts as a line only if every sampled pixel (every 20th column)
    // differs in lightness from the window background by at least 8. The sampling stops at the
    // first pixel that is close to the background. At least three such rows are expected.
    for (const bool dark : {false, true}) {
        Settings::shared().setValue(Appearance::appearanceKey, dark ? u"dark"_qs : u"light"_qs);
        popup->setPalette(Appearance::shared().palette());
        view->refresh();
        const QImage picture = popup->grab().toImage();
        const QColor background = Appearance::palette(dark).color(QPalette::Window);
        // Rows of pixels that stand out from the background across the whole width.
        constexpr int visibleLightness = 8;
        int lines = 0;
        for (int y = 0; y < picture.height(); ++y) {
            bool across = true;
            for (int x = 0; x < picture.width() && across; x += 20)
                across = std::abs(picture.pixelColor(x, y).lightness() - background.lightness()) >=
                    visibleLightness;
            lines += across ? 1 : 0;
        }
        EXPECT_GE(lines, 3) << (dark ? "dark" : "light");
    }
}

TEST(MenuBarTooltip, SaysWhereTheNotesAre)
{
    // Of four notes, only one has syncedAt set. With the second argument true the tooltip says
    // "local only"; with it false it counts the 3 unsynced notes. A note list that is all synced
    // gives the bare name.
    Note unsynced;
    Note synced;
    synced.syncedAt = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(MenuBarController::tooltip({unsynced, synced, unsynced, unsynced}, true),
              QStringLiteral("Vellicot \u00b7 local only"));
    EXPECT_EQ(MenuBarController::tooltip({unsynced, synced, unsynced, unsynced}, false),
              QStringLiteral("Vellicot \u00b7 3 unsynced"));
    EXPECT_EQ(MenuBarController::tooltip({synced}, false), QStringLiteral("Vellicot"));
}

class AppWindowTest : public AppStateFixture
{
protected:
    // A window past onboarding, on a desktop with no tray host.
    std::unique_ptr<AppWindow> makeWindowWithoutTray()
    {
        // Marking onboarding complete before the window is built makes it open on its main
        // content. Reporting no tray makes closing the window take the no-tray path.
        make();
        settings->setValue(AppWindow::onboardingCompleteKey, true);
        auto window = std::make_unique<AppWindow>(
            *settings, [](QWidget *parent) { return new QWidget(parent); },
            [](QWidget *parent) { return new QWidget(parent); });
        window->setTrayAvailability([] { return false; });
        return window;
    }
};

TEST_F(AppWindowTest, FinishingOnboardingSwitchesTheSameWindowAndAppearsAgain)
{
    make();
    // The counters show that each root factory runs exactly once, even across the switch. Only the
    // settings change switches the window, and contentAppeared fires again. The black window
    // palette belongs to onboarding alone.
    int mainRoots = 0;
    int onboardingRoots = 0;
    AppWindow window(
        *settings,
        [&](QWidget *parent) {
            ++mainRoots;
            return new QWidget(parent);
        },
        [&](QWidget *parent) {
            ++onboardingRoots;
            return new QWidget(parent);
        });
    QSignalSpy appeared(&window, &AppWindow::contentAppeared);
    EXPECT_TRUE(window.showsOnboarding());
    window.show();
    ASSERT_TRUE(waitUntil([&]() { return appeared.count() == 1; }));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));

    settings->setValue(AppWindow::onboardingCompleteKey, true);
    ASSERT_TRUE(waitUntil([&]() { return appeared.count() == 2; }));
    EXPECT_FALSE(window.showsOnboarding());
    EXPECT_EQ(mainRoots, 1);
    EXPECT_EQ(onboardingRoots, 1);
    EXPECT_NE(window.palette().color(QPalette::Window), QColor(Qt::black));

    // With a tray icon to come back through, closing hides: the application goes on.
    window.setTrayAvailability([] { return true; });
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.backgroundNote());
    EXPECT_EQ(mainRoots, 1);
}

// Without a tray icon the first close says, in the window, that Vellicot keeps running and how
// to quit it; later closes just hide. A quit, however it comes, is never held up by the window.
TEST_F(AppWindowTest, WithoutATrayTheFirstCloseExplainsAndAQuitClosesTheWindow)
{
    // The first close without a tray keeps the window visible and shows the note, whose first
    // button is Keep Running and hides the window. A second close hides the window without a note.
    // A Quit event sent to the application must still close the window.
    std::unique_ptr<AppWindow> shown = makeWindowWithoutTray();
    AppWindow &window = *shown;
    window.show();
    window.close();
    ASSERT_TRUE(window.backgroundNote());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.backgroundNote()->informativeText().contains(QStringLiteral("Ctrl+Q")));
    QAbstractButton *keep = window.backgroundNote()->buttons().value(0);
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->text(), QStringLiteral("Keep Running"));
    keep->click();
    EXPECT_FALSE(window.isVisible());

    window.show();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.backgroundNote() && window.backgroundNote()->isVisible());

    window.show();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_FALSE(window.isVisible()) << "the window refused the quit";
}

// Escape in the note means "Keep Running": the window goes, the application stays.
TEST_F(AppWindowTest, EscapeInTheNoteKeepsRunning)
{
    // Escape, sent to the note itself, has to hide the window and leave the note hidden too.
    std::unique_ptr<AppWindow> shown = makeWindowWithoutTray();
    AppWindow &window = *shown;
    window.show();
    window.close();
    ASSERT_TRUE(window.backgroundNote());
    QTest::keyClick(window.backgroundNote(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.backgroundNote() && window.backgroundNote()->isVisible());
}

// One way of quitting from the note. The name labels the test and its printed parameter, and act
// is run on the shown note.
struct NoteQuitCase
{
    const char *name;
    std::function<void(QMessageBox &note)> act;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const NoteQuitCase &row, std::ostream *out)
{
    *out << row.name;
}

class NoteQuits : public AppWindowTest, public ::testing::WithParamInterface<NoteQuitCase>
{
};

// The note's quit button and Ctrl+Q in the note end the application's loop as the tray's row
// does: the quit is not called off by the note, and the window closes.
TEST_P(NoteQuits, EndTheApplication)
{
    // The action is posted with a zero delay so that it runs inside exec(); it is tied to the
    // note, so it is dropped if the note is gone. If nothing ends the loop, the calledOff timer
    // exits it with 1 after 15 s, and only a genuine quit returns 0. The QPointer turns null once
    // the note is deleted.
    std::unique_ptr<AppWindow> shown = makeWindowWithoutTray();
    AppWindow &window = *shown;
    window.show();
    window.close();
    QPointer<QMessageBox> note = window.backgroundNote();
    ASSERT_TRUE(note);
    QTimer::singleShot(0, note, [note] { GetParam().act(*note); });
    // A quit that is called off leaves the loop running: end it as a failure, after long enough.
    QTimer calledOff;
    calledOff.setSingleShot(true);
    QObject::connect(&calledOff, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    calledOff.start(15000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the quit was called off";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(note);
}

INSTANTIATE_TEST_SUITE_P(Table, NoteQuits,
                         ::testing::Values(NoteQuitCase{"quitButton",
                                                        [](QMessageBox &note) {
                                                            // Clicks every button whose text is "Quit Vellicot".
                                                            for (QAbstractButton *button : note.buttons()) {
                                                                if (button->text() ==
                                                                    QStringLiteral("Quit Vellicot"))
                                                                    QTest::mouseClick(button, Qt::LeftButton);
                                                            }
                                                        }},
                                           NoteQuitCase{"ctrlQ",
                                                        [](QMessageBox &note) {
                                                            // The note must be the active window for Ctrl+Q to
                                                            // reach it. A failed ASSERT here returns only from
                                                            // this lambda, so the loop then runs until the
                                                            // calledOff timer.
                                                            note.activateWindow();
                                                            ASSERT_TRUE(QTest::qWaitForWindowActive(&note));
                                                            QTest::keyClick(&note, Qt::Key_Q,
                                                                            Qt::ControlModifier);
                                                        }}),
                         [](const auto &info) { return std::string(info.param.name); });
