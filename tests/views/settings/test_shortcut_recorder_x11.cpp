/*
 * Drives the shortcut recorder against a real X display. Each test builds an X11 key grabber on
 * the fixture's connection, a GlobalShortcuts registry over it backed by a throwaway settings
 * file, and a recorder for the recording shortcut in a shown, active window. Key presses go
 * through xdotool, so they travel the same event stream the grabber watches, and checks wait for
 * signals instead of sleeping. Clicking the recorder starts recording and suspends the shortcuts.
 * A finished recording, a refused one given up with Escape, and a recorder deleted mid-recording
 * must each leave the shortcuts resumed and grabbed.
 */
#include "DesktopFixture.h"
#include "TestDesktop.h"

#include "model/Settings.h"
#include "platform/x11/X11KeyGrabber.h"
#include "services/desktop/GlobalShortcuts.h"
#include "views/settings/ShortcutRecorder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using testdesktop::waitFor;
using testdesktop::xdotool;

namespace {

const QString recordName = QStringLiteral("startRecording");
const QString quickName = QStringLiteral("quickDictation");
// The first test expects recordDefault to read as Alt+Shift+Space, and activationsOf relies on
// shift+alt+d firing quickName, so these values and those key names must change together.
const KeyBinding recordDefault{49, KeyBinding::shiftFlag | KeyBinding::altFlag};
const KeyBinding quickDefault{2, KeyBinding::shiftFlag | KeyBinding::altFlag};
// The binding the first test records by pressing ctrl+alt+k, then compares with the registry and
// the stored settings.
const KeyBinding ctrlAltK{40, KeyBinding::controlFlag | KeyBinding::altFlag};

// The recorder in a real window on the test display, rebinding shortcuts grabbed on its root.
class ShortcutRecorderOnX11 : public DesktopFixture
{
protected:
    // Order matters here. The grabber needs the fixture's connection, GlobalShortcuts needs the
    // grabber and settings, and both shortcuts must be registered before the recorder is made for
    // recordName. The Active check stops the test before any UI is built if the record shortcut
    // did not end up grabbed.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        grabber = std::make_unique<X11KeyGrabber>(connection);
        shortcuts = std::make_unique<GlobalShortcuts>(*grabber, settings);
        shortcuts->registerShortcut(recordName, recordDefault);
        shortcuts->registerShortcut(quickName, quickDefault);
        ASSERT_EQ(shortcuts->status(recordName), GlobalShortcuts::Status::Active);

        // The layout and the recorder are both parented to window, so window owns them and the
        // tests keep only a raw recorder pointer.
        auto *layout = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(*shortcuts, recordName, &window);
        layout->addWidget(recorder);
        window.show();
        window.activateWindow();
        // Fails the setup instead of letting clicks and key presses go to a window that never
        // became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Presses a combination and waits until the shortcuts have seen it: the marker press of
    // the quick-dictation shortcut comes after it in the same event stream.
    QStringList activationsOf(const QString &keys)
    {
        // The spy exists before any press so no activation is missed. For example, after rebinding
        // to ctrl+alt+k the spy sees startRecording then quickDictation, and the trailing
        // quickDictation from the marker is dropped, returning {startRecording}.
        QSignalSpy spy(shortcuts.get(), &GlobalShortcuts::activated);
        EXPECT_TRUE(xdotool({QStringLiteral("key"), keys}));
        EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+d")}));
        EXPECT_TRUE(waitFor([&] { return spy.count() > 0 && spy.last().at(0).toString() == quickName; }));
        QStringList names;
        for (const QList<QVariant> &call : spy)
            names << call.at(0).toString();
        // Guards removeLast when nothing at all was recorded.
        if (!names.isEmpty())
            names.removeLast();
        return names;
    }

    // dir is declared before settings because settings is initialised from a path inside it, and
    // members initialise in declaration order.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<X11KeyGrabber> grabber;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    // Declared after shortcuts, so the window and the recorder it owns are destroyed first, while
    // the shortcuts the recorder refers to still exist.
    QWidget window;
    ShortcutRecorder *recorder = nullptr;
};

// Recording a new combination must end recording, resume the shortcuts, store the binding in both
// the registry and settings, and move the grab. Afterwards ctrl+alt+k fires the shortcut and the
// old combination fires nothing.
TEST_F(ShortcutRecorderOnX11, NewCombinationIsGrabbedAndTheOldOneReleased)
{
    EXPECT_EQ(recorder->displayText(), QStringLiteral("Alt+Shift+Space"));
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_TRUE(shortcuts->isSuspended());

    QSignalSpy changed(recorder, &ShortcutRecorder::bindingChanged);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(shortcuts->isSuspended());
    EXPECT_EQ(shortcuts->binding(recordName), ctrlAltK);
    EXPECT_EQ(shortcuts->status(recordName), GlobalShortcuts::Status::Active);
    EXPECT_EQ(settings.value(recordName).toString(), ctrlAltK.toStoredString());
    EXPECT_EQ(recorder->displayText(), QStringLiteral("Ctrl+Alt+K"));

    EXPECT_EQ(activationsOf(QStringLiteral("ctrl+alt+k")), QStringList{recordName});
    EXPECT_EQ(activationsOf(QStringLiteral("shift+alt+space")), QStringList{});
}

// A combination already bound to quickName is refused without ending recording or changing the
// binding.
TEST_F(ShortcutRecorderOnX11, CombinationOfTheOtherShortcutIsRefused)
{
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    QSignalSpy refused(recorder, &ShortcutRecorder::refused);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(shortcuts->binding(recordName), recordDefault);

    // Escape gives up: both shortcuts are grabbed again as they were.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return !recorder->isRecording(); }));
    // Settings never gained the key, since no binding was ever accepted.
    EXPECT_FALSE(settings.contains(recordName));
    EXPECT_EQ(activationsOf(QStringLiteral("shift+alt+space")), QStringList{recordName});
}

// While recording, grabbed keys go to the recorder instead of activating any shortcut.
TEST_F(ShortcutRecorderOnX11, ShortcutsDoNotFireWhileListening)
{
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    QSignalSpy refused(recorder, &ShortcutRecorder::refused);
    // A bare letter is no shortcut: it is refused and reaches no other window.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("q")}));
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    EXPECT_TRUE(activated.isEmpty());
    delete recorder; // closing the panel mid-recording brings the shortcuts back
    // Cleared so nothing later touches the deleted widget.
    recorder = nullptr;
    EXPECT_FALSE(shortcuts->isSuspended());
    EXPECT_EQ(shortcuts->status(recordName), GlobalShortcuts::Status::Active);
}

} // namespace
