#include "TestPrinters.h"
#include "ViewsFixture.h"

#include "services/capture/PermissionsManager.h"
#include "views/common/PaintedButton.h"
#include "views/common/ProblemStrip.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/VellicotNotesColumn.h"
#include "views/main/VellicotSidebar.h"
#include "views/settings/CustomCategoriesSection.h"
#include "views/settings/VellicotSettingsPanel.h"

#include <QAbstractScrollArea>
#include <QApplication>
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
