#include "FocusMarkCheck.h"
#include "TestPrinters.h"
#include "ViewsFixture.h"

#include "services/capture/PermissionsManager.h"
#include "views/common/PaintedButton.h"
#include "views/common/ProblemStrip.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/ShortcutFooter.h"
#include "views/main/VellicotNotesColumn.h"
#include "views/main/VellicotSidebar.h"
#include "views/settings/CustomCategoriesSection.h"
#include "views/settings/VellicotSettingsPanel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

struct WindowCase
{
    const char *name;
    QSize size;
    const char *appearance;
    // The settings file could not be read at the start: the window says so across its top.
    bool settingsTrouble = false;
};

using testsupport::PrintTo;

// Where a widget lies outside the part of its parent that shows, or is squeezed below the
// smallest size its content needs; empty when the whole tree fits.
QStringList misfits(const QWidget &root)
{
    QStringList found;
    const auto name = [](const QWidget *widget) {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    };
    const std::function<void(const QWidget &)> visit = [&](const QWidget &parent) {
        // The content of a scroll area may be taller than its viewport: that is what scrolls;
        // it is wider only where the area scrolls sideways.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent.parentWidget());
        const bool scrolledContent = area && area->viewport() == &parent;
        for (const QObject *object : parent.children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (!child || !child->isVisible() || child->isWindow())
                continue;
            if (scrolledContent && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                child->x() + child->width() > parent.width())
                found.append(name(child) +
                             QStringLiteral(" %1 wide in a viewport %2 wide")
                                 .arg(child->x() + child->width())
                                 .arg(parent.width()));
            if (!scrolledContent && !parent.rect().contains(child->geometry()))
                found.append(name(child) +
                             QStringLiteral(" at %1,%2 %3x%4 outside %5 %6x%7")
                                 .arg(child->x())
                                 .arg(child->y())
                                 .arg(child->width())
                                 .arg(child->height())
                                 .arg(name(&parent))
                                 .arg(parent.width())
                                 .arg(parent.height()));
            const int needed = child->minimumWidth() > 0 ? child->minimumWidth()
                : child->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
                ? 0
                : child->minimumSizeHint().width();
            if (child->width() < needed)
                found.append(name(child) +
                             QStringLiteral(" squeezed to %1 of %2").arg(child->width()).arg(needed));
            visit(*child);
        }
    };
    visit(root);
    return found;
}

