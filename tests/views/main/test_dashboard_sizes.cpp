#include "TestPrinters.h"
#include "ViewsFixture.h"

#include "views/common/KitLabel.h"
#include "views/common/WholeTextWidth.h"
#include "views/main/CategoryBadge.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowView.h"

#include <QAbstractScrollArea>
#include <QSignalSpy>

namespace {

using testsupport::PrintTo;

struct DashboardCase
{
    const char *name;
    QSize size;
    const char *appearance;
};

// The dashboard of a large library, inside the main window at the minimum size and above, in
// each appearance: every figure, duration and category name it shows is whole, and every
// recent capture shows its text.
class DashboardSizes : public ViewsFixture, public ::testing::WithParamInterface<DashboardCase>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam().appearance));
        clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        const CustomCategory followUps{QUuid::createUuid(), QStringLiteral("Customer follow-ups"),
                                       QStringLiteral("person.2.fill"), QStringLiteral("aa3377")};
        profile->setCustomCategories({followUps});

        // 17,039 short uncategorized notes of 3 s and nine words each...
        Note errand = note(QStringLiteral("Pick up the parcel at the post office before six."),
                           clock.now().addDays(-30), NoteCategory::uncategorized);
        errand.durationSeconds = 3;
        save(errand);
        copyStoredNote(errand.id, 17038);
        // ...and three newer ones, each recorded for a while.
        Note renewal = note(QStringLiteral("Call the customers whose contracts end in April and ask what "
                                           "they need from the next release before the renewal."),
                            clock.now().addSecs(-7200), NoteCategory::task);
        renewal.customCategoryId = followUps.id;
        renewal.durationSeconds = 3725;
        save(renewal);
        Note paper = note(QStringLiteral("The paper on sparse attention explains why the long inputs "
                                         "stay cheap; read section four again."),
                          clock.now().addSecs(-3600), NoteCategory::reference);
        paper.durationSeconds = 140;
        save(paper);
        Note walk = note(QStringLiteral("Thoughts from the long walk: the onboarding asks too much too "
                                        "early, and the first capture should feel like magic."),
                         clock.now().addSecs(-60), NoteCategory::uncategorized);
        walk.durationSeconds = 4000;
        save(walk);

        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->resize(GetParam().size);
        QSignalSpy reloaded(&store(), &NoteStore::notesChanged);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return !reloaded.isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] {
            auto *words = view->dashboard()->findChild<KitLabel *>(QStringLiteral("statValue-words"));
            return words && words->text() != QStringLiteral("\u2026");
        }));
        waitUntil([] { return false; }, 200);
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    // The widget's rectangle in the part of the page that shows.
    QRect inViewport(const QWidget *widget) const
    {
        const QWidget *viewport = view->dashboard()->viewport();
        return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    }

    // The figures, durations and category names the dashboard shows (in `found`) and those
    // of them that are cut: narrower than their text, hidden or outside the page's view. A
    // text's width is its exact advance: a rounded one can be a fraction short of a cut text.
    QStringList cutFigures(QStringList &found) const
    {
        DashboardView *dashboard = view->dashboard();
        const int viewportWidth = dashboard->viewport()->width();
        const QStringList whole = {
            QStringLiteral("statValue-notes"), QStringLiteral("statValue-words"),
            QStringLiteral("statValue-time"),  QStringLiteral("topCategoryName"),
            QStringLiteral("categoryName"),    QStringLiteral("categoryCount"),
            QStringLiteral("recentDuration"),
        };
        QStringList cut;
        for (const KitLabel *label : dashboard->findChildren<KitLabel *>()) {
            const QString kind = label->objectName().section(QLatin1Char('-'), 0, 0);
            if (!whole.contains(label->objectName()) && !whole.contains(kind))
                continue;
            found.append(label->objectName());
            const int needed = wholeTextWidth(label->font(), label->text());
            const QRect shown = inViewport(label);
            if (!label->isVisible() || needed > label->contentsRect().width() || shown.left() < 0 ||
                shown.right() >= viewportWidth)
                cut.append(QStringLiteral("%1 \"%2\" needs %3, has %4 at x %5..%6 of %7")
                               .arg(label->objectName(), label->text())
                               .arg(needed)
                               .arg(label->contentsRect().width())
                               .arg(shown.left())
                               .arg(shown.right())
                               .arg(viewportWidth));
        }
        return cut;
    }

    std::unique_ptr<MainWindowView> view;
};

