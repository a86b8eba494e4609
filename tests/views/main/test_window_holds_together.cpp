#include "MenuItems.h"
#include "TestPrinters.h"
#include "ViewsFixture.h"
#include "WholeTexts.h"

#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeFileManager.h"
#include "views/common/OverflowRow.h"
#include "views/common/PaintedButton.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/media/ScreenshotThumbnailView.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteRowDelegate.h"
#include "views/main/NotesListView.h"
#include "views/main/VellicotNotesColumn.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using testsupport::PrintTo;

struct HoldCase
{
    const char *name;
    QSize size;
    const char *appearance;
};

const QString longTitle = u"Quarterly planning with the design team about the onboarding emails"_s;
const QString longCategory = u"Customer follow-ups and renewals"_s;

// What the overflow menu calls each toolbar item it offers.
const std::pair<const char *, const char *> toolbarItemNames[] = {
    {"undo", "Undo"},
    {"redo", "Redo"},
    {"bold", "Bold"},
    {"italic", "Italic"},
    {"heading", "Heading"},
    {"bullets", "Bullet list"},
    {"numbers", "Numbered list"},
    {"addScreenshot", "Add Screenshot"},
};

// A text may be shortened where its widget's tooltip holds it whole, a sidebar row's name too;
// a preview of a note's text is shortened as it stands, and the notes list gives its tooltips
// by row (checked below).
bool shortenedWithTip(const QWidget &widget)
{
    const QString held = heldText(widget);
    return (!held.isEmpty() && widget.toolTip() == held) || widget.objectName() == u"recordingPreview"_s ||
        widget.objectName() == u"recentText"_s ||
        (widget.parentWidget() && widget.parentWidget()->inherits("NotesListView"));
}

// Where the visible children of `parent` lie over each other or outside it.
QStringList overlaps(const QWidget &parent)
{
    QStringList found;
    QList<const QWidget *> shown;
    for (const QWidget *child : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(&parent))
            shown.append(child);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *child = shown[i];
        if (!parent.rect().contains(child->geometry()))
            found.append(u"%1 outside its row"_s.arg(child->objectName()));
        const int wanted = qMax(child->sizeHint().width(), child->minimumWidth());
        if (child->width() < wanted)
            found.append(
                u"%1 squeezed to %2 of %3"_s.arg(child->objectName()).arg(child->width()).arg(wanted));
        for (qsizetype j = 0; j < i; ++j) {
            if (child->geometry().intersects(shown[j]->geometry()))
                found.append(u"%1 over %2"_s.arg(child->objectName(), shown[j]->objectName()));
        }
    }
    return found;
}

