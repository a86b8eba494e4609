/*
 * Tests the main window's sidebar and dashboard against the app, profile, note store, clock and
 * permissions fakes that ViewsFixture provides. The sidebar tests cover category counts and row
 * selection, the model status, keyboard focus marks, Tab order through a scrolled list of rows,
 * the microphone banner and the shortcut footer, whose texts come from ShortcutText::displayText.
 * The dashboard tests cover the DashboardStats figures and duration texts, the page before the
 * first read of the notes, the layout of the recent rows and count labels, and the note card's
 * repaint timer and unsynced mark.
 */
#include "FocusMarkCheck.h"
#include "TestPrinters.h"
#include "ViewsFixture.h"

#include "services/capture/PermissionsManager.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "services/speech/Transcriber.h"
#include "views/common/ButtonFrame.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewFont.h"
#include "views/main/CategoryBadge.h"
#include "views/main/DashboardStats.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/MicPermissionBanner.h"
#include "views/main/NoteCardView.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/RecentCaptureRow.h"
#include "views/main/ShortcutFooter.h"
#include "views/main/ShortcutText.h"
#include "views/main/SidebarRow.h"
#include "views/main/VellicotSidebar.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

using namespace Qt::StringLiterals;
using testsupport::PrintTo;

class Sidebar : public ViewsFixture
{
};

// Five notes give All Notes a count of 5. Task counts 2 (a and b) because the task note in Errands
// counts under Errands instead. Idea counts 0 because the note with an unknown custom id leaves
// its idea category. Uncategorized has no row at all.
TEST_F(Sidebar, CountsFollowCategoryAndCustomCategory)
{
    const CustomCategory errands{QUuid::createUuid(), QStringLiteral("Errands"), QStringLiteral("cart"),
                                 QStringLiteral("aa3377")};
    profile->setCustomCategories({errands});
    saveText(QStringLiteral("a"), 1, NoteCategory::task);
    saveText(QStringLiteral("b"), 2, NoteCategory::task);
    saveText(QStringLiteral("c"), 3, NoteCategory::uncategorized);
    Note custom = note(QStringLiteral("d"), clock.now(), NoteCategory::task);
    custom.customCategoryId = errands.id;
    save(custom);
    Note orphan = note(QStringLiteral("e"), clock.now(), NoteCategory::idea);
    orphan.customCategoryId = QUuid::createUuid();
    save(orphan);

    MainWindowState state;
    VellicotSidebar sidebar(*app, state, *profile);
    sidebar.setNotes(store().notes());
    EXPECT_EQ(sidebar.rowFor(std::nullopt)->count(), 5);
    EXPECT_EQ(sidebar.rowFor(AnyCategory::system(NoteCategory::task))->count(), 2);
    EXPECT_EQ(sidebar.rowFor(AnyCategory::system(NoteCategory::idea))->count(), 0);
    EXPECT_EQ(sidebar.rowFor(AnyCategory::custom(errands))->count(), 1);
    EXPECT_FALSE(sidebar.rowFor(AnyCategory::system(NoteCategory::uncategorized)));

    // The dashboard row alone is highlighted in a new window; a click on a row selects it.
    EXPECT_TRUE(sidebar.dashboardRow()->isSelected());
    EXPECT_FALSE(sidebar.rowFor(std::nullopt)->isSelected());
    sidebar.rowFor(AnyCategory::custom(errands))->click();
    EXPECT_EQ(state.selectedAnyCategory(), AnyCategory::custom(errands));
    EXPECT_TRUE(sidebar.rowFor(AnyCategory::custom(errands))->isSelected());
    // The settings button's text changes to "Close Settings" while settings are open.
    sidebar.settingsButton()->click();
    EXPECT_EQ(sidebar.settingsButton()->text(), QStringLiteral("Close Settings"));
    EXPECT_TRUE(sidebar.rowFor(AnyCategory::custom(errands))->isSelected())
        << "settings keep the category row lit";

    // Deleting the custom category removes its row; nothing stays highlighted.
    profile->setCustomCategories({});
    // Once the category is gone from the profile, the sidebar drops its row, so rowFor returns
    // null.
    EXPECT_FALSE(sidebar.rowFor(AnyCategory::custom(errands)));
}

