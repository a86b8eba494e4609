/*
 * Exercises PasteAgent with a fake clipboard, frontmost application and keystroke sender. A paste
 * puts the text alone on the clipboard, activates the target and sends the paste shortcut after
 * the activation and keystroke delays. After the restore delay it puts every earlier clipboard
 * format back, unless the clipboard changed meanwhile, and the first argument of finished tells
 * whether that restore happened. The terminal check, the X11 helpers without a display and
 * SoundFeedbackPlayer's fallback from Grab to Tink are tested alongside.
 */
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeEventSounds.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeKeystrokeSender.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/X11KeyGrabber.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11KeystrokeSender.h"
#include "services/desktop/PasteAgent.h"
#include "services/desktop/SoundFeedbackPlayer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// ---- paste ---------------------------------------------------------------------------------

const RunningApplication editor{11, 100, QStringLiteral("org.gnome.TextEditor"),
                                QStringLiteral("Text Editor")};
const RunningApplication terminal{12, 101, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};

class PasteAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        agent.setDelays(delays);
        // The terminal starts in front, so a paste whose activation fails sends its keys into it.
        frontmost.frontmost = terminal;
        // Records when the shortcut went out on clock and what text the clipboard held at that
        // moment, so tests can check the paste was ready before the keys were sent.
        keys.onSend = [this](KeystrokeSender::PasteShortcut) {
            keystrokeAt = clock.elapsed();
            textAtKeystroke = clipboard.text().value_or(QString());
        };
    }

    // Spins the event loop until finished has fired count times, giving up and returning false
    // after six seconds.
    bool waitFinished(int count = 1)
    {
        return QTest::qWaitFor([&] { return finished.size() >= count; }, 6000);
    }

    // A tenth of the desktop's waits, in the same proportions.
    static constexpr PasteAgent::Delays delays{5ms, 20ms, 300ms};

    FakeClipboard clipboard;
    FakeFrontmostApplication frontmost;
    FakeKeystrokeSender keys;
    PasteAgent agent{clipboard, frontmost, keys};
    QSignalSpy finished{&agent, &PasteAgent::finished};
    QElapsedTimer clock;
    qint64 keystrokeAt = -1;
    QString textAtKeystroke;
};

TEST_F(PasteAgentTest, PastesIntoTheTargetThenRestoresEveryFormat)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard.data().setText(QStringLiteral("old text"));
    clipboard.data().setHtml(QStringLiteral("<b>old</b>"));
    clipboard.data().setData(QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG fake"));

    clock.start();
    agent.paste(QStringLiteral("dictated"), editor);
    EXPECT_EQ(clipboard.text(), QStringLiteral("dictated"));
    EXPECT_FALSE(clipboard.data().hasHtml()); // the paste carries the text alone
    ASSERT_TRUE(waitFinished());
    const qint64 restoredAt = clock.elapsed();

    EXPECT_EQ(frontmost.activated, QList<RunningApplication>{editor});
    EXPECT_EQ(keys.sent, QList<KeystrokeSender::PasteShortcut>{KeystrokeSender::PasteShortcut::ControlV});
    EXPECT_EQ(textAtKeystroke, QStringLiteral("dictated"));
    // Timers may fire up to 5 % early.
    const auto beforeKeystroke = (delays.activation + delays.keystroke) * 95 / 100;
    // Integer scaling truncates, so a 25 ms sum of activation and keystroke gives a 23 ms lower
    // bound.
    EXPECT_GE(keystrokeAt, beforeKeystroke.count());
    EXPECT_GE(restoredAt, (beforeKeystroke + delays.restore * 95 / 100).count());
    // True here because the earlier clipboard was put back; the tests below expect false wherever
    // nothing is restored.
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(clipboard.text(), QStringLiteral("old text"));
    EXPECT_EQ(clipboard.data().html(), QStringLiteral("<b>old</b>"));
    EXPECT_EQ(clipboard.data().data(QStringLiteral("image/png")), QByteArrayLiteral("\x89PNG fake"));
}

TEST_F(PasteAgentTest, TerminalInFrontGetsControlShiftV)
{
    frontmost.activationSucceeds = false; // the target is gone: the terminal stays in front
    agent.paste(QStringLiteral("ls"), editor);
    ASSERT_TRUE(waitFinished());
    // The shortcut follows the application actually in front when the keys go out, not the
    // requested target.
    EXPECT_EQ(keys.sent,
              QList<KeystrokeSender::PasteShortcut>{KeystrokeSender::PasteShortcut::ControlShiftV});
}

