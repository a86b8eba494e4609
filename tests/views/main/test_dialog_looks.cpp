/*
 * Opens each dialog and message box of the application in the light and the dark appearance and
 * checks that its palette and the prevailing lightness of its picture match that appearance. It
 * also checks that the combine sheet's Create button looks visibly different once Tab gives it the
 * focus. Each public opener of DialogLooks builds the widgets it needs through own, which keeps
 * them alive until TearDown. The rows table pairs a name with an opener, and the test sets the
 * appearance before calling that opener through its member pointer.
 */
#include "ImageLightness.h"
#include "ViewsFixture.h"

#include "app/AppWindow.h"
#include "recorder/RecorderAnimation.h"
#include "services/capture/PermissionsManager.h"
#include "views/detail/media/ScreenshotPreviewView.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/VellicotNotesColumn.h"
#include "views/onboarding/OnboardingLinkButton.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/AppPickerSheet.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

// Runs the event loop three times, so that events posted while earlier ones are handled get
// handled as well.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Each dialog and message box the application opens, in each appearance. They are windows of
// their own, which inherit nothing from the window they open from.
class DialogLooks : public ViewsFixture,
                    public ::testing::WithParamInterface<std::tuple<struct DialogRow, const char *>>
{
public:
    // Each opens its dialog the way the application does and returns it, shown.
    QWidget *closeNoteWithoutATray()
    {
        settings->setValue(AppWindow::onboardingCompleteKey, true);
        auto &window = own<AppWindow>(
            *settings, [](QWidget *parent) { return new QWidget(parent); },
            [](QWidget *parent) { return new QWidget(parent); });
        // With the tray reported unavailable, closing the window leaves the background note as the
        // window to check.
        window.setTrayAvailability([] { return false; });
        window.show();
        window.close();
        return window.backgroundNote();
    }

    QWidget *deleteAlert()
    {
        VellicotNotesColumn &column = columnWithTwoTicked();
        column.confirmDeleteSelection();
        return column.deleteAlert();
    }

    QWidget *combineSheet()
    {
        VellicotNotesColumn &column = columnWithTwoTicked();
        column.beginCombine();
        return column.combineSheet();
    }

    // After a try the store refused, saying why in as many lines as it takes.
    QWidget *refusedCombineSheet()
    {
        VellicotNotesColumn &column = columnWithTwoTicked();
        // The trigger aborts every insert into note with a long message, so the combine fails and
        // the sheet has to show that message over several lines.
        openDatabaseFile().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'The disk is full: the "
            "notes database \"/home/someone/.local/share/Vellicot/vellicot.sqlite\" could not be written (No "
            "space left on device).'); END;");
        column.beginCombine();
        // Waits for the combine to finish, so the sheet returned already shows the refusal.
        runTask(column.combineSelectedNotes());
        return column.combineSheet();
    }

    QWidget *microphoneSkipConfirmation()
    {
        permissions.micStatus = MicAuthorization::denied;
        // The fake's status is only seen once the manager refreshes, so both steps must come
        // before the onboarding view is built.
        app->permissionsManager()->refresh();
        // Keeps the current flag for TearDown to restore, then makes recorder animations instant
        // so the step change ends within settle.
        m_animationsWereInstant = recorderanimation::instant();
        recorderanimation::setInstant(true);
        auto &view = own<OnboardingView>(*app);
        view.resize(1100, 720);
        view.show();
        view.goToStep(1);
        settle();
        const auto links = view.currentPage()->findChildren<OnboardingLinkButton *>();
        // Without a link the opener returns null, and the test's ASSERT_TRUE(dialog) fails instead
        // of dereferencing it.
        if (links.isEmpty())
            return nullptr;
        links.first()->click();
        settle();
        return view.micSkipConfirmation();
    }

    QWidget *screenshotPreview()
    {
        auto &preview = own<ScreenshotPreviewView>(ScreenshotDesktop{&clipboard, nullptr});
        NoteScreenshot missing;
        missing.id = QUuid::createUuid();
        // A file in the test folder that is never written.
        missing.imageURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png")));
        missing.timestamp = 12;
        preview.showScreenshot(missing, std::nullopt, std::nullopt);
        preview.show();
        return &preview;
    }

    QWidget *appPicker()
    {
        auto &picker = own<AppPickerSheet>(QStringList(), QStringList{dir.filePath(QStringLiteral("apps"))});
        picker.show();
        return &picker;
    }

protected:
    void TearDown() override
    {
        // Destroys the widgets first, because they hold references into the app that the base
        // TearDown resets.
        m_owners.clear();
        recorderanimation::setInstant(m_animationsWereInstant);
        ViewsFixture::TearDown();
    }

private:
    // Builds a widget from the forwarded arguments and keeps its unique_ptr in m_owners. The
    // returned reference stays valid until TearDown clears the vector, because moving the pointer
    // does not move the widget.
    template<typename Widget, typename... Arguments>
    Widget &own(Arguments &&...arguments)
    {
        auto widget = std::make_unique<Widget>(std::forward<Arguments>(arguments)...);
        Widget &result = *widget;
        m_owners.push_back(std::move(widget));
        return result;
    }

    // The main window on all notes, with two notes ticked.
    VellicotNotesColumn &columnWithTwoTicked()
    {
        // The two notes are one and two minutes older than the fake clock's time.
        const QDateTime now = clock.now();
        const Note first =
            save(note(QStringLiteral("Call the dentist about the appointment."), now.addSecs(-60)));
        const Note second = save(note(QStringLiteral("Buy milk, bread and coffee."), now.addSecs(-120)));
        auto &window = own<MainWindowView>(*app, *profile, clock);
        // No category selects all notes, so both saved notes are listed and can be ticked.
        window.state().selectCategory(std::nullopt);
        window.resize(1100, 720);
        window.show();
        settle();
        VellicotNotesColumn &column = *window.notesColumn();
        column.toggleSelection(first.id);
        column.toggleSelection(second.id);
        return column;
    }

    std::vector<std::unique_ptr<QWidget>> m_owners;
    // Starts as the current value, so TearDown restores the right flag even when
    // microphoneSkipConfirmation never changed it.
    bool m_animationsWereInstant = recorderanimation::instant();
};