TEST_F(Sidebar, ModelStatusShowsOnlyWhileLoadingOrFailed)
{
    MainWindowState state;
    VellicotSidebar sidebar(*app, state, *profile);
    sidebar.show();
    EXPECT_FALSE(sidebar.modelStatus()->isVisible());
    // The fake engine's download error makes loading the model fail; until then the status stays
    // hidden.
    engine->downloadError = QStringLiteral("no network");
    auto loading = app->transcriber()->ensureModelLoaded(profile->transcriptionModel());
    // Starts the loading task without blocking the test; the empty continuation ignores its
    // result.
    QCoro::connect(std::move(loading), &sidebar, [] {});
    ASSERT_TRUE(
        waitUntil([&] { return app->transcriber()->status().is(Transcriber::Status::Kind::failed); }));
    EXPECT_TRUE(sidebar.modelStatus()->isVisible());
}

// Every painted control of the sidebar and the dashboard that Tab reaches marks the focus
// where the keyboard brought it, and nowhere else.
TEST_F(Sidebar, PaintedControlsMarkTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    // An undetermined microphone status keeps the banner shown, so it can be built and focused.
    permissions.micStatus = MicAuthorization::notDetermined;
    app->permissionsManager()->refresh();
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        // How a click should be sent when checking that a click leaves no focus mark.
        FocusByClick byClick;
    } rows[] = {
        {"sidebar row",
         [] { return new SidebarRow(QStringLiteral("tray"), QStringLiteral("All Notes"), true); },
         FocusByClick::click},
        {"open sidebar row",
         [] {
             auto *row = new SidebarRow(QStringLiteral("tray"), QStringLiteral("All Notes"), true);
             row->setSelected(true);
             return row;
         },
         FocusByClick::click},
        {"dashboard row",
         [] {
             auto *row = new ButtonFrame;
             (new QHBoxLayout(row))->addWidget(new QLabel(QStringLiteral("Ideas")));
             return row;
         },
         FocusByClick::click},
        {"recent capture",
         [] {
             return new RecentCaptureRow(AnyCategory::system(NoteCategory::idea), QStringLiteral("A thought"),
                                         QStringLiteral("1:05"), true);
         },
         FocusByClick::click},
        // A click asks for the microphone.
        {"microphone banner", [this] { return new MicPermissionBanner(*app->permissionsManager()); },
         FocusByClick::pressOnly},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        expectFocusMarkedOnlyFromTheKeyboard(row.make(), row.byClick);
    }
}