// The window at the sizes a user meets it at, from its minimum to the size it opens at, in
// each look, over a note with a long title, a long custom category, audio and three
// screenshots: the edit form and the reading view hold together, nothing overlaps and no text
// is cut but for those that end in an ellipsis with the whole in their tooltip.
class WindowHoldsTogether : public ViewsFixture, public ::testing::WithParamInterface<HoldCase>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam().appearance));
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(18, 20)));
        const CustomCategory followUps{QUuid::createUuid(), longCategory, u"person.2.fill"_s, u"aa3377"_s};
        profile->setCustomCategories({followUps});
        const QString audio = touchFile(u"note.caf"_s);
        players.addFile(audio, 95);

        Note strip = note(u"First the pricing page, then the onboarding emails, then the export."_s,
                          clock.now().addSecs(-3600), NoteCategory::meeting);
        strip.title = longTitle;
        strip.customCategoryId = followUps.id;
        strip.durationSeconds = 95;
        strip.audioURL = QUrl::fromLocalFile(audio);
        for (const auto &[seconds, colour] : {std::pair{4, 0x4f6fb5}, {12, 0x2f7f74}, {60, 0xe15f32}})
            strip.screenshots.append(screenshot(strip.id, seconds, colour));
        stripNote = save(strip);

        Note single =
            note(u"One picture of the pricing page."_s, clock.now().addSecs(-7200), NoteCategory::idea);
        single.title = u"Pricing"_s;
        single.audioURL = QUrl::fromLocalFile(audio);
        single.screenshots.append(screenshot(single.id, 3, 0x4f6fb5));
        singleNote = save(single);

        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->setDetailPaneFactory(
            detailPaneFactory(*app, makeNoteMediaSlots(&players, {&clipboard, &files})));
        view->resize(GetParam().size);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return view->dashboard() != nullptr; }));
        view->state().selectCategory(std::nullopt);
        open(stripNote);
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    NoteScreenshot screenshot(const QUuid &noteId, double seconds, QRgb colour)
    {
        QImage image(QSize(320, 200), QImage::Format_RGB32);
        image.fill(QColor(colour));
        const QString path =
            dir.filePath(u"shot-%1-%2.png"_s.arg(noteId.toString(QUuid::Id128)).arg(seconds));
        image.save(path, "PNG");
        return {QUuid::createUuid(), noteId, QUrl::fromLocalFile(path), seconds};
    }

    void open(const Note &shown)
    {
        view->state().setSelectedNoteID(shown.id);
        ASSERT_TRUE(waitForRest());
    }

    VellicotDetailPane *pane() const { return qobject_cast<VellicotDetailPane *>(view->detailPane()); }

    QString shotName(const char *state) const
    {
        return u"holds-together-%1-%2"_s.arg(QString::fromLatin1(state),
                                             QString::fromLatin1(GetParam().name));
    }

    // The nested layouts have followed the window (passes of the event loop in a row moved,
    // showed or hid no widget) and each thumbnail asked for has come.
    [[nodiscard]] bool waitForRest()
    {
        QList<std::pair<QRect, bool>> last;
        int quiet = 0;
        return waitUntil([&] {
            QList<std::pair<QRect, bool>> now;
            bool thumbnailsIn = true;
            for (const QWidget *widget : view->findChildren<QWidget *>()) {
                now.append({widget->geometry(), widget->isVisibleTo(view.get())});
                if (const auto *tile = qobject_cast<const ScreenshotThumbnailView *>(widget);
                    tile && tile->thumbnailRequested() && !tile->hasThumbnail())
                    thumbnailsIn = false;
            }
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            return quiet >= 3 && thumbnailsIn;
        });
    }

    // A field's text scrolls inside it; the header's chip, where it has room for its symbol
    // alone, draws no name and holds it in its tooltip.
    QString textFaultsReport() const
    {
        const CategoryChip *chip = pane()->editCategoryChip();
        QStringList lines;
        for (const TextFault &fault : textFaults(*view, shortenedWithTip)) {
            if (fault.widget.startsWith(u"QLineEdit"_s) ||
                (fault.widget.startsWith(u"CategoryChip \"editChip\""_s) &&
                 fault.why.startsWith(u"drew nothing"_s) && chip->toolTip() == fault.text))
                continue;
            lines.append(u"%1 \"%2\": %3"_s.arg(fault.widget, fault.text, fault.why));
        }
        return lines.join(u'\n');
    }

    FakeAudioPlayerFactory players;
    FakeFileManager files;
    std::unique_ptr<MainWindowView> view;
    Note stripNote;
    Note singleNote;
};