// The whole window, with the real detail pane and settings panel, at the minimum size and
// above, in each appearance: every view fits inside the window and inside its parent.
class MainWindowSizes : public ViewsFixture, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().settingsTrouble) {
            // A link to a file with a typo: the longest text the strip may have to say.
            const QString kept = dir.filePath(QStringLiteral("dotfiles/Vellicot.json"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
            QFile typo(kept);
            ASSERT_TRUE(typo.open(QIODevice::WriteOnly));
            typo.write(R"({"onboardingComplete": {"bool": true},})");
            typo.close();
            ASSERT_TRUE(QFile::link(kept, dir.filePath(QStringLiteral("settings.json"))));
        }
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam().appearance));
        clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        profile->setCustomCategories({
            {QUuid::createUuid(), QStringLiteral("Errands"), QStringLiteral("cart"),
             QStringLiteral("aa3377")},
            {QUuid::createUuid(), QStringLiteral("Reading list"), QStringLiteral("book.closed.fill"),
             QStringLiteral("3377aa")},
            {QUuid::createUuid(), QStringLiteral("Garden"), QStringLiteral("leaf.fill"),
             QStringLiteral("33aa77")},
        });
        for (int i = 0; i < 12; ++i) {
            Note n = note(QStringLiteral("We should review the design for the release and then update the "
                                         "customers about the timeline, number %1.")
                              .arg(i),
                          clock.now().addSecs(-3600 * i), i % 2 ? NoteCategory::task : NoteCategory::meeting);
            n.title = QStringLiteral("Release planning with a rather long title %1").arg(i);
            n.durationSeconds = 4000 + i;
            save(n);
        }
        permissions.micStatus = MicAuthorization::denied;
        app->permissionsManager()->refresh();
        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->setDetailPaneFactory(detailPaneFactory(*app));
        view->setSettingsPanelFactory([this](QWidget *parent, std::function<void()>) {
            return new VellicotSettingsPanel(*app, parent);
        });
        view->resize(GetParam().size);
        view->show();
        settle();
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    static void settle()
    {
        waitUntil([] { return false; }, 300);
    }

    void check(const char *mode, std::initializer_list<const QWidget *> ownViews,
               std::initializer_list<const QWidget *> placedViews)
    {
        shot(*view,
             QStringLiteral("main-window-%1-%2")
                 .arg(QString::fromLatin1(mode), QString::fromLatin1(GetParam().name)));
        EXPECT_EQ(view->size(), GetParam().size);
        ProblemStrip *strip = view->settingsTroubleStrip();
        EXPECT_EQ(strip->text(), GetParam().settingsTrouble ? settings->trouble() : QString());
        EXPECT_GE(strip->height(), strip->heightForWidth(strip->width())) << "the text is cut";
        // The window's own strips and the views of this folder fit all the way down; the
        // detail pane and the settings panel fit as a whole into the window.
        QStringList found;
        for (const QWidget *own : ownViews) {
            if (!own)
                continue;
            if (!view->rect().contains(QRect(own->mapTo(view.get(), QPoint(0, 0)), own->size())))
                found.append(QStringLiteral("%1 outside the window").arg(own->objectName()));
            if (own->width() < own->minimumWidth())
                found.append(QStringLiteral("%1 squeezed to %2 of %3")
                                 .arg(own->objectName())
                                 .arg(own->width())
                                 .arg(own->minimumWidth()));
            found += misfits(*own);
        }
        for (const QWidget *placed : placedViews) {
            ASSERT_TRUE(placed);
            const QRect inWindow(placed->mapTo(view.get(), QPoint(0, 0)), placed->size());
            if (!view->rect().contains(inWindow) || placed->width() <= 0)
                found.append(QStringLiteral("%1 placed at %2,%3 %4x%5")
                                 .arg(QString::fromLatin1(placed->metaObject()->className()))
                                 .arg(inWindow.x())
                                 .arg(inWindow.y())
                                 .arg(inWindow.width())
                                 .arg(inWindow.height()));
        }
        EXPECT_TRUE(found.isEmpty()) << mode << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<MainWindowView> view;
};

TEST_P(MainWindowSizes, EveryViewFits)
{
    ASSERT_TRUE(view->dashboard());
    check("dashboard", {view->sidebar(), view->dashboard(), view->settingsTroubleStrip()}, {});

    view->state().selectCategory(std::nullopt);
    view->state().setSelectedNoteID(store().notes().at(1).id);
    ASSERT_TRUE(view->notesColumn());
    for (int i = 0; i < 3; ++i)
        view->notesColumn()->toggleSelection(store().notes().at(i).id);
    settle();
    check("notes", {view->sidebar(), view->notesColumn()}, {view->detailPane()});

    view->state().setShowSettings(true);
    settle();
    check("settings", {view->sidebar()}, {view->settingsPanel()});
}