// In a window of the smallest size, with more custom categories than the sidebar shows at
// once, Tab and Shift+Tab go through the rows in their order, coming in from the control
// above the rows and from the one below them, and every row they reach shows whole.
TEST_F(Sidebar, TabGoesThroughTheRowsInOrderAndEachShowsWhole)
{
    // Ten custom categories plus the dashboard, All Notes and five system rows make seventeen
    // rows, more than a 760 by 640 window shows; an undetermined microphone status keeps the
    // banner above them.
    permissions.micStatus = MicAuthorization::notDetermined;
    app->permissionsManager()->refresh();
    QList<CustomCategory> custom;
    for (const QString &name : {u"Errands"_s, u"Reading list"_s, u"Garden"_s, u"Recipes"_s, u"Travel"_s,
                                u"Health"_s, u"Music"_s, u"Finance"_s, u"Work log"_s, u"Family"_s})
        custom.append({QUuid::createUuid(), name, u"cart"_s, u"aa3377"_s});
    profile->setCustomCategories(custom);
    MainWindowView window(*app, *profile, clock);
    window.resize(760, 640);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    VellicotSidebar &sidebar = *window.sidebar();
    auto *navigation = sidebar.findChild<QScrollArea *>(u"sidebarNavigation"_s);
    ASSERT_TRUE(navigation);
    QWidget *banner = sidebar.findChild<QWidget *>(u"micPermissionBanner"_s);
    ASSERT_TRUE(banner && banner->isVisible());

    QList<QWidget *> rows{sidebar.dashboardRow(), sidebar.rowFor(std::nullopt)};
    for (const NoteCategory category : {NoteCategory::idea, NoteCategory::task, NoteCategory::meeting,
                                        NoteCategory::journal, NoteCategory::reference})
        rows.append(sidebar.rowFor(AnyCategory::system(category)));
    for (const CustomCategory &category : custom)
        rows.append(sidebar.rowFor(AnyCategory::custom(category)));
    // The same rows in reverse, the order Shift+Tab must visit them.
    QList<QWidget *> upwards(rows.crbegin(), rows.crend());
    const auto wholeInView = [navigation](const QWidget *row) {
        const QRect shown(row->mapTo(navigation->viewport(), QPoint(0, 0)), row->size());
        return navigation->viewport()->rect().contains(shown);
    };
    // Guards the premise: if the last row already fits, nothing here would test scrolling.
    ASSERT_FALSE(wholeInView(rows.last())) << "the window shows every row: nothing to scroll";

    const struct
    {
        const char *name;
        QWidget *from;
        bool scrolledToTheEnd;
        Qt::Key key;
        // A reference to rows or upwards, which both outlive the walks.
        const QList<QWidget *> &order;
    } walks[] = {
        {"Tab from the banner, the rows scrolled to their end", banner, true, Qt::Key_Tab, rows},
        // The shortcuts card comes between the rows and the settings button.
        {"Shift+Tab from the shortcuts card, the rows scrolled to the top",
         sidebar.findChild<QWidget *>(u"shortcutCard"_s), false, Qt::Key_Backtab, upwards},
    };
    for (const auto &walk : walks) {
        SCOPED_TRACE(walk.name);
        QScrollBar *bar = navigation->verticalScrollBar();
        // Starting scrolled away from the first row reached, so each step must scroll the focused
        // row into view.
        bar->setValue(walk.scrolledToTheEnd ? bar->maximum() : bar->minimum());
        ASSERT_TRUE(walk.from);
        walk.from->setFocus(Qt::OtherFocusReason);
        for (QWidget *row : walk.order) {
            // The key goes to whatever holds the focus now, so each step continues from where the
            // last one landed.
            QTest::keyClick(QApplication::focusWidget(), walk.key);
            const QWidget *focused = QApplication::focusWidget();
            ASSERT_EQ(focused, row) << "the key went to "
                                    << (focused ? focused->objectName().toStdString() : "nothing")
                                    << " instead of " << row->objectName().toStdString();
            EXPECT_TRUE(wholeInView(row)) << row->objectName().toStdString() << " is out of view";
        }
    }
}

TEST_F(Sidebar, MicrophoneBannerFollowsThePermission)
{
    // With the status undetermined the banner invites a tap to ask for permission.
    permissions.micStatus = MicAuthorization::notDetermined;
    app->permissionsManager()->refresh();
    MicPermissionBanner banner(*app->permissionsManager());
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.hintText(), QStringLiteral("Tap to allow"));
    // The fake refuses the next request, which answers asynchronously, hence the wait for the new
    // hint.
    permissions.grantMicOnRequest = false;
    banner.click();
    // Refused, on a desktop without sound settings to open: the banner says what to check,
    // and a tap only looks again.
    const QString check =
        QStringLiteral("Check the sound settings; Vellicot looks again when you come back.");
    ASSERT_TRUE(waitUntil([&] { return banner.hintText() == check; }));
    banner.click();
    EXPECT_TRUE(permissions.openedPanes.isEmpty());
    // With sound settings known, the tap opens them.
    permissions.hasSettingsPages = true;
    EXPECT_EQ(banner.hintText(), QStringLiteral("Open Sound Settings \u2192"));
    banner.click();
    EXPECT_EQ(permissions.openedPanes, QList{PermissionsBackend::PrivacyPane::microphone});
    // Once authorized, a refresh hides the banner.
    permissions.micStatus = MicAuthorization::authorized;
    app->permissionsManager()->refresh();
    EXPECT_TRUE(banner.isHidden());
}

