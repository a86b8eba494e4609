#include "GuardedText.h"
#include "ViewsFixture.h"

#include "model/AnyCategory.h"
#include "model/TextPreview.h"
#include "views/common/KitLabel.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/RecentCaptureRow.h"
#include "views/main/VellicotNotesColumn.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

class HugeNote;

// A view that shows part of the notes' texts, built as the window builds it.
struct HugeNoteView
{
    const char *name;
    QWidget *(*make)(HugeNote &fixture);
};

void PrintTo(const HugeNoteView &row, std::ostream *out)
{
    *out << row.name;
}

const QString hugeNoteStart = QStringLiteral("Call the printer about the proofs and the invoice. ");

// The newest note is 25 MB long, of which only the first pages can be read: reading further
// ends the process.
class HugeNote : public ViewsFixture, public ::testing::WithParamInterface<HugeNoteView>
{
public:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        Note huge = note(m_text.text(), QDateTime::currentDateTime());
        huge.audioURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("huge.caf")));
        notes = {huge,
                 note(QStringLiteral("An ordinary note about the budget."),
                      QDateTime::currentDateTime().addSecs(-600), NoteCategory::task)};
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    QList<Note> notes;
    MainWindowState state;
    NoteTextIndex texts;
    std::unique_ptr<QWidget> view;

    AppState &appState() { return *app; }
    UserProfile &userProfile() { return *profile; }
    const Clock &testClock() { return clock; }

private:
    static constexpr qsizetype readablePages = 16;
    GuardedText m_text{hugeNoteStart, 25 * 1000 * 1000, readablePages};
};

// In a panel of the dashboard's width at the window's default size, inside its padding.
QWidget *dashboardRecentRow(HugeNote &f)
{
    constexpr int panelWidth = 400;
    constexpr int panelPadding = 18;
    const Note &newest = f.notes.first();
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    layout->addWidget(new RecentCaptureRow(AnyCategory::system(newest.category), f.texts.preview(newest),
                                           QStringLiteral("60 min, 0 sec"), false));
    panel->resize(panelWidth, layout->totalHeightForWidth(panelWidth));
    return panel;
}

QWidget *notesColumn(HugeNote &f)
{
    auto *column = new VellicotNotesColumn(f.appState(), f.state, f.texts, f.testClock(), f.userProfile());
    column->setNotes(f.notes);
    column->resize(320, 640);
    return column;
}

QWidget *combineSheet(HugeNote &f)
{
    return new CombineNotesConfirmationSheet(f.notes, QString());
}

// Each view is laid out and painted, light and dark (build/shots/huge-note-*.png), from the
// start of the note's text; a label showing it is handed no more than a preview's length.
TEST_P(HugeNote, ItsViewsWorkFromTheStartOfItsText)
{
    view.reset(GetParam().make(*this));
    for (const char *look : {"light", "dark"}) {
        setAppearance(QString::fromLatin1(look));
        view->show();
        QApplication::processEvents();
        shot(*view,
             QStringLiteral("huge-note-%1-%2")
                 .arg(QString::fromLatin1(GetParam().name), QString::fromLatin1(look)));
    }
    for (const KitLabel *label : view->findChildren<KitLabel *>()) {
        if (label->text().startsWith(hugeNoteStart.trimmed())) {
            EXPECT_LE(label->text().size(), TextPreview::length(NoteTexts::previewLines));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HugeNote,
                         ::testing::Values(HugeNoteView{"dashboardRecentRow", dashboardRecentRow},
                                           HugeNoteView{"notesColumn", notesColumn},
                                           HugeNoteView{"combineSheet", combineSheet}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