TEST_P(DashboardSizes, FiguresDurationsAndNamesAreWhole)
{
    DashboardView *dashboard = view->dashboard();
    ASSERT_TRUE(dashboard);
    shot(*view, QStringLiteral("dashboard-%1").arg(QString::fromLatin1(GetParam().name)));
    // The whole page, also what lies below the fold in the smaller windows.
    shot(*dashboard->widget(), QStringLiteral("dashboard-%1-page").arg(QString::fromLatin1(GetParam().name)));
    const int viewportWidth = dashboard->viewport()->width();
    QStringList found;
    QStringList cut = cutFigures(found);
    for (const QString &name : {QStringLiteral("statValue-notes"), QStringLiteral("statValue-words"),
                                QStringLiteral("statValue-time"), QStringLiteral("topCategoryName")})
        EXPECT_TRUE(found.contains(name)) << name.toStdString();
    EXPECT_EQ(found.filter(QStringLiteral("categoryName-")).size(), 3);
    EXPECT_EQ(found.count(QStringLiteral("recentDuration")), 3);
    EXPECT_EQ(dashboard->findChild<KitLabel *>(QStringLiteral("statValue-notes"))->text(),
              QStringLiteral("17042"));
    EXPECT_EQ(dashboard->findChild<KitLabel *>(QStringLiteral("topCategoryName"))->text(),
              QStringLiteral("Uncategorized"));

    const QList<QWidget *> rows = dashboard->findChildren<QWidget *>(QStringLiteral("recentRow"));
    ASSERT_EQ(rows.size(), 3);
    for (const QWidget *row : rows) {
        const auto *badge = row->findChild<CategoryBadge *>();
        ASSERT_TRUE(badge);
        const QRect badgeShown = inViewport(badge);
        if (badge->width() < CategoryBadge::sizeFor(badge->category()).width() || badgeShown.left() < 0 ||
            badgeShown.right() >= viewportWidth)
            cut.append(QStringLiteral("badge \"%1\" %2 wide at x %3")
                           .arg(badge->category().displayName())
                           .arg(badge->width())
                           .arg(badgeShown.left()));
        // A note's text may end in an ellipsis, but it shows: a line of at least ten characters.
        const auto *text = row->findChild<KitLabel *>(QStringLiteral("recentText"));
        ASSERT_TRUE(text);
        const QRect textShown = inViewport(text);
        if (!text->isVisible() || text->width() < 10 * text->fontMetrics().averageCharWidth() ||
            text->height() < text->fontMetrics().height() || textShown.right() >= viewportWidth)
            cut.append(QStringLiteral("text \"%1\" %2x%3 at x %4")
                           .arg(text->text().left(20))
                           .arg(text->width())
                           .arg(text->height())
                           .arg(textShown.left()));
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DashboardSizes,
                         ::testing::Values(DashboardCase{"760x640-light", {760, 640}, "light"},
                                           DashboardCase{"760x640-dark", {760, 640}, "dark"},
                                           DashboardCase{"1100x720-light", {1100, 720}, "light"},
                                           DashboardCase{"1100x720-dark", {1100, 720}, "dark"},
                                           DashboardCase{"1400x900-light", {1400, 900}, "light"},
                                           DashboardCase{"1400x900-dark", {1400, 900}, "dark"}),
                         testsupport::RowTestName());

// Between the sizes above, the figures and the top category's name shrink to fit narrower
// cards: at every width of the window, from its minimum to the widest above, each shrinks
// far enough to be shown whole.
class DashboardWidths : public DashboardSizes
{
protected:
    static constexpr int widestWindow = 1400;
};

TEST_P(DashboardWidths, FiguresStayWholeAtEveryWindowWidth)
{
    QStringList cut;
    for (int width = GetParam().size.width(); width <= widestWindow; ++width) {
        view->resize(width, GetParam().size.height());
        QCoreApplication::processEvents();
        QStringList found;
        for (const QString &fault : cutFigures(found))
            cut.append(QStringLiteral("at %1 px: %2").arg(width).arg(fault));
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Widths, DashboardWidths,
                         ::testing::Values(DashboardCase{"from760-light", {760, 640}, "light"}),
                         testsupport::RowTestName());

} // namespace