// The edit form's toolbar keeps the items that fit, whole and apart, and its "»" menu offers
// each item it leaves out, which acts as the item does; the word count shows whole or not at
// all; "Editing note" and the category chip end in an ellipsis with the whole in the tooltip.
TEST_P(WindowHoldsTogether, TheEditFormKeepsWhatFitsAndOffersTheRest)
{
    pane()->beginEditing();
    ASSERT_TRUE(waitForRest());
    shot(*view, shotName("edit"));
    EditForm *form = pane()->editForm();
    ASSERT_TRUE(form);
    OverflowRow *row = form->toolbar();

    const QStringList misplaced = overlaps(*row);

    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join(u'\n').toStdString();
    const QString faults = textFaultsReport();
    EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();

    QStringList expected;
    std::vector<std::pair<const QAbstractButton *, std::unique_ptr<QSignalSpy>>> clicks;
    for (const QWidget *item : row->leftOutItems()) {
        for (const auto &[name, text] : toolbarItemNames) {
            if (item->objectName() == QString::fromLatin1(name))
                expected.append(QString::fromLatin1(text));
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(item);
            button && item->objectName() != u"addScreenshot"_s)
            clicks.emplace_back(button, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }
    const QWidget *more = row->overflowButton();
    EXPECT_EQ(more->isVisibleTo(view.get()), !expected.isEmpty());
    if (GetParam().size.width() == MainWindowView::minimumWidth) {
        EXPECT_FALSE(expected.isEmpty()) << "the narrowest form leaves nothing out";
    }

    QMenu menu;
    row->fillOverflowMenu(menu);
    QStringList offered = menuItems(menu);
    offered.removeAll(u"-"_s);
    EXPECT_EQ(offered, expected);
    for (QAction *action : menu.actions()) {
        if (!action->menu())
            action->trigger();
    }
    for (const auto &[button, spy] : clicks)
        EXPECT_EQ(spy->count(), 1) << button->objectName().toStdString() << " not clicked from the menu";
    if (auto *choices = menu.findChild<QMenu *>(u"screenshotChoices"_s)) {
        EXPECT_EQ(menuItems(*choices), (QStringList{u"Screen"_s, u"Window"_s, u"Region"_s}));
        QSignalSpy asked(form, &EditForm::screenshotRequested);
        choices->actions().constLast()->trigger();
        ASSERT_EQ(asked.count(), 1);
        EXPECT_EQ(asked.at(0).at(0).value<ScreenshotMode>(), ScreenshotMode::region);
    }

    // The header's chip shows at least the start of the name, and the name whole where it is cut.
    CategoryChip *chip = pane()->editCategoryChip();
    EXPECT_GE(chip->width(), chip->minimumSizeHint().width());
    EXPECT_TRUE(chip->parentWidget()->rect().contains(chip->geometry()));
    if (chip->width() < chip->sizeHint().width()) {
        EXPECT_EQ(chip->toolTip(), longCategory);
    }

    // A title longer than its field opens at its first word, as the reading view shows it.
    auto *titleField = form->findChild<QLineEdit *>();
    ASSERT_TRUE(titleField);
    EXPECT_EQ(titleField->text(), longTitle);
    EXPECT_EQ(titleField->cursorPosition(), 0) << "the title field opens scrolled to the title's end";
}

// The reading view: a single screenshot's tile lies inside its card, a strip of more tiles than
// it shows has a scroll bar to say so, a title cut short holds the whole in its tooltip in the
// pane and in the notes list, and the compact action row's "More" menu copies the bundle.
TEST_P(WindowHoldsTogether, TheReadingViewShowsWholeOrSaysWhatItHides)
{
    shot(*view, shotName("reading"));
    const QString faults = textFaultsReport();
    EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();

    auto *timeline = pane()->findChild<ScreenshotTimelineView *>();
    ASSERT_TRUE(timeline);
    auto *strip = timeline->findChild<QScrollArea *>();
    ASSERT_TRUE(strip);
    const bool scrolls = strip->widget()->width() > strip->viewport()->width();
    EXPECT_EQ(strip->horizontalScrollBar()->isVisibleTo(view.get()), scrolls);
    if (GetParam().size.width() == MainWindowView::minimumWidth) {
        EXPECT_TRUE(scrolls) << "three tiles fit the narrowest strip";
    }

    // The notes list: hovering the row's title line shows the whole title where it is cut.
    NotesListView *list = view->notesColumn()->listView();
    auto *delegate = qobject_cast<NoteRowDelegate *>(list->itemDelegate());
    ASSERT_TRUE(delegate);
    bool titleCut = false;
    for (const DrawnText &run : drawnTextsOfItsOwn(*list->viewport()))
        titleCut = titleCut || (run.text.startsWith(longTitle.left(9)) && run.text.endsWith(u'\u2026'));
    if (titleCut) {
        QStringList tips;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QRect rect = list->visualRect(list->model()->index(r, 0));
            for (int y = rect.top(); y <= rect.bottom(); y += 2)
                tips.append(delegate->tipAt(
                    rect, r, QPoint(rect.left() + NoteRowDelegate::checkboxAreaWidth + 20, y)));
        }
        EXPECT_TRUE(tips.contains(longTitle)) << "the list cuts the title and gives no tooltip";
    }

    DetailActionBar *bar = pane()->actionBar();
    if (GetParam().size.width() == MainWindowView::minimumWidth) {
        EXPECT_FALSE(bar->showsWideRow());
    }
    if (!bar->showsWideRow()) {
        QMenu more;
        bar->fillMoreMenu(more);
        QAction *bundle = nullptr;
        for (QAction *action : more.actions())
            bundle = action->text() == u"Copy bundle"_s ? action : bundle;
        ASSERT_TRUE(bundle) << menuItems(more).join(u", "_s).toStdString();
        bundle->trigger();
        EXPECT_TRUE(waitUntil([&] { return pane()->bundleCopyConfirmed(); }));
        EXPECT_TRUE(clipboard.text().value_or(QString()).contains(u"pricing page"_s));
    }

    open(singleNote);
    shot(*view, shotName("reading-single"));
    timeline = pane()->findChild<ScreenshotTimelineView *>();
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->tiles().size(), 1);
    const ScreenshotThumbnailView *tile = timeline->tiles().first();
    const QWidget *card = tile->parentWidget();
    while (card && !card->inherits("CardFrame"))
        card = card->parentWidget();
    ASSERT_TRUE(card);
    // The tile's picture, inside the margin its shadow is drawn in.
    const QRect picture(
        tile->mapTo(card,
                    QPoint(ScreenshotThumbnailView::kShadowMargin, ScreenshotThumbnailView::kShadowMargin)),
        tile->tileSize());
    EXPECT_TRUE(card->rect().contains(picture)) << "the tile at " << picture.x() << ".." << picture.right()
                                                << " in a card " << card->width() << " wide";
}