// In the sidebar the banner's title and hint wrap instead of being cut.
TEST_F(Sidebar, MicrophoneBannerWrapsItsTexts)
{
    // A denied microphone keeps the banner visible in the sidebar.
    permissions.micStatus = MicAuthorization::denied;
    app->permissionsManager()->refresh();
    MainWindowState state;
    VellicotSidebar sidebar(*app, state, *profile);
    sidebar.resize(VellicotSidebar::sidebarWidth, 640);
    sidebar.show();
    QApplication::processEvents();
    auto *banner = sidebar.findChild<MicPermissionBanner *>();
    ASSERT_TRUE(banner && banner->isVisible());
    // The height of one bold line and one medium line; the banner must exceed that plus 13 to show
    // that the texts wrapped.
    const int oneLineEach = QFontMetrics(ViewFont::font(11, ViewFont::Weight::bold)).height() +
        QFontMetrics(ViewFont::font(10, ViewFont::Weight::medium)).height();
    EXPECT_GT(banner->height(), oneLineEach + 12 + 1) << "the texts take more than a line each";
    // The banner's height equals its height-for-width, so the layout gives it the height its
    // wrapped text asks for.
    EXPECT_EQ(banner->height(), banner->heightForWidth(banner->width()));
    shot(sidebar, QStringLiteral("main-sidebar-mic-banner-light"));
}

struct KeyCase
{
    const char *name;
    std::optional<KeyBinding> binding;
    const char *text;
};

// Names a table row by its case name in test output.
void PrintTo(const KeyCase &row, std::ostream *out)
{
    *out << row.name;
}

class ShortcutTexts : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(ShortcutTexts, ModifiersInFixedOrderThenTheKeyName)
{
    EXPECT_EQ(ShortcutText::displayText(GetParam().binding), QString::fromUtf8(GetParam().text));
}

// Every modifier flag at once; the table expects the fixed order Ctrl, Alt, Shift, Super whatever
// order the flags are combined in.
constexpr quint32 all =
    KeyBinding::controlFlag | KeyBinding::altFlag | KeyBinding::shiftFlag | KeyBinding::superFlag;

// Per the table, code 40 shows as K, 36 as the return glyph and 111 as F12, while 43 and 105 have
// no name and show "?". A cleared binding shows "Not set".
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutTexts,
    ::testing::Values(KeyCase{"recordDefault", HotkeyManager::startRecordingDefault, "Alt+Shift+Space"},
                      KeyCase{"dictationDefault", HotkeyManager::quickDictationDefault, "Alt+Shift+D"},
                      KeyCase{"everyModifier", KeyBinding{40, all}, "Ctrl+Alt+Shift+Super+K"},
                      KeyCase{"shiftBeforeSuper",
                              KeyBinding{40, KeyBinding::superFlag | KeyBinding::shiftFlag}, "Shift+Super+K"},
                      KeyCase{"commaHasNoName", KeyBinding{43, KeyBinding::altFlag}, "Alt+?"},
                      KeyCase{"f13HasNoName", KeyBinding{105, KeyBinding::altFlag}, "Alt+?"},
                      KeyCase{"returnGlyph", KeyBinding{36, KeyBinding::controlFlag}, "Ctrl+\u21a9"},
                      KeyCase{"f12", KeyBinding{111, 0}, "F12"}, KeyCase{"cleared", std::nullopt, "Not set"}),
    [](const auto &info) { return std::string(info.param.name); });

// A shortcut changed elsewhere (the settings panel) shows in the footer at once.
TEST_F(Sidebar, FooterFollowsAShortcutChangedElsewhere)
{
    // The footer follows the global shortcuts directly: a new binding and a reset to the default
    // both show with no further call.
    ShortcutFooter footer(app->globalShortcuts());
    app->globalShortcuts()->setBinding(HotkeyManager::quickDictationName,
                                       KeyBinding{40, KeyBinding::controlFlag | KeyBinding::altFlag});
    EXPECT_EQ(footer.dictateText(), QStringLiteral("Ctrl+Alt+K"));
    app->globalShortcuts()->resetToDefault(HotkeyManager::quickDictationName);
    EXPECT_EQ(footer.dictateText(), QStringLiteral("Alt+Shift+D"));
}