TEST_F(PasteAgentTest, EmptyClipboardKeepsThePastedText)
{
    // With no target nothing is activated, yet the keystroke is still sent. An empty clipboard
    // leaves nothing to restore, so finished reports false and the dictated text remains.
    agent.paste(QStringLiteral("dictated"), std::nullopt);
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(frontmost.activated.isEmpty());
    EXPECT_EQ(keys.sent.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(clipboard.text(), QStringLiteral("dictated"));
}

TEST_F(PasteAgentTest, SomethingCopiedMeanwhileIsKept)
{
    clipboard.setText(QStringLiteral("old text"));
    // Replaces the fixture's hook so that a copy made at keystroke time must win over the restore.
    keys.onSend = [this](KeystrokeSender::PasteShortcut) {
        clipboard.setText(QStringLiteral("copied later"));
    };
    agent.paste(QStringLiteral("dictated"), editor);
    ASSERT_TRUE(waitFinished());
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied later"));
}

TEST_F(PasteAgentTest, WithoutSyntheticKeysTheTextStaysForAManualPaste)
{
    // With synthetic keys unavailable no restore happens, which leaves the text on the clipboard
    // for a paste by hand.
    keys.available = false;
    clipboard.setText(QStringLiteral("old text"));
    agent.paste(QStringLiteral("dictated"), editor);
    ASSERT_TRUE(waitFinished());
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(clipboard.text(), QStringLiteral("dictated"));
}

TEST_F(PasteAgentTest, TwoQuickPastesLeaveTheUsersClipboard)
{
    clipboard.setText(QStringLiteral("user's"));
    agent.paste(QStringLiteral("first"), editor);
    // Waiting for the first keystroke makes the second paste begin while the first restore is
    // still pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.sent.size() == 1; }));
    agent.paste(QStringLiteral("second"), editor);
    ASSERT_TRUE(waitFinished(2));
    // The first restore finds "second" and leaves it; the second one remembered "first".
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[1][0].toBool());
    EXPECT_EQ(clipboard.text(), QStringLiteral("first"));
}

TEST(PasteAgent, TerminalEmulatorsByApplicationId)
{
    // Matching is by exact application id and is case-sensitive: Konsole with a capital fails, and
    // an empty id is not a terminal.
    for (const char *id : {"org.gnome.Terminal", "konsole", "kitty", "com.apple.Terminal", "xfce4-terminal"})
        EXPECT_TRUE(PasteAgent::isTerminalEmulator(QString::fromLatin1(id))) << id;
    for (const char *id : {"code", "firefox", "", "Konsole", "org.gnome.TextEditor"})
        EXPECT_FALSE(PasteAgent::isTerminalEmulator(QString::fromLatin1(id))) << id;
}

TEST(PasteAgent, WithoutADisplayNothingIsSentAndTheTextStays)
{
    // Both X11 helpers get a null display, so nothing can be activated or sent; the paste still
    // finishes and leaves the dictated text on the clipboard.
    X11FrontmostApplication frontmost(nullptr);
    X11KeystrokeSender keys(nullptr);
    FakeClipboard clipboard;
    clipboard.setText(QStringLiteral("old"));
    PasteAgent agent(clipboard, frontmost, keys);
    QSignalSpy finished(&agent, &PasteAgent::finished);
    agent.paste(QStringLiteral("dictated"), RunningApplication{5, 0, QStringLiteral("code"), {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(clipboard.text(), QStringLiteral("dictated"));
    EXPECT_EQ(frontmost.frontmostApplication(), std::nullopt);
}

TEST(KeyboardWithoutADisplay, GrabsAreUnsupportedAndTheMonitorInactive)
{
    X11KeyGrabber grabber(nullptr);
    // Without a connection the grab reports Unsupported rather than Taken, and ungrabbing a
    // binding that was never grabbed must simply return.
    EXPECT_EQ(grabber.grab(KeyBinding{49, 0xa0000}), KeyGrabber::GrabResult::Unsupported);
    grabber.ungrab(KeyBinding{49, 0xa0000});
    // A display name that cannot be opened leaves the monitor inactive.
    X11KeyMonitor monitor(QByteArrayLiteral(":no-such-display"));
    EXPECT_FALSE(monitor.isActive());
}

// ---- sounds --------------------------------------------------------------------------------

TEST(SoundFeedbackPlayer, GrabElseTink)
{
    FakeEventSounds sounds;
    SoundFeedbackPlayer player(sounds);
    // Grab is tried first, and Tink is played only when Grab is missing.
    player.play();
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("Grab")});

    sounds.played.clear();
    sounds.missing << QStringLiteral("Grab");
    player.play();
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("Tink")});

    sounds.missing << QStringLiteral("Tink"); // nothing more to try, and no failure
    sounds.attempted.clear();
    player.play();
    // With both sounds missing, each is attempted once in that order and play returns without
    // failing.
    EXPECT_EQ(sounds.attempted, (QStringList{QStringLiteral("Grab"), QStringLiteral("Tink")}));
}

} // namespace
