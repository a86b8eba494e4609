/*
 * Checks that switching the appearance between light and dark restyles the main window in place.
 * The fixture seeds thirty notes at a fixed clock time so every window built in a test shows the
 * same content. One test enters the dashboard, notes and settings modes and, in both directions
 * between the appearances, expects restyle::restyledDifference to report zero. The other switches
 * the appearance on a live window and expects the same column and sidebar objects, typed search
 * text, selection, multi-selection and scroll position afterwards.
 */
#include "RestyleCheck.h"
#include "ViewsFixture.h"

#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/VellicotNotesColumn.h"
#include "views/main/VellicotSidebar.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

class RestyleInPlace : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // A fixed "now" keeps the relative dates in the notes identical between the windows being
        // compared.
        clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        for (int i = 0; i < 30; ++i) {
            // Thirty notes alternate between idea (even i) and task (odd i), enough rows for the
            // notes list to scroll.
            saveText(QStringLiteral("Note number %1 about the release, the budget and the customers.").arg(i),
                     i * 90, i % 2 ? NoteCategory::task : NoteCategory::idea);
        }
    }

    std::unique_ptr<MainWindowView> makeWindow()
    {
        auto view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->resize(1100, 720);
        return view;
    }
};

struct ModeCase
{
    const char *name;
    // Puts a freshly built window into the mode before it is compared; the dashboard needs no
    // step.
    std::function<void(MainWindowView &)> enter;
};

TEST_F(RestyleInPlace, EachModeLooksAsIfMadeInTheNewAppearance)
{
    const ModeCase modes[] = {
        {"dashboard", [](MainWindowView &) {}},
        {"notes",
         [this](MainWindowView &view) {
             view.state().selectCategory(std::nullopt);
             view.state().setSelectedNoteID(store().notes().at(1).id);
             view.notesColumn()->toggleSelection(store().notes().at(2).id);
         }},
        {"settings", [](MainWindowView &view) { view.state().setShowSettings(true); }},
    };
    for (const ModeCase &mode : modes) {
        // Each call builds a new window and enters the mode, so the checker gets windows built
        // from scratch.
        const auto make = [&]() -> std::unique_ptr<QWidget> {
            auto view = makeWindow();
            mode.enter(*view);
            return view;
        };
        const QString name = QStringLiteral("main-") + QLatin1String(mode.name);
        EXPECT_EQ(restyle::restyledDifference(name, u"light"_qs, u"dark"_qs, make), 0) << mode.name;
        EXPECT_EQ(restyle::restyledDifference(name, u"dark"_qs, u"light"_qs, make), 0) << mode.name;
    }
}

TEST_F(RestyleInPlace, TypedTextSelectionAndScrollPositionSurviveAChange)
{
    auto view = makeWindow();
    view->state().selectCategory(std::nullopt);
    view->show();
    // Every seeded note starts with "Note number", so this search keeps all thirty in the list.
    QTest::keyClicks(view->searchField(), QStringLiteral("Note"));
    VellicotNotesColumn *column = view->notesColumn();
    VellicotSidebar *sidebar = view->sidebar();
    ASSERT_TRUE(column);
    const QUuid picked = store().notes().at(3).id;
    view->state().setSelectedNoteID(picked);
    column->toggleSelection(store().notes().at(4).id);
    QScrollBar *scroll = column->listView()->verticalScrollBar();
    // Lets the layout run so the scroll bar has its real range before the maximum is checked.
    QApplication::processEvents();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();

    // Dark then light, so the window passes through both appearances and back.
    for (const char16_t *choice : {u"dark", u"light"}) {
        restyle::setAppearance(QString::fromUtf16(choice));
        QApplication::processEvents();
        // Pointer equality shows the column was restyled rather than replaced; a rebuilt one would
        // lose its scroll position and multi-selection.
        EXPECT_EQ(view->notesColumn(), column) << "the notes column was made again";
        EXPECT_EQ(view->sidebar(), sidebar) << "the sidebar was made again";
        EXPECT_EQ(view->searchField()->text(), QStringLiteral("Note"));
        EXPECT_EQ(view->state().selectedNoteID(), picked);
        EXPECT_EQ(column->multiSelectedIDs().size(), 1);
        EXPECT_EQ(scroll->value(), position);
    }
}

} // namespace