TEST_F(Sidebar, FooterReadsTheStoredShortcutsWhenItsEditorCloses)
{
    ShortcutFooter footer(app->globalShortcuts());
    EXPECT_EQ(footer.recordText(), QStringLiteral("Alt+Shift+Space"));
    // While the editor is open the footer keeps the text it had; hiding the editor makes it read
    // the stored bindings again.
    footer.showEditor();
    app->globalShortcuts()->setBinding(HotkeyManager::startRecordingName,
                                       KeyBinding{40, KeyBinding::controlFlag | KeyBinding::altFlag});
    EXPECT_EQ(footer.recordText(), QStringLiteral("Alt+Shift+Space"));
    footer.editor()->hide();
    EXPECT_EQ(footer.recordText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(footer.dictateText(), QStringLiteral("Alt+Shift+D"));
}

class Dashboard : public ViewsFixture
{
};

TEST_F(Dashboard, StatisticsOfTheStoredNotes)
{
    // One text index is shared by every DashboardStats here, so figures appear only after
    // prepareNow has run on it.
    NoteTextIndex texts;
    {
        const QList<Note> none;
        // An empty list gives zero words, "0s", no top category and an empty breakdown.
        const DashboardStats empty(none, texts);
        EXPECT_EQ(empty.totalWordCount(), 0);
        EXPECT_EQ(empty.recordingTimeText(), QStringLiteral("0s"));
        EXPECT_FALSE(empty.topCategory());
        EXPECT_TRUE(empty.categoryCounts().isEmpty());
    }
    Note noisy = note(QStringLiteral("two words\nthird"), clock.now().addSecs(-300), NoteCategory::idea);
    // The total of 5 words is 3 from this note's raw text, whose clean text is a blank-audio
    // marker, plus 0 for the blank note and 1 each for "one" and "four".
    noisy.transcriptClean = QStringLiteral("[BLANK_AUDIO]");
    save(noisy);
    Note blank = note(QStringLiteral("   "), clock.now().addSecs(-200), NoteCategory::idea);
    save(blank);
    saveText(QStringLiteral("one"), 2, NoteCategory::task);
    Note custom = note(QStringLiteral("four"), clock.now(), NoteCategory::task);
    // This note still counts as a task in the breakdown despite its unknown custom category.
    custom.customCategoryId = QUuid::createUuid();
    save(custom);

    const QList<Note> notes = store().notes();
    DashboardStats stats(notes, texts);
    // The word count is empty, not zero, until the index has worked out the texts.
    EXPECT_FALSE(stats.totalWordCount()) << "no figure before the texts are worked out";
    texts.prepareNow(notes);
    EXPECT_EQ(stats.totalWordCount(), 5);
    // Four notes at 42 seconds each.
    EXPECT_EQ(stats.totalRecordedSeconds(), 4 * 42);
    // Two ideas and two tasks: a tie, so no top category; ideas first in the breakdown.
    EXPECT_FALSE(stats.topCategory());
    EXPECT_EQ(stats.categoryCounts(),
              (QList<DashboardStats::CategoryCount>{{NoteCategory::idea, 2}, {NoteCategory::task, 2}}));
    // A third task breaks the tie, so tasks become the top category and lead the breakdown.
    saveText(QStringLiteral("five"), 1, NoteCategory::task);
    const QList<Note> more = store().notes();
    DashboardStats after(more, texts);
    EXPECT_EQ(after.topCategory(), NoteCategory::task);
    EXPECT_EQ(after.categoryCounts().first(), (DashboardStats::CategoryCount{NoteCategory::task, 3}));
    // Five notes are stored, but the recent list holds three.
    EXPECT_EQ(after.recentNotes().size(), 3);
    EXPECT_EQ(after.recentNotes().first().transcriptRaw, QStringLiteral("four"));
}

// A category's count is shown whole, however many digits it has.
TEST_F(Dashboard, LargeCountsAreShownWhole)
{
    const Note idea = saveText(QStringLiteral("an idea"), 1, NoteCategory::idea);
    saveText(QStringLiteral("a task"), 2, NoteCategory::task);
    // 1499 copies plus the original make 1500 ideas, a four-digit count; the reload makes the
    // store read the copies.
    copyStoredNote(idea.id, 1499);
    runTask(store().reloadNotes());
    MainWindowView view(*app, *profile, clock);
    view.resize(760, 640);
    view.show();
    ASSERT_TRUE(view.dashboard());
    QApplication::processEvents();
    for (const char *name : {"categoryCount-idea", "categoryCount-task"}) {
        auto *count = view.dashboard()->findChild<KitLabel *>(QString::fromLatin1(name));
        ASSERT_TRUE(count) << name;
        // The label must be at least as wide as its text, so no digit is cut.
        EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text())) << name;
    }
    EXPECT_EQ(view.dashboard()->findChild<KitLabel *>(QStringLiteral("categoryCount-idea"))->text().size(),
              4);
}