// Named in DialogLooks' base class before this definition, so that the member pointers below can
// refer to DialogLooks.
struct DialogRow
{
    const char *name;
    QWidget *(DialogLooks::*open)();
};

// Lets googletest print a row by its name instead of its bytes.
void PrintTo(const DialogRow &row, std::ostream *out)
{
    *out << row.name;
}

const DialogRow rows[] = {
    {"closeNoteWithoutATray", &DialogLooks::closeNoteWithoutATray},
    {"deleteAlert", &DialogLooks::deleteAlert},
    {"combineSheet", &DialogLooks::combineSheet},
    {"refusedCombineSheet", &DialogLooks::refusedCombineSheet},
    {"microphoneSkipConfirmation", &DialogLooks::microphoneSkipConfirmation},
    {"screenshotPreview", &DialogLooks::screenshotPreview},
    {"appPicker", &DialogLooks::appPicker},
};

// In the dark appearance every dialog is dark, in the light one light: its palette and most of
// what it shows. Pictures go to build/shots.
TEST_P(DialogLooks, FollowTheAppearance)
{
    const auto &[row, look] = GetParam();
    const bool dark = QLatin1String(look) == u"dark";
    setAppearance(QString::fromLatin1(look));
    // Calls the opener through its member pointer on this fixture.
    QWidget *dialog = (this->*row.open)();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isVisible(); }));
    settle();
    // QColor lightness runs from 0 to 255, so a value below 128 counts as dark.
    EXPECT_EQ(dialog->palette().color(QPalette::Window).lightness() < 128, dark);
    EXPECT_EQ(dialog->palette().color(QPalette::WindowText).lightness() < 128, !dark);
    const QImage picture = dialog->grab().toImage();
    shot(*dialog,
         QStringLiteral("dialog-%1-%2").arg(QString::fromLatin1(row.name), QString::fromLatin1(look)));
    const int lightness = mostlyLightness(picture);
    // A negative result is stopped here before it could pass as dark.
    ASSERT_GE(lightness, 0);
    EXPECT_EQ(lightness < 128, dark) << "lightness " << lightness;
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLooks,
                         ::testing::Combine(::testing::ValuesIn(rows), ::testing::Values("light", "dark")),
                         [](const auto &info) {
                             // Test names join the row and the look, such as "deleteAlert_dark".
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

} // namespace

namespace {

class CombineSheetFocus : public ViewsFixture, public ::testing::WithParamInterface<const char *>
{
};

// The pixels where two pictures of one size differ so much that an eye sees it.
int clearlyDifferentPixels(const QImage &a, const QImage &b)
{
    // The threshold applies to the sum of the absolute channel differences. For example,
    // (255,128,0) against (200,100,0) gives 55+28+0 = 83, which is at least 80, so that pixel
    // counts. The loops run over a's size, so b must be at least as large.
    constexpr int seen = 80;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor one = a.pixelColor(x, y);
            const QColor other = b.pixelColor(x, y);
            if (std::abs(one.red() - other.red()) + std::abs(one.green() - other.green()) +
                    std::abs(one.blue() - other.blue()) >=
                seen)
                ++count;
        }
    }
    return count;
}

// "Create Combined Note", reached by Tab, shows that it has the keyboard, although its fill is
// the orange of the usual mark. Pictures of the sheet go to build/shots.
TEST_P(CombineSheetFocus, CreateReachedByTabIsMarked)
{
    const QString look = QString::fromLatin1(GetParam());
    setAppearance(look);
    const QDateTime now = clock.now();
    CombineNotesConfirmationSheet sheet({note(QStringLiteral("Call the dentist."), now.addSecs(-120)),
                                         note(QStringLiteral("Buy milk."), now.addSecs(-60))},
                                        QString());
    sheet.show();
    // The sheet must be the active window before key clicks can move the focus.
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto *cancel = sheet.findChild<QWidget *>(QStringLiteral("combineCancelButton"));
    auto *create = sheet.findChild<QWidget *>(QStringLiteral("combineConfirmButton"));
    ASSERT_TRUE(cancel && create);
    // Focus starts on Cancel, so the first picture shows Create without the mark, and Tab then
    // moves the focus onto it.
    cancel->setFocus(Qt::OtherFocusReason);
    settle();
    const QImage unmarked = create->grab().toImage();
    QTest::keyClick(cancel, Qt::Key_Tab);
    ASSERT_TRUE(create->hasFocus());
    settle();
    const QImage marked = create->grab().toImage();
    shot(sheet, QStringLiteral("dialog-combineSheet-createFocused-%1").arg(look));
    // At least 60 pixels must clearly change between the two pictures of the same button.
    EXPECT_GE(clearlyDifferentPixels(unmarked, marked), 60) << "no mark to be seen";
}

// Test names are the look itself, "light" or "dark".
INSTANTIATE_TEST_SUITE_P(Looks, CombineSheetFocus, ::testing::Values("light", "dark"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