// Tab and Shift+Tab all the way round the window, on the dashboard and with the settings open,
// also once a custom category has been added there and once one has been deleted: each control
// they reach in a scrolling part shows whole and comes after the one before in the order the
// part shows them (before it for Shift+Tab), and they never stop on a scrolling part itself,
// which has no look to show the focus with.
TEST_P(MainWindowSizes, TabShowsEachControlItReachesWhole)
{
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // A control by its class and its name, or the text it shows or is read by.
    const auto name = [](const QWidget *widget) {
        QString label = widget->objectName();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && label.isEmpty())
            label = button->text().isEmpty() ? button->accessibleName() : button->text();
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), label);
    };
    const auto misplaced = [&](const QWidget *focused) -> QString {
        if (qobject_cast<const QScrollArea *>(focused))
            return name(focused) + QStringLiteral(" itself");
        for (const QWidget *parent = focused->parentWidget(); parent; parent = parent->parentWidget()) {
            const auto *area = qobject_cast<const QScrollArea *>(parent);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(focused))
                continue;
            const QRect shown(focused->mapTo(area->viewport(), QPoint(0, 0)), focused->size());
            if (!area->viewport()->rect().contains(shown))
                return name(focused) +
                    QStringLiteral(" out of view %1,%2 %3x%4 in %5x%6")
                        .arg(shown.x())
                        .arg(shown.y())
                        .arg(shown.width())
                        .arg(shown.height())
                        .arg(area->viewport()->width())
                        .arg(area->viewport()->height());
        }
        return {};
    };
    // Where Tab went back up a scrolling part, or Shift+Tab down it: of two controls one after
    // the other, the second shows below the first or to its right.
    const auto outOfOrder = [&](const QWidget *previous, const QWidget *focused, bool forwards) -> QString {
        // The innermost scrolling part that holds both.
        const QWidget *content = nullptr;
        for (const QWidget *parent = focused->parentWidget(); parent && !content;
             parent = parent->parentWidget()) {
            const auto *area = qobject_cast<const QScrollArea *>(parent);
            if (area && area->widget() && area->widget()->isAncestorOf(previous))
                content = area->widget();
        }
        if (!content)
            return {};
        const auto place = [content](const QWidget *control) {
            return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
        };
        const QRect first = place(forwards ? previous : focused);
        const QRect second = place(forwards ? focused : previous);
        const bool below = second.top() > first.bottom();
        const bool right =
            second.top() <= first.bottom() && second.bottom() >= first.top() && second.left() > first.right();
        if (below || right)
            return {};
        return name(focused) +
            QStringLiteral(" at %1,%2 after ").arg(place(focused).x()).arg(place(focused).y()) +
            name(previous) + QStringLiteral(" at %1,%2").arg(place(previous).x()).arg(place(previous).y());
    };
    const auto categories = [this] {
        return static_cast<VellicotSettingsPanel *>(view->settingsPanel())->customCategoriesSection();
    };
    const struct
    {
        const char *name;
        std::function<void()> open;
    } modes[] = {
        {"dashboard", [this] { view->state().openDashboard(); }},
        {"settings", [this] { view->state().setShowSettings(true); }},
        {"settings, a category added",
         [&] {
             categories()->addCategoryButton()->click();
             categories()->nameField()->setText(QStringLiteral("Travel"));
             categories()->addButton()->click();
         }},
        {"settings, a category deleted",
         [&] { categories()->deleteButton(profile->customCategories().at(1).id)->click(); }},
    };
    for (const auto &mode : modes) {
        mode.open();
        settle();
        QWidget *start = view->sidebar()->settingsButton();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(std::string(mode.name) + (key == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
            start->setFocus(Qt::OtherFocusReason);
            QStringList found;
            bool round = false;
            for (int presses = 0; presses < 300 && !round; ++presses) {
                QWidget *previous = QApplication::focusWidget();
                QTest::keyClick(previous, key);
                const QWidget *focused = QApplication::focusWidget();
                ASSERT_TRUE(focused);
                round = focused == start;
                if (const QString problem = misplaced(focused); !problem.isEmpty())
                    found.append(problem);
                if (const QString problem = outOfOrder(previous, focused, key == Qt::Key_Tab);
                    !problem.isEmpty())
                    found.append(problem);
            }
            EXPECT_TRUE(round) << "the keys never came back to the settings button";
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A control as a test names it: the text or help text of a button, else its object name.
QString controlName(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (!button->text().isEmpty())
            return button->text();
        if (!button->toolTip().isEmpty())
            return button->toolTip();
    }
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Where a control the keyboard reached does not show whole: out of the window, or out of the
// view of a scrolling part that holds it; empty when it shows whole.
QString notWhollyShown(const QWidget *window, const QWidget *control)
{
    if (!control->isVisible())
        return controlName(control) + QStringLiteral(" hidden");
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    if (!window->rect().contains(inWindow))
        return controlName(control) +
            QStringLiteral(" at %1,%2 %3x%4 out of the window")
                .arg(inWindow.x())
                .arg(inWindow.y())
                .arg(inWindow.width())
                .arg(inWindow.height());
    for (const QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent);
        if (area && area->viewport()->isAncestorOf(control) &&
            !area->viewport()->rect().contains(
                QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size())))
            return controlName(control) + QStringLiteral(" out of view");
    }
    return {};
}

// With a note open, Tab goes round the whole window in the order it shows: the search first,
// then the sidebar, the notes column and its list, then the detail pane's category and its
// Copy, Edit and More (or every action where the header has room for them); Shift+Tab goes
// the other way round. Each control it reaches shows whole; Space on Edit opens the edit.
TEST_P(MainWindowSizes, TabReachesEveryControlOfTheNotesInTheOrderTheyShow)
{
    view->state().selectCategory(std::nullopt);
    view->state().setSelectedNoteID(store().notes().at(3).id);
    settle();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto *pane = qobject_cast<VellicotDetailPane *>(view->detailPane());
    ASSERT_TRUE(pane);
    QLineEdit *search = view->searchField();
    const QWidget *list = view->notesColumn()->findChild<QWidget *>(QStringLiteral("notesList"));
    ASSERT_TRUE(list);

    QStringList problems;
    const auto goRound = [&](Qt::Key key) {
        QList<QWidget *> reached;
        search->setFocus(Qt::OtherFocusReason);
        for (int presses = 0; presses < 300; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused == search)
                break;
            reached.append(focused);
            if (const QString problem = notWhollyShown(view.get(), focused); !problem.isEmpty())
                problems.append(problem);
            // Pictures of the keyboard's mark on the list and on the header's Edit.
            if (key == Qt::Key_Tab && (focused == list || controlName(focused) == u"Edit"))
                shot(
                    *view,
                    QStringLiteral("tab-%1-%2")
                        .arg(focused == list ? u"notesList" : u"edit", QString::fromLatin1(GetParam().name)));
        }
        return reached;
    };
    const QList<QWidget *> forwards = goRound(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), search) << "Tab never came back to the search";
    QList<QWidget *> backwards = goRound(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), search) << "Shift+Tab never came back to the search";
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, forwards) << "Shift+Tab goes the same way back";

    QStringList order;
    for (const QWidget *control : forwards)
        order.append(controlName(control));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    const bool wide = pane->actionBar()->showsWideRow();
    const QStringList actions = wide
        ? QStringList{QStringLiteral("Copy"),   QStringLiteral("Copy bundle"), QStringLiteral("Share"),
                      QStringLiteral("Export"), QStringLiteral("Style"),       QStringLiteral("Edit")}
        : QStringList{QStringLiteral("Copy"), QStringLiteral("Edit"), QStringLiteral("More")};
    // Where the header has no room for the category menu, the More menu holds the categories.
    const QWidget *shortcuts = view->sidebar()->findChild<QWidget *>(QStringLiteral("shortcutCard"));
    QList<const QWidget *> shownOrder{shortcuts, view->sidebar()->settingsButton(), list};
    if (pane->categoryChip()->isVisible())
        shownOrder.append(pane->categoryChip());
    qsizetype previous = -1;
    for (const QWidget *expected : shownOrder) {
        const qsizetype at = forwards.indexOf(expected);
        ASSERT_GE(at, 0) << controlName(expected).toStdString() << " never reached in "
                         << order.join(QStringLiteral(", ")).toStdString();
        EXPECT_GT(at, previous) << order.join(QStringLiteral(", ")).toStdString();
        previous = at;
    }
    const QStringList header = order.mid(previous + 1, actions.size());
    EXPECT_EQ(header, actions) << order.join(QStringLiteral(", ")).toStdString();
    // Below the header, the note's texts and rows from the top down.
    const QWidget *content = pane->transcriptCard()->parentWidget();
    int top = -1;
    for (const QWidget *control : forwards) {
        if (!content->isAncestorOf(control))
            continue;
        const int at = control->mapTo(content, QPoint(0, 0)).y();
        EXPECT_GE(at, top) << controlName(control).toStdString() << " comes before what shows above it in "
                           << order.join(QStringLiteral(", ")).toStdString();
        top = at;
    }

    // Space on Edit, reached by Tab, opens the edit.
    const qsizetype edit = previous + 1 + actions.indexOf(QStringLiteral("Edit"));
    search->setFocus(Qt::OtherFocusReason);
    for (qsizetype presses = 0; presses <= edit; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), forwards.value(edit));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return pane->isEditing(); })) << "Space on Edit did nothing";
}