struct LoadCase
{
    const char *name;
    int stored;
    const char *sentence;
};

class DashboardLoading : public ViewsFixture, public ::testing::WithParamInterface<LoadCase>
{
};

// Until the first read of the notes has ended the page shows no figures, neither zeros nor the
// invitation to a first capture; then it shows what was read.
TEST_P(DashboardLoading, ShowsNoFiguresUntilTheNotesAreRead)
{
    // Notes are written before the window exists; the store has not read them yet.
    writeNotes(GetParam().stored);
    // The window is built before its first read of the notes, which showing it starts.
    MainWindowView view(*app, *profile, clock);
    view.resize(1100, 720);
    ASSERT_FALSE(store().hasLoaded());
    const auto sentence = [&] {
        return view.dashboard()->findChild<QWidget *>(QStringLiteral("heroBanner"))->accessibleName();
    };
    const auto shown = [&](const QString &text) {
        const QList<KitLabel *> labels = view.dashboard()->findChildren<KitLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](const KitLabel *label) { return label->text() == text; });
    };
    EXPECT_EQ(sentence(), QString());
    // Each figure shows an ellipsis while the notes are unread.
    for (const char *figure : {"notes", "words", "time"})
        EXPECT_EQ(view.dashboard()
                      ->findChild<KitLabel *>(QStringLiteral("statValue-") + QLatin1String(figure))
                      ->text(),
                  QStringLiteral("\u2026"))
            << figure;
    EXPECT_FALSE(shown(QStringLiteral("No notes yet")));
    EXPECT_FALSE(shown(QStringLiteral("0s")));

    view.show();
    // Showing the window starts the read; the sentence and note count then follow what was stored.
    ASSERT_TRUE(waitUntil([&] { return store().hasLoaded(); }));
    EXPECT_EQ(sentence(), QString::fromLatin1(GetParam().sentence));
    EXPECT_EQ(view.dashboard()->findChild<KitLabel *>(QStringLiteral("statValue-notes"))->text(),
              QString::number(GetParam().stored));
}