// The toolbar's search field stands out from the toolbar in either look: the edge of its well
// differs from the toolbar around it by more than a shade.
TEST_P(WindowHoldsTogether, TheSearchFieldStandsOutFromTheToolbar)
{
    QLineEdit *field = view->searchField();
    const QRect around(field->mapTo(view.get(), QPoint(-8, 0)), field->size() + QSize(16, 0));
    const QImage picture = view->grab(around).toImage();
    const int toolbar = picture.pixelColor(2, picture.height() / 2).lightness();
    // Along the middle of its top, clear of the placeholder's letters.
    int edge = 0;
    for (int y = 0; y < picture.height() / 3; ++y)
        edge = qMax(edge, qAbs(picture.pixelColor(picture.width() / 2, y).lightness() - toolbar));
    EXPECT_GE(edge, 20) << "the field's edge differs by " << edge << " from the toolbar's " << toolbar;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowHoldsTogether,
                         ::testing::Values(HoldCase{"760x640-light", {760, 640}, "light"},
                                           HoldCase{"760x640-dark", {760, 640}, "dark"},
                                           HoldCase{"800x640-light", {800, 640}, "light"},
                                           HoldCase{"800x640-dark", {800, 640}, "dark"},
                                           HoldCase{"960x700-light", {960, 700}, "light"},
                                           HoldCase{"960x700-dark", {960, 700}, "dark"},
                                           HoldCase{"1100x720-light", {1100, 720}, "light"},
                                           HoldCase{"1100x720-dark", {1100, 720}, "dark"}),
                         testsupport::RowTestName());

} // namespace