// The notes list (on the open note's row) and the shortcuts card mark the keyboard's place
// only where Tab brought it there, as the window's buttons do; Space on the card opens its
// shortcut editor, as a click does.
TEST_P(MainWindowSizes, TheListAndTheShortcutsMarkTheKeyboardOnlyFromTheKeyboard)
{
    view->state().selectCategory(std::nullopt);
    view->state().setSelectedNoteID(store().notes().at(3).id);
    settle();
    const struct
    {
        const char *name;
        QWidget *control;
        FocusByClick byClick;
    } rows[] = {
        {"notes list", view->notesColumn()->findChild<QWidget *>(QStringLiteral("notesList")),
         FocusByClick::click},
        // A click opens the editor, which takes the focus.
        {"shortcuts card", view->sidebar()->findChild<QWidget *>(QStringLiteral("shortcutCard")),
         FocusByClick::pressOnly},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.control);
        QWidget *before = row.control->previousInFocusChain();
        while (before != row.control && !(before->isVisible() && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        ASSERT_NE(before, row.control);
        expectFocusMarkedOnlyFromTheKeyboard(*before, *row.control, row.byClick);
    }
    ShortcutFooter *footer = view->sidebar()->shortcutFooter();
    QWidget *card = footer->findChild<QWidget *>(QStringLiteral("shortcutCard"));
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return footer->editor() && footer->editor()->isVisible(); }))
        << "Space on the shortcuts did nothing";
}