// With no notes the banner invites a first capture; with three it counts them.
INSTANTIATE_TEST_SUITE_P(Table, DashboardLoading,
                         ::testing::Values(LoadCase{"empty", 0, "Start capturing your first thought"},
                                           LoadCase{"three", 3, "You've captured 3 thoughts with Vellicot"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The recent captures touch one another, each carrying the line over its bottom edge (the
// last none), and a badge sits one point below the text beside it.
TEST_F(Dashboard, RecentRowsCarryTheirDividers)
{
    // Four notes are saved but three recent rows are expected, which shows the list is capped.
    for (int i = 0; i < 4; ++i)
        saveText(QStringLiteral("capture %1").arg(i), i, NoteCategory::task);
    MainWindowView view(*app, *profile, clock);
    view.resize(1100, 720);
    view.show();
    ASSERT_TRUE(view.dashboard());
    QApplication::processEvents();
    // The dividers are painted by the rows themselves, not added as layout items.
    EXPECT_TRUE(view.dashboard()->findChildren<DividerLine *>().isEmpty()) << "no dividers as layout items";
    const QList<QWidget *> rows = view.dashboard()->findChildren<QWidget *>(QStringLiteral("recentRow"));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows.at(i)->geometry().bottom() + 1, rows.at(i + 1)->y()) << i;
    const QImage first = rows.first()->grab().toImage();
    const QImage last = rows.last()->grab().toImage();
    const QPoint bottomMiddle(first.width() / 2, first.height() - 1);
    // The first row carries a divider at its bottom edge and the last does not, so the pixels
    // there differ.
    EXPECT_NE(first.pixelColor(bottomMiddle), last.pixelColor(bottomMiddle));
    auto *badge = rows.first()->findChild<CategoryBadge *>();
    auto *text = rows.first()->findChild<KitLabel *>(QStringLiteral("recentText"));
    ASSERT_TRUE(badge && text);
    // The badge's top must sit one point below the text's top.
    EXPECT_EQ(badge->mapTo(rows.first(), QPoint()).y(), text->mapTo(rows.first(), QPoint()).y() + 1);
}

TEST(DashboardTexts, DurationsInTheirTwoForms)
{
    // Under a minute only seconds show; under an hour minutes and seconds; from an hour, hours and
    // minutes, so 3725 seconds (1h 2m 5s) drops its seconds.
    const std::pair<qint64, const char *> totals[] = {
        {59, "59s"}, {60, "1m 0s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {3725, "1h 2m"}};
    for (const auto &[seconds, text] : totals)
        EXPECT_EQ(DashboardStats::recordingTimeText(seconds), QString::fromLatin1(text)) << seconds;
    // The recent form never counts hours: 3725 seconds is 62 minutes and 5 seconds.
    const std::pair<qint64, const char *> recents[] = {
        {59, "59 sec"}, {60, "1 min, 0 sec"}, {3725, "62 min, 5 sec"}};
    for (const auto &[seconds, text] : recents)
        EXPECT_EQ(DashboardStats::recentDurationText(seconds), QString::fromLatin1(text)) << seconds;
}

// The card's relative date keeps counting: the card repaints on a timer of its own.
TEST_F(Dashboard, NoteCardRepaintsAsTimePasses)
{
    NoteCardView view(note(QStringLiteral("a thought"), clock.now()), *profile, clock);
    view.resize(300, view.sizeHint().height());
    view.show();
    QApplication::processEvents();
    auto *timer = view.findChild<QTimer *>();
    ASSERT_TRUE(timer) << "nothing repaints the card";
    EXPECT_TRUE(timer->isActive());
    // The timer must fire at least once a minute for a minute-granular relative date to stay
    // current.
    EXPECT_LE(timer->interval(), 60 * 1000);
    int paints = 0;
    // Counts paint events without consuming them, since the filter returns false.
    struct PaintCounter : QObject
    {
        int &count;
        explicit PaintCounter(int &c)
            : count(c)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    view.installEventFilter(&counter);
    // A minute passes, at test speed.
    clock.advance(60 * 1000);
    timer->setInterval(5);
    EXPECT_TRUE(waitUntil([&] { return paints > 0; }, 2000));
    EXPECT_EQ(view.relativeDateText(), QStringLiteral("1 minute ago"));
}

TEST_F(Dashboard, NoteCardMarksUnsyncedNotesUnlessLocalOnly)
{
    Note card = note(QStringLiteral("[silence]"), clock.now().addSecs(-7200), NoteCategory::meeting);
    // With no clean text and a meeting category, the card still shows its duration and date.
    card.transcriptClean = QString();
    card.durationSeconds = 125;
    NoteCardView view(card, *profile, clock);
    // The card shows the raw seconds, 125s, not a minutes form; 7200 seconds back reads "2 hours
    // ago".
    EXPECT_EQ(view.durationText(), QStringLiteral("125s"));
    EXPECT_EQ(view.relativeDateText(), QStringLiteral("2 hours ago"));
    // The unsynced mark follows the profile's local-only setting as it changes, with no new note
    // set.
    profile->setLocalOnly(false);
    EXPECT_TRUE(view.showsUnsynced());
    profile->setLocalOnly(true);
    EXPECT_FALSE(view.showsUnsynced());
    profile->setLocalOnly(false);
    // Giving the note a sync time and passing it to setNote clears the mark while local-only is
    // still off.
    card.syncedAt = clock.now();
    view.setNote(card);
    EXPECT_FALSE(view.showsUnsynced());
}

} // namespace