// The Find key puts the cursor in the search from wherever the keyboard is in the window, the
// text already there chosen, so what is typed next is searched for.
TEST_P(MainWindowSizes, FindGoesToTheSearchFromAnywhere)
{
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto notes = [this] {
        view->state().selectCategory(std::nullopt);
        view->state().setSelectedNoteID(store().notes().at(3).id);
        settle();
        return qobject_cast<VellicotDetailPane *>(view->detailPane());
    };
    const struct
    {
        const char *name;
        std::function<QWidget *()> start;
    } starts[] = {
        {"the notes list",
         [&]() -> QWidget * {
             notes();
             return view->notesColumn()->findChild<QWidget *>(QStringLiteral("notesList"));
         }},
        {"the note's actions",
         [&]() -> QWidget * {
             for (QAbstractButton *action : notes()->actionBar()->findChildren<QAbstractButton *>()) {
                 if (action->isVisible())
                     return action;
             }
             return nullptr;
         }},
        {"the editor",
         [&]() -> QWidget * {
             VellicotDetailPane *pane = notes();
             pane->beginEditing();
             return pane->editForm()->editor();
         }},
        {"the dashboard",
         [&]() -> QWidget * {
             view->state().openDashboard();
             settle();
             return view->sidebar()->settingsButton();
         }},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        QWidget *from = start.start();
        ASSERT_TRUE(from);
        from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return from->hasFocus(); }));
        // An earlier search that leaves every note listed.
        view->searchField()->setText(QStringLiteral("the release"));
        ASSERT_TRUE(from->hasFocus());
        QTest::keySequence(from, QKeySequence::Find);
        EXPECT_TRUE(view->searchField()->hasFocus());
        if (from == view->sidebar()->settingsButton())
            shot(*view, QStringLiteral("find-%1").arg(QString::fromLatin1(GetParam().name)));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Release"));
        EXPECT_EQ(view->state().searchText(), QStringLiteral("Release"));
        view->searchField()->clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MainWindowSizes,
    ::testing::Values(
        WindowCase{"760x640-light", {760, 640}, "light"}, WindowCase{"760x640-dark", {760, 640}, "dark"},
        WindowCase{"760x640-light-settingsTrouble", {760, 640}, "light", true},
        WindowCase{"760x640-dark-settingsTrouble", {760, 640}, "dark", true},
        WindowCase{"860x700-light", {860, 700}, "light"}, WindowCase{"860x700-dark", {860, 700}, "dark"},
        WindowCase{"1400x900-light", {1400, 900}, "light"}, WindowCase{"1400x900-dark", {1400, 900}, "dark"}),
    testsupport::RowTestName());

} // namespace
