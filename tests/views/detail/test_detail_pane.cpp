#include "app/AppStateFixture.h"
#include "DatabaseFile.h"

#include "app/Appearance.h"
#include "model/Settings.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"
#include "storage/NoteStore.h"
#include "views/common/DateText.h"
#include "views/common/Duration.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/WholeTextWidth.h"
#include "views/detail/CardText.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/EditForm.h"
#include "views/detail/MarkdownExport.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/TranscriptCardContent.h"
#include "views/detail/VellicotDetailPane.h"

#include "DrawnText.h"
#include "FinishTask.h"
#include "FocusMarkCheck.h"
#include "HeldWrites.h"
#include "MenuItems.h"
#include "RestyleCheck.h"
#include "TestPaths.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTimeZone>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Runs a task of the pane to its end; true when it ended in time without throwing. Check it
// with ASSERT_TRUE: what a test does after a task that never ended proves nothing.
template<typename T>
[[nodiscard]] bool finish(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    return finishTask(std::move(task), timeoutMs);
}

// The limit of a wait on work over a note of tens of megabytes: set by that work, which a
// busy machine slows many times over, not by what the pane promises.
constexpr int megabytesOfWorkMs = 300000;

class DetailPaneTest : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        make();
        pane = std::make_unique<VellicotDetailPane>(*app);
        pane->resize(820, 700);
        pane->show();
    }

    void TearDown() override
    {
        pane.reset();
        AppStateFixture::TearDown();
    }

    Note makeNote(const QString &clean, const QString &raw = QString())
    {
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
        note.durationSeconds = 125;
        note.transcriptRaw = raw.isEmpty() ? clean : raw;
        note.transcriptClean = clean;
        note.category = NoteCategory::meeting;
        return note;
    }

    // A note that did not reach the store ends the test, as a failed assertion would: what
    // followed would look at a note that is not there.
    Note store(const Note &note, int timeoutMs = 10000)
    {
        if (!finish(app->noteStore()->saveNote(note), timeoutMs))
            throw std::runtime_error("the note was not stored");
        return stored(note.id);
    }

    Note stored(const QUuid &id) const
    {
        for (const Note &note : app->noteStore()->notes()) {
            if (note.id == id)
                return note;
        }
        return {};
    }

    void show(const Note &note)
    {
        pane->setNote(note);
        QCoreApplication::processEvents();
    }

    void typeAtEnd(const QString &text)
    {
        NoteEditorView *editor = pane->editForm()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, text);
    }

    void refuseWrites()
    {
        SQLite::Database raw = openDatabaseFile(dir.filePath(u"vellicot.sqlite"_s));
        raw.exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }

    void allowWrites()
    {
        SQLite::Database raw = openDatabaseFile(dir.filePath(u"vellicot.sqlite"_s));
        raw.exec("DROP TRIGGER refuse");
    }

    std::unique_ptr<VellicotDetailPane> pane;
};

} // namespace

TEST_F(DetailPaneTest, HeaderAndReadingState)
{
    EXPECT_FALSE(pane->actionBar()->isVisibleTo(pane.get())); // empty state: no header

    Note note = store(makeNote(u"Plan the launch"_s));
    show(note);
    EXPECT_EQ(pane->titleText(), u"Untitled note"_s);
    EXPECT_EQ(pane->dateLineText(), DateText::abbreviatedDateShortTime(note.createdAt) + u" \u00b7 2:05"_s);
    ASSERT_TRUE(pane->transcriptCard());
    EXPECT_EQ(pane->transcriptCard()->transcriptShown(), u"Plan the launch"_s);
    EXPECT_TRUE(pane->showsAudioArea());

    note.title = u"   "_s;
    note.sourceRecordings = {{QUuid::createUuid(), QUuid::createUuid(), u"one"_s, note.createdAt, 3,
                              QUrl::fromLocalFile(u"/a.caf"_s), u"one"_s}};
    note = store(note);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->titleText(), u"   "_s); // a title of blanks shows as it is
    EXPECT_FALSE(pane->showsAudioArea());   // a combined note plays from its card
}

TEST_F(DetailPaneTest, TranscriptKinds)
{
    Note tasks = makeNote(u"Call Anna. Buy milk! Ok?"_s);
    tasks.category = NoteCategory::task;
    show(store(tasks));
    EXPECT_EQ(pane->transcriptCard()->tasksShown(), (QStringList{u"Call Anna"_s, u"Buy milk"_s}));

    Note rich = makeNote(u"Plan"_s);
    RichTextFormat heading;
    heading.pointSize = RichTextFormat::headingSize;
    heading.bold = true;
    RichTextDocument document;
    document.appendText(u"Plan"_s, heading);
    rich.formattedTranscriptData = RtfWriter::write(document);
    show(store(rich));
    EXPECT_TRUE(pane->transcriptCard()->showsRichText());
    EXPECT_TRUE(pane->transcriptCard()->tasksShown().isEmpty());

    Note broken = makeNote(u"# Plan"_s);
    broken.formattedTranscriptData = QByteArray("no rtf");
    show(store(broken));
    EXPECT_FALSE(pane->transcriptCard()->showsRichText());
    EXPECT_EQ(pane->transcriptCard()->transcriptShown(), u"Plan"_s); // a level-one heading
}

// A task that is one long link wraps inside its row, broken inside the link where no blank
// gives a place: in a narrow pane the row draws every character of it, and nothing past its
// edges.
TEST_F(DetailPaneTest, ATaskRowWrapsALongLinkInsideTheRow)
{
    QString link = u"http://localhost:8080/shared/"_s;
    for (int i = 0; link.size() < 300; ++i)
        link += QString::number(i % 10) + u"xKq"_s.at(i % 3);
    link.truncate(300);
    Note tasks = makeNote(u"Open "_s + link + u" and read it. Call Anna about the contract."_s);
    tasks.category = NoteCategory::task;
    pane->resize(420, 700);
    show(store(tasks));
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->transcriptCard());
    const QList<TaskCheckRow *> rows = pane->transcriptCard()->taskRows();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_TRUE(rows.first()->text().contains(link));
    constexpr qreal tolerance = 0.01;
    constexpr qreal lineTolerance = 1; // a line's ascent and descent may pass its glyphs
    for (TaskCheckRow *row : rows) {
        SCOPED_TRACE(row->text().toStdString());
        QString drawn;
        for (const DrawnText &run : drawnTexts(*row)) {
            drawn += run.text;
            EXPECT_GE(run.left, -tolerance) << run.text.toStdString();
            EXPECT_LE(run.right, row->width() + tolerance) << run.text.toStdString();
            EXPECT_GE(run.top, -lineTolerance) << run.text.toStdString();
            EXPECT_LE(run.bottom, row->height() + lineTolerance) << run.text.toStdString();
        }
        EXPECT_EQ(drawn.remove(u' ').toStdString(), QString(row->text()).remove(u' ').toStdString());
    }
}

// A task row takes the focus; it marks it where the keyboard brought it, and nowhere else.
TEST_F(DetailPaneTest, TaskRowsMarkTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    Note tasks = makeNote(u"Call Anna about the contract. Buy milk for the office."_s);
    tasks.category = NoteCategory::task;
    show(store(tasks));
    ASSERT_TRUE(pane->transcriptCard());
    const QList<TaskCheckRow *> rows = pane->transcriptCard()->taskRows();
    ASSERT_EQ(rows.size(), 2);
    expectFocusMarkedOnlyFromTheKeyboard(*rows[0], *rows[1]);
}

// A paragraph of thousands of characters is one paragraph on screen, and selecting it copies
// it as written: no line break of the pane's own making reaches the reader or the clipboard,
// also where a paragraph of tens of thousands is laid out in pieces. Saved after an edit that
// changes nothing, it is stored and shown as it was.
TEST_F(DetailPaneTest, ALongParagraphIsShownCopiedAndSavedAsWritten)
{
    auto copied = [](CardText *text) {
        text->selectAll();
        text->copy();
        return QApplication::clipboard()->text().toStdString();
    };
    for (const qsizetype length : {5000, 60000}) {
        SCOPED_TRACE(length);
        QString paragraph;
        for (int i = 1; paragraph.size() < length; ++i)
            paragraph += u"Sentence %1 of the plan goes on about the launch and the budget. "_s.arg(i);
        paragraph.chop(1);
        const QString raw = u"um "_s + paragraph;
        const Note note = store(makeNote(paragraph, raw));
        show(note);
        auto *original = pane->transcriptCard()->findChild<CardText *>(u"originalTranscript"_s);
        QList<CardText *> transcript = pane->transcriptCard()->findChildren<CardText *>();
        transcript.removeOne(original);
        ASSERT_EQ(transcript.size(), 1);
        if (length < 10000) {
            EXPECT_EQ(transcript.first()->document()->blockCount(), 1);
            EXPECT_EQ(original->document()->blockCount(), 1);
        }
        EXPECT_EQ(copied(transcript.first()), paragraph.toStdString());
        EXPECT_EQ(copied(original), (raw + u" "_s).toStdString()); // a blank after every word

        pane->beginEditing();
        typeAtEnd(u"x"_s);
        QTest::keyClick(pane->editForm()->editor(), Qt::Key_Backspace);
        ASSERT_TRUE(finish(pane->saveEdits()));
        EXPECT_EQ(stored(note.id).transcriptClean.toStdString(), paragraph.toStdString());
        EXPECT_EQ(pane->transcriptCard()->transcriptShown().toStdString(), paragraph.toStdString());
    }
}

// The raw transcript of a day's dictation is laid out only once it is scrolled near: until
// then it is as tall as its text will be, and when it is laid out the view stays where it was.
// Then it shows and copies whole.
TEST_F(DetailPaneTest, AVeryLongOriginalTranscriptIsLaidOutWhenScrolledTo)
{
    QString paragraph;
    for (int i = 1; paragraph.size() < 150000; ++i)
        paragraph += u"Sentence %1 of the plan goes on about the launch and the budget. "_s.arg(i);
    paragraph.chop(1);
    const QString raw = u"um "_s + paragraph;
    show(store(makeNote(paragraph, raw)));
    auto *original = pane->transcriptCard()->findChild<CardText *>(u"originalTranscript"_s);
    auto *scroll = pane->findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    const auto boxTop = [&] { return original->mapTo(scroll->widget(), QPoint(0, 0)).y(); };
    // The scroll bar has taken its share of the width, the transcript above the box is laid out
    // whole (it comes a part at a time), every text has its height at the rest, and each box
    // around a text has followed it.
    const auto settled = [&] {
        const QList<CardText *> texts = pane->transcriptCard()->findChildren<CardText *>();
        return bar->isVisible() && std::ranges::all_of(texts, [&](CardText *text) {
                   for (QWidget *box = text->parentWidget(); box != scroll->widget();
                        box = box->parentWidget()) {
                       if (box->hasHeightForWidth() && box->height() != box->heightForWidth(box->width()))
                           return false;
                   }
                   return text->height() == text->heightForWidth(text->width()) &&
                       text->parentWidget()->rect().contains(text->geometry()) &&
                       (!text->isShowingInTurns() || text->isWaitingToBeSeen());
               });
    };
    ASSERT_TRUE(waitUntil(settled));
    QCoreApplication::processEvents();
    EXPECT_TRUE(original->document()->isEmpty()) << "laid out while far below the view";
    const int estimated = original->height();

    const int top = boxTop();
    bar->setValue(top - scroll->viewport()->height() / 2);
    const int value = bar->value();
    ASSERT_TRUE(waitUntil([&] { return !original->document()->isEmpty() && settled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(boxTop(), top);
    EXPECT_NEAR(original->height(), estimated, original->height() / 50);
    original->selectAll();
    original->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), (raw + u" "_s).toStdString());
}

struct HugeNote
{
    const char *name;
    QString block; // repeated to about three megabytes
    bool rich = false;
};

void PrintTo(const HugeNote &note, std::ostream *out)
{
    *out << note.name;
}

class HugeNoteInPane : public DetailPaneTest, public ::testing::WithParamInterface<HugeNote>
{
protected:
    static constexpr qsizetype noteLength = 3 * 1000 * 1000;

    Note hugeNote()
    {
        const QString &block = GetParam().block;
        const QString text = block.repeated(noteLength / block.size() + 1);
        Note note = makeNote(text, text);
        if (GetParam().rich)
            note.formattedTranscriptData = RtfWriter::write(RichTextDocument::fromPlainText(text));
        return note;
    }

    QList<CardText *> transcriptViews() const
    {
        QList<CardText *> views = pane->transcriptCard()->findChildren<CardText *>();
        views.removeIf([](const CardText *view) { return view->objectName() == u"originalTranscript"_s; });
        return views;
    }

    qsizetype transcriptLaidOut() const
    {
        qsizetype length = 0;
        for (const CardText *view : transcriptViews())
            length += view->document()->characterCount() - 1;
        return length;
    }
};

// A note of megabytes never holds the window up: the event loop turns while its text is being
// laid out, and each document holds no more than Qt can lay out (one with line spacing grown
// past about 8.4 million pixels is laid out for ever). In the end the whole of it shows, as
// written, and a layout asking for its height at another width does not lay it out again.
TEST_P(HugeNoteInPane, IsLaidOutWhileTheEventLoopTurnsAndShownWhole)
{
    const Note note = store(hugeNote(), megabytesOfWorkMs);
    qsizetype laidOutAtFirstTurn = -1;
    QTimer::singleShot(0, pane.get(), [&] { laidOutAtFirstTurn = transcriptLaidOut(); });
    pane->setNote(note);
    ASSERT_TRUE(waitUntil([&] { return laidOutAtFirstTurn >= 0; }));
    const QString shown =
        GetParam().rich ? RtfReader::read(*note.formattedTranscriptData)->toPlainText() : note.displayText();
    EXPECT_LT(laidOutAtFirstTurn, shown.size() / 2);

    const auto whole = [&] {
        const TranscriptCard *card = pane->transcriptCard();
        const QList<CardText *> views = transcriptViews();
        return !card->isPreparing() && !views.isEmpty() &&
            std::ranges::none_of(views, [](const CardText *view) { return view->isShowingInTurns(); });
    };
    ASSERT_TRUE(waitUntil(whole, megabytesOfWorkMs));
    EXPECT_TRUE(pane->transcriptCard()->transcriptShown() == shown)
        << "the transcript is not shown whole as written";
    EXPECT_FALSE(pane->transcriptCard()->showsTranscriptStart());
    EXPECT_FALSE(pane->transcriptCard()->showsOriginalStart());
    const QList<CardText *> views = transcriptViews();
    EXPECT_GT(views.size(), 1);
    for (const CardText *view : views) {
        EXPECT_LE(view->document()->characterCount(), TranscriptCardContent::longestRun + 1);
        EXPECT_EQ(view->height(), view->heightForWidth(view->width()));
    }
    CardText *first = views.first();
    const qreal shownWidth = first->document()->textWidth();
    first->heightForWidth(first->width() + 300);
    EXPECT_EQ(first->document()->textWidth(), shownWidth) << "laid out again at a width it is not shown at";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HugeNoteInPane,
    ::testing::Values(HugeNote{"plainWords", u"Call the printer about the proofs and the invoice. "_s},
                      HugeNote{"richText", u"Call the printer about the proofs and the invoice.\n"_s, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A note taller than a widget can be (16,777,215 pixels), at the narrowest the pane gets in the
// smallest window: a pane without a working scroll bar before.
class NoteTooTallInPane : public DetailPaneTest
{
protected:
    static constexpr QSize narrowestPane{760 - 230 - 320, 640};

    static const QString &fiftyMegabytes()
    {
        static const QString text =
            u"Call the printer about the proofs and the invoice. "_s.repeated(50 * 1000 * 1000 / 51)
                .trimmed();
        return text;
    }

    QScrollBar *scrollBar() const { return pane->findChild<QScrollArea *>()->verticalScrollBar(); }

    // Every text in view or before it laid out whole.
    bool laidOut() const
    {
        const TranscriptCard *card = pane->transcriptCard();
        const QList<CardText *> texts = card->findChildren<CardText *>();
        return !card->isPreparing() && std::ranges::none_of(texts, [](const CardText *text) {
            return text->isShowingInTurns() && !text->isWaitingToBeSeen();
        });
    }

    // Whether the widget shows whole in the pane's viewport.
    bool inView(const QWidget *widget) const
    {
        const QScrollArea *scroll = pane->findChild<QScrollArea *>();
        const QRect rect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && scroll->viewport()->rect().contains(rect);
    }
};

// It shows the start of each text, under a caption that says so, with a scroll bar that reaches
// the end; Copy and Export give all of it, and Edit, which would lose the rest, is refused.
TEST_F(NoteTooTallInPane, ShowsItsStartAndActsOnTheWhole)
{
    // As the main window holds it: as narrow as the window leaves it.
    pane->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    pane->setMinimumSize(0, 0);
    pane->resize(narrowestPane);
    const Note note = store(makeNote(fiftyMegabytes()), megabytesOfWorkMs);
    show(note);
    ASSERT_TRUE(waitUntil([&] { return !pane->transcriptCard()->isPreparing(); }, megabytesOfWorkMs));
    TranscriptCard *card = pane->transcriptCard();
    EXPECT_TRUE(card->showsTranscriptStart());
    EXPECT_TRUE(card->showsOriginalStart());
    EXPECT_TRUE(fiftyMegabytes().startsWith(card->transcriptShown()));
    const QWidget *content = pane->findChild<QScrollArea *>()->widget();
    EXPECT_LT(content->height(), QWIDGETSIZE_MAX / 2);

    QList<KitLabel *> notices = card->findChildren<KitLabel *>();
    notices.removeIf(
        [](const KitLabel *label) { return !label->text().startsWith(u"This note is too long"_s); });
    ASSERT_EQ(notices.size(), 2);
    const KitLabel *last = notices.last();
    ASSERT_TRUE(waitUntil(
        [&] {
            scrollBar()->setValue(scrollBar()->maximum());
            return laidOut() && inView(last);
        },
        600000))
        << "the scroll bar does not reach the end of what is shown";
    for (const bool dark : {false, true}) {
        Settings::shared().setValue(Appearance::appearanceKey, dark ? u"dark"_s : u"light"_s);
        QTest::qWait(50);
        pane->grab().save(
            restyle::shotPath(dark ? u"detail-too-tall-end-dark"_s : u"detail-too-tall-end-light"_s));
    }
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);

    pane->copyTranscript();
    EXPECT_TRUE(clipboard.text() == fiftyMegabytes()) << "the copy is not the whole text";
    const QString path = dir.filePath(u"export.md"_s);
    pane->setExportFileChooser([&](const QString &) { return path; });
    ASSERT_TRUE(finish(pane->exportMarkdown(), megabytesOfWorkMs));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(exported.readAll()).contains(fiftyMegabytes()))
        << "the export is not the whole text";

    const PaintedButton *edit = pane->actionBar()->wideButton(u"edit"_s);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->toolTip().startsWith(u"This note is too long to edit"_s));
    pane->beginEditing();
    EXPECT_FALSE(pane->isEditing());
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_TRUE(stored(note.id).transcriptClean == fiftyMegabytes());
}

// Going back and forth between long notes works out the texts of the note shown last only:
// the preparations for the notes left are called off, queued or running, so the last one shows
// after one preparation however many notes were opened before it.
TEST_F(DetailPaneTest, OnlyTheNewestPreparationOfALongNoteRuns)
{
    const QString sentence = u"Call the printer about the proofs and the invoice. "_s;
    const Note first = store(makeNote(sentence.repeated(60000).trimmed()), megabytesOfWorkMs);
    const Note second =
        store(makeNote(u"Book the hall. "_s + sentence.repeated(60000).trimmed()), megabytesOfWorkMs);
    const int before = TranscriptCard::preparationsWorkedOut();
    for (int visit = 0; visit < 7; ++visit)
        show(visit % 2 ? second : first);
    ASSERT_TRUE(pane->transcriptCard()->isPreparing());
    ASSERT_TRUE(waitUntil([&] { return !pane->transcriptCard()->isPreparing(); }, megabytesOfWorkMs));
    EXPECT_EQ(pane->transcriptCard()->noteId(), first.id);
    EXPECT_TRUE(pane->transcriptCard()->transcriptShown().startsWith(sentence.trimmed()));
    // The one shown last, and at most the one already running when the visits began.
    EXPECT_LE(TranscriptCard::preparationsWorkedOut() - before, 2);
}

// While the texts of a long note are worked out, on opening it or restyling it, the pane says so
// in their place, quietly, instead of showing empty boxes or the old words for seconds; the
// texts take their place again when they are done. Pictures: build/shots/detail-working-*.png.
TEST_F(DetailPaneTest, SaysWhileALongNotesTextsAreWorkedOut)
{
    const QString sentence = u"um call the printer about the proofs and the invoice. "_s;
    const Note note = store(makeNote(sentence.repeated(60000).trimmed()), megabytesOfWorkMs);
    TranscriptCard *card = nullptr;
    const auto textsShown = [&] {
        const QList<CardText *> texts = card->findChildren<CardText *>();
        return std::ranges::any_of(texts, [&](const CardText *text) { return text->isVisibleTo(card); });
    };
    const auto restyled = [&] { return card->transcriptShown().startsWith(u"\u2022"_s); };
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QString said;
        std::function<bool()> finished;
    };
    const Case cases[] = {
        {"opening", [&] { show(note); }, u"Preparing the text\u2026"_s, [&] { return !card->isPreparing(); }},
        {"restyling", [&] { pane->applyStyle(CleanupStyle::bullets); }, u"Restyling\u2026"_s, restyled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        card = pane->transcriptCard();
        const auto done = [&] { return c.finished() && card->workNotice().isEmpty(); };
        // A restyle says so once it has gone on for a moment; a note of megabytes takes seconds.
        ASSERT_TRUE(waitUntil([&] { return !card->workNotice().isEmpty() || done(); }, megabytesOfWorkMs));
        EXPECT_EQ(card->workNotice(), c.said);
        EXPECT_FALSE(textsShown());
        for (const char *look : {"light", "dark"}) {
            Settings::shared().setValue(Appearance::appearanceKey, QString::fromLatin1(look));
            QCoreApplication::processEvents();
            pane->grab().save(restyle::shotPath(
                u"detail-working-%1-%2"_s.arg(QLatin1StringView(c.name), QLatin1StringView(look))));
        }
        Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
        ASSERT_TRUE(waitUntil(done, megabytesOfWorkMs));
        EXPECT_TRUE(textsShown());
    }
}

// The longest note the editor opens keeps every character through an edit left and an edit saved.
TEST_F(DetailPaneTest, TheLongestEditableNoteKeepsItsWholeTextThroughAnEdit)
{
    const QString block = u"Book the hall for the launch. "_s;
    const QString text = block.repeated(NoteEditSession::longestText / block.size()).trimmed();
    const Note note = store(makeNote(text));
    show(note);
    EXPECT_TRUE(pane->actionBar()->wideButton(u"edit"_s)->isEnabled());
    pane->beginEditing();
    ASSERT_TRUE(pane->isEditing());
    pane->cancelEditing();
    pane->beginEditing();
    ASSERT_TRUE(pane->isEditing());
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_FALSE(pane->isEditing());
    EXPECT_TRUE(stored(note.id).transcriptClean == text) << "the saved text is not the whole text";
    EXPECT_FALSE(pane->transcriptCard()->showsTranscriptStart());
}

// A bullets note keeps its lines, and its nested items their indentation, through an edit;
// Save trims the title and marks the category as the user's, changed or not, and leaves an
// untouched text as it is stored.
TEST_F(DetailPaneTest, SavingTrimsTheTitleAndConfirmsTheCategory)
{
    Note untouched = makeNote(u"- milk\n  - oat\n- eggs\n- bread [BLANK_AUDIO]"_s, u"milk eggs bread"_s);
    untouched.title = u"  Shopping  "_s;
    const Note note = store(untouched);
    show(note);
    pane->beginEditing();
    EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"- milk\n  - oat\n- eggs\n- bread"_s);

    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_FALSE(pane->isEditing());
    Note saved = stored(note.id);
    EXPECT_EQ(saved.title, u"Shopping"_s);
    EXPECT_EQ(saved.categorySource, CategorySource::userOverridden);
    EXPECT_EQ(saved.category, note.category);
    EXPECT_EQ(saved.transcriptClean, note.transcriptClean);
    EXPECT_EQ(pane->titleText(), u"Shopping"_s);

    pane->beginEditing();
    typeAtEnd(u" and jam"_s);
    ASSERT_TRUE(finish(pane->saveEdits()));
    saved = stored(note.id);
    EXPECT_EQ(saved.transcriptClean, u"- milk\n  - oat\n- eggs\n- bread and jam"_s);

    // Text and category: both forms of the text are stored, the category as chosen.
    pane->beginEditing();
    typeAtEnd(u""_s);
    QTest::keyClick(pane->editForm()->editor(), Qt::Key_Return); // continues the list
    typeAtEnd(u"jam"_s);
    pane->setEditCategory(AnyCategory::system(NoteCategory::task));
    ASSERT_TRUE(finish(pane->saveEdits()));
    const Note edited = stored(note.id);
    EXPECT_EQ(edited.transcriptClean, u"- milk\n  - oat\n- eggs\n- bread and jam\n- jam"_s);
    ASSERT_TRUE(edited.formattedTranscriptData);
    EXPECT_EQ(RtfReader::read(*edited.formattedTranscriptData)->toPlainText(), edited.transcriptClean);
    EXPECT_EQ(edited.category, NoteCategory::task);
    EXPECT_EQ(edited.categorySource, CategorySource::userOverridden);
    EXPECT_EQ(edited.transcriptRaw, note.transcriptRaw);

    // A blank title is no title.
    pane->beginEditing();
    pane->editForm()->titleField()->clear();
    QTest::keyClicks(pane->editForm()->titleField(), u"   "_s);
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_FALSE(stored(note.id).title);
    EXPECT_EQ(pane->titleText(), u"Untitled note"_s);
}

TEST_F(DetailPaneTest, FailedSaveKeepsEditingAndShowsTheError)
{
    const Note note = store(makeNote(u"Draft"_s));
    show(note);
    pane->beginEditing();
    typeAtEnd(u" two"_s);
    refuseWrites();
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_TRUE(pane->isEditing());
    EXPECT_TRUE(pane->errorText().startsWith(u"Could not save the note: "_s))
        << pane->errorText().toStdString();
    EXPECT_TRUE(pane->errorText().contains(u"disk is full"_s));
    EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"Draft two"_s);
    EXPECT_EQ(stored(note.id).transcriptClean, u"Draft"_s);

    allowWrites();
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_FALSE(pane->isEditing());
    EXPECT_TRUE(pane->errorText().isEmpty());
    EXPECT_EQ(stored(note.id).transcriptClean, u"Draft two"_s);
}

// The note was written and only reading the list again failed: the save is not reported as
// failed, and the pane shows what was saved.
TEST_F(DetailPaneTest, ASaveWhoseReReadFailsIsStillASave)
{
    const Note note = store(makeNote(u"Draft"_s));
    const Note other = store(makeNote(u"Other"_s));
    show(note);
    pane->beginEditing();
    typeAtEnd(u" two"_s);
    const std::string otherId = other.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    {
        SQLite::Database raw = openDatabaseFile(dir.filePath(u"vellicot.sqlite"_s));
        raw.exec("UPDATE note SET createdAt = 'damaged' WHERE id = '" + otherId + "'");
    }
    ASSERT_TRUE(finish(pane->saveEdits()));
    EXPECT_FALSE(pane->isEditing());
    EXPECT_FALSE(pane->errorText().startsWith(u"Could not save the note"_s))
        << pane->errorText().toStdString();
    ASSERT_TRUE(pane->transcriptCard());
    EXPECT_EQ(pane->transcriptCard()->transcriptShown(), u"Draft two"_s);
    {
        SQLite::Database raw = openDatabaseFile(dir.filePath(u"vellicot.sqlite"_s));
        raw.exec("UPDATE note SET createdAt = 0 WHERE id = '" + otherId + "'");
    }
    ASSERT_TRUE(finish(app->noteStore()->reloadNotes()));
    EXPECT_EQ(stored(note.id).transcriptClean, u"Draft two"_s);
}

// What was stored while the edit was open (a screenshot) survives the save.
TEST_F(DetailPaneTest, SaveAppliesToTheNoteAsStoredNow)
{
    const Note note = store(makeNote(u"Text"_s));
    show(note);
    pane->beginEditing();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(finish(app->attachScreenshot(image, note.id)));
    ASSERT_EQ(stored(note.id).screenshots.size(), 1);
    typeAtEnd(u" more"_s);
    ASSERT_TRUE(finish(pane->saveEdits()));
    const Note saved = stored(note.id);
    EXPECT_EQ(saved.screenshots.size(), 1);
    EXPECT_EQ(saved.transcriptClean, u"Text more"_s);
}

TEST_F(DetailPaneTest, LeavingANoteWhileEditingKeepsTheEdits)
{
    const Note first = store(makeNote(u"First"_s));
    const Note second = store(makeNote(u"Second"_s));
    show(first);
    pane->beginEditing();
    typeAtEnd(u" changed"_s);
    show(second);
    EXPECT_FALSE(pane->isEditing());
    ASSERT_TRUE(waitUntil([&] { return stored(first.id).transcriptClean == u"First changed"_s; }));
    EXPECT_EQ(pane->transcriptCard()->transcriptShown(), u"Second"_s);
}

// The reading state's text is selected and copied, never edited: it shows no text cursor,
// also when it holds the focus, as it can right after a Save.
TEST_F(DetailPaneTest, ReadingShowsNoTextCursor)
{
    show(store(makeNote(u"Draft"_s)));
    pane->beginEditing();
    typeAtEnd(u" two"_s);
    ASSERT_TRUE(finish(pane->saveEdits()));
    ASSERT_FALSE(pane->isEditing());
    const QList<CardText *> texts = pane->transcriptCard()->findChildren<CardText *>();
    ASSERT_EQ(texts.size(), 2); // the transcript and the original
    for (CardText *text : texts) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(text, &in);
        const QImage focused = text->grab().toImage();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(text, &out);
        EXPECT_TRUE(focused == text->grab().toImage()) << "a cursor in " << text->toPlainText().toStdString();
    }
    QTest::keyClick(texts.first(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(texts.first(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Draft two"_s) << "the keyboard still copies";
}

// Two pictures in one paste become two screenshots, each in a file of its own.
TEST_F(DetailPaneTest, PastingTwoImagesAttachesTwoFiles)
{
    const Note note = store(makeNote(u"Pictures"_s));
    show(note);
    pane->beginEditing();
    QStringList files;
    for (const QColor &color : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(color);
        files.append(dir.filePath(color.name().mid(1) + u".png"_s));
        ASSERT_TRUE(image.save(files.last()));
    }
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])});
    QApplication::clipboard()->setMimeData(mime);
    pane->editForm()->editor()->setFocus();
    QTest::keyClick(pane->editForm()->editor(), Qt::Key_V, Qt::ControlModifier);

    ASSERT_TRUE(waitUntil([&] { return stored(note.id).screenshots.size() == 2; }));
    const Note saved = stored(note.id);
    const QString a = saved.screenshots[0].imageURL.toLocalFile();
    const QString b = saved.screenshots[1].imageURL.toLocalFile();
    EXPECT_NE(a, b);
    EXPECT_EQ(QImage(a).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(QImage(b).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"Pictures"_s); // nothing typed into the text

    // A file that is no image attaches nothing.
    QFile text(dir.filePath(u"notes.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("words");
    text.close();
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{{}, {}, text.fileName()}})));
    EXPECT_EQ(stored(note.id).screenshots.size(), 2);
}

// A screenshot taken while editing that finishes after Save goes onto the note as saved.
TEST_F(DetailPaneTest, ScreenshotFinishingAfterSaveKeepsTheEdit)
{
    const Note note = store(makeNote(u"Draft"_s));
    show(note);
    pane->beginEditing();
    screenCapture.held = true;
    auto capturing = pane->captureScreenshot(ScreenshotMode::region);
    ASSERT_TRUE(waitUntil([&] { return screenCapture.runs.size() == 1; }));
    typeAtEnd(u" edited"_s);
    ASSERT_TRUE(finish(pane->saveEdits()));
    ASSERT_EQ(stored(note.id).transcriptClean, u"Draft edited"_s);

    screenCapture.held = false;
    ASSERT_TRUE(waitUntil([&] { return capturing.isReady(); }));
    const Note saved = stored(note.id);
    EXPECT_EQ(saved.transcriptClean, u"Draft edited"_s);
    EXPECT_EQ(saved.screenshots.size(), 1);
}

// A window or region pick takes the next click anywhere, this window included: the pane says
// what it waits for and how to give it up for as long as it waits, whole at the pane's least
// width; it promises Escape only where Escape gives the pick up (another program may hold the
// key). Pictures: build/shots/detail-pick-*.png.
TEST_F(DetailPaneTest, AWaitingScreenshotPickIsSaidUntilItEnds)
{
    const Note note = store(makeNote(u"Draft"_s));
    show(note);
    pane->beginEditing();
    const struct
    {
        ScreenshotMode mode;
        bool escapes;
        QString said;
    } rows[] = {
        {ScreenshotMode::window, true, u"Click the window to capture\nEsc or right-click to cancel"_s},
        {ScreenshotMode::region, true, u"Drag over the area to capture\nEsc or right-click to cancel"_s},
        {ScreenshotMode::window, false, u"Click the window to capture\nRight-click to cancel"_s},
    };
    for (const auto &row : rows) {
        const QString name = rawValue(row.mode) + (row.escapes ? QString() : u"-escape-held-elsewhere"_s);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(pane->screenshotPickText(), QString());
        screenCapture.held = true;
        screenCapture.escapeHeld = row.escapes;
        auto capturing = pane->captureScreenshot(row.mode);
        ASSERT_TRUE(waitUntil([&] { return !pane->screenshotPickText().isEmpty(); })) << "nothing says it";
        EXPECT_EQ(pane->screenshotPickText(), row.said);
        auto *notice = pane->findChild<QWidget *>(u"screenshotPickNotice"_s);
        ASSERT_TRUE(notice);
        // Narrower than the main window leaves it at its least size.
        for (int width = 200; width <= 820; width += 20) {
            pane->resize(width, 700);
            QCoreApplication::processEvents();
            EXPECT_TRUE(pane->rect().contains(QRect(notice->mapTo(pane.get(), QPoint(0, 0)), notice->size())))
                << width;
            for (auto *label : notice->findChildren<QLabel *>()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut at " << width;
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << "cut at " << width;
            }
            if (width == 220 || width == 820)
                pane->grab().save(restyle::shotPath(u"detail-pick-%1-%2"_s.arg(name).arg(width)));
        }
        for (const bool dark : {false, true}) {
            restyle::setAppearance(dark ? u"dark"_s : u"light"_s);
            pane->grab().save(
                restyle::shotPath(u"detail-pick-"_s + name + (dark ? u"-dark"_s : u"-light"_s)));
        }
        restyle::setAppearance(u"system"_s);
        // The record shortcut, Escape or a right click end it as the app ends it here.
        app->endScreenshotPick();
        ASSERT_TRUE(waitUntil([&] { return capturing.isReady(); }));
        EXPECT_TRUE(waitUntil([&] { return pane->screenshotPickText().isEmpty(); })) << "still said";
        EXPECT_TRUE(pane->isEditing());
    }
    screenCapture.escapeHeld = true;
}

// A picture that cannot be stored says why; the next paste is attached all the same, and
// the message goes with it.
TEST_F(DetailPaneTest, FailedAttachmentIsShownAndTheNextPasteStillAttaches)
{
    // A data folder of this test's own, where a file stands in the screenshots folder's way.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    qputenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toUtf8());
    const QString folder = dir.filePath(u"data/Vellicot/screenshots"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Note note = store(makeNote(u"Pictures"_s));
    show(note);
    pane->beginEditing();
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{{}, image, {}}})));
    EXPECT_TRUE(pane->errorText().contains(u"could not be written"_s)) << pane->errorText().toStdString();
    EXPECT_TRUE(stored(note.id).screenshots.isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{{}, image, {}}})));
    EXPECT_EQ(stored(note.id).screenshots.size(), 1);
    EXPECT_TRUE(pane->errorText().isEmpty()) << "the picture attached: " << pane->errorText().toStdString();
}

// A damaged picture is reported until a later paste attaches; a photo too large for the
// decoder's memory limit is stored scaled down rather than dropped.
TEST_F(DetailPaneTest, DamagedPicturesAreReportedAndHugeOnesScaledDown)
{
    const Note note = store(makeNote(u"Pictures"_s));
    show(note);
    pane->beginEditing();
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    png.truncate(png.size() / 2);
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{png, {}, {}}})));
    EXPECT_EQ(pane->errorText(), u"The image could not be read."_s);
    EXPECT_TRUE(stored(note.id).screenshots.isEmpty());

    const QString photo = dir.filePath(u"photo.jpg"_s);
    {
        QImage big(6000, 6000, QImage::Format_RGB888);
        big.fill(QColor(200, 120, 40));
        ASSERT_TRUE(big.save(photo, "JPG", 90));
    }
    // Decoding and scaling 36 megapixels is work of the size of a long note's.
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{{}, {}, photo}}), megabytesOfWorkMs));
    ASSERT_EQ(stored(note.id).screenshots.size(), 1);
    EXPECT_TRUE(pane->errorText().isEmpty()) << "the photo attached";
    const QSize kept = QImageReader(stored(note.id).screenshots[0].imageURL.toLocalFile()).size();
    EXPECT_EQ(kept.width(), kept.height());
    EXPECT_GE(kept.width(), 3000);
    EXPECT_LT(kept.width(), 6000);

    // A damaged picture beside one that attaches: the message stays, that one is missing.
    ASSERT_TRUE(finish(pane->handleImageSources({ImageSource{png, {}, {}}, ImageSource{{}, small, {}}})));
    EXPECT_EQ(stored(note.id).screenshots.size(), 2);
    EXPECT_EQ(pane->errorText(), u"The image could not be read."_s);
}

TEST_F(DetailPaneTest, CategoryMenuWritesTheStoredNote)
{
    const CustomCategory work{QUuid::createUuid(), u"Work"_s, u"briefcase"_s, u"123456"_s};
    app->profile().setCustomCategories({work});
    const Note note = store(makeNote(u"Text"_s));
    show(note);

    ASSERT_TRUE(finish(pane->setCategory(AnyCategory::custom(work))));
    Note saved = stored(note.id);
    EXPECT_EQ(saved.customCategoryId, work.id);
    EXPECT_EQ(saved.category, NoteCategory::meeting); // kept under the custom one
    EXPECT_EQ(saved.categorySource, CategorySource::userOverridden);

    ASSERT_TRUE(finish(pane->setCategory(AnyCategory::system(NoteCategory::idea))));
    saved = stored(note.id);
    EXPECT_FALSE(saved.customCategoryId);
    EXPECT_EQ(saved.category, NoteCategory::idea);
}

// Where the header has no room for its category menu, the compact row's "More" menu holds the
// same categories in the same order, the note's own one ticked, and a choice there files the
// note as the category menu does; where the category menu shows, "More" does not repeat it.
TEST_F(DetailPaneTest, TheMoreMenuRefilesTheNoteWhereTheHeaderLeavesOutItsCategoryMenu)
{
    const CustomCategory followUps{QUuid::createUuid(), u"Customer follow-ups and renewals"_s,
                                   u"person.2.fill"_s, u"aa3377"_s};
    app->profile().setCustomCategories({followUps});
    Note note = makeNote(u"Ask the customers what they need."_s);
    note.customCategoryId = followUps.id;
    note = store(note);
    show(note);
    // The main window gives the pane whatever width its other columns leave.
    pane->setMinimumWidth(1);
    DetailActionBar *bar = pane->actionBar();
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    pane->resize(1400, 700);
    settle();
    ASSERT_TRUE(pane->categoryChip()->isVisible());
    QMenu roomy;
    bar->fillMoreMenu(roomy);
    EXPECT_FALSE(roomy.findChild<QMenu *>(u"categories"_s));

    pane->resize(330, 700);
    settle();
    ASSERT_FALSE(pane->categoryChip()->isVisible());
    ASSERT_FALSE(bar->showsWideRow());
    QMenu categoryMenu;
    CategoryChip::fillMenu(categoryMenu, {followUps}, [](const AnyCategory &) {});
    QStringList expected = menuItems(categoryMenu);
    expected.replace(expected.indexOf(followUps.name), u"[x] "_s + followUps.name);

    // The "More" button opens its menu as a click of the user's does; the choice is made in it
    // once it shows.
    auto *more = bar->findChild<PaintedButton *>(u"more"_s);
    ASSERT_TRUE(more && more->isVisible());
    QStringList offered;
    QTimer choose;
    choose.setInterval(20);
    QObject::connect(&choose, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        choose.stop();
        if (auto *categories = menu->findChild<QMenu *>(u"categories"_s)) {
            offered = menuItems(*categories);
            for (QAction *action : categories->actions()) {
                if (action->text() == u"Idea"_s)
                    action->trigger();
            }
        }
        menu->close();
    });
    choose.start();
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(offered.join(u" | "_s).toStdString(), expected.join(u" | "_s).toStdString());
    ASSERT_TRUE(waitUntil([&] { return stored(note.id).category == NoteCategory::idea; }));
    const Note saved = stored(note.id);
    EXPECT_FALSE(saved.customCategoryId);
    EXPECT_EQ(saved.categorySource, CategorySource::userOverridden);
    ASSERT_TRUE(
        waitUntil([&] { return pane->categoryChip()->category() == AnyCategory(NoteCategory::idea); }));
}

// The card shows the stored rich text first: restyling must not leave the old one in place.
TEST_F(DetailPaneTest, RestyleClearsRichTextOfTheOldWords)
{
    Note note = makeNote(u"first point. second point."_s, u"first point. second point."_s);
    note.formattedTranscriptData = RtfWriter::write(RichTextDocument::fromPlainText(note.transcriptClean));
    note = store(note);
    show(note);
    ASSERT_TRUE(finish(pane->applyStyle(CleanupStyle::bullets)));
    const Note saved = stored(note.id);
    EXPECT_NE(saved.transcriptClean, note.transcriptClean);
    EXPECT_FALSE(saved.formattedTranscriptData);
    EXPECT_FALSE(pane->transcriptCard()->showsRichText());
}

TEST_F(DetailPaneTest, CopyAndBundleCopyConfirmOnlyWhatReachedTheClipboard)
{
    const Note note = store(makeNote(u"Hello [BLANK_AUDIO] there"_s));
    show(note);
    pane->copyTranscript();
    EXPECT_EQ(clipboard.text(), u"Hello there"_s);
    EXPECT_TRUE(pane->copyConfirmed());
    EXPECT_EQ(pane->actionBar()->wideButton(u"copy"_s)->text(), u"Copied!"_s);
    ASSERT_TRUE(waitUntil([&] { return !pane->copyConfirmed(); }, 3000));
    EXPECT_EQ(pane->actionBar()->wideButton(u"copy"_s)->text(), u"Copy"_s);

    ASSERT_TRUE(finish(pane->copyBundle()));
    EXPECT_TRUE(clipboard.text()->contains(u"Hello there"_s));
    EXPECT_TRUE(pane->bundleCopyConfirmed());
}

TEST_F(DetailPaneTest, FailedCopyIsReportedNotConfirmed)
{
    struct RefusingClipboard : FakeClipboard
    {
        void setText(const QString &) override { }
    } refusing;
    pane.reset();
    app.reset();
    AppPlatform p = platform();
    p.clipboard = &refusing;
    app = std::make_unique<AppState>(p);
    pane = std::make_unique<VellicotDetailPane>(*app);
    show(store(makeNote(u"Words"_s)));
    pane->copyTranscript();
    EXPECT_FALSE(pane->copyConfirmed());
    EXPECT_FALSE(pane->errorText().isEmpty());
    pane.reset();
    app.reset();
}

TEST_F(DetailPaneTest, MarkdownExportMatchesTheGoldenFile)
{
    Note note = makeNote(u"Ship the [silence] beta on Friday."_s);
    note.customCategoryId = QUuid::createUuid(); // a custom category that no longer exists
    note = store(note);
    show(note);
    const QString path = dir.filePath(u"export.md"_s);
    QString suggested;
    pane->setExportFileChooser([&](const QString &name) {
        suggested = name;
        return path;
    });
    ASSERT_TRUE(finish(pane->exportMarkdown()));
    EXPECT_EQ(suggested, u"note-2026-03-14.md"_s);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile golden(QString::fromStdString(testpaths::data("detail/export-golden.md")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(golden.readAll());
    // The header's date follows the user's locale and time zone; the rest is fixed.
    expected.replace(u"{date}"_s, DateText::abbreviatedDateShortTime(note.createdAt));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), expected);
    EXPECT_TRUE(pane->errorText().isEmpty());

    // A file that cannot be written is reported; a cancelled chooser writes nothing.
    pane->setExportFileChooser([&](const QString &) { return dir.filePath(u"missing/folder/x.md"_s); });
    ASSERT_TRUE(finish(pane->exportMarkdown()));
    EXPECT_TRUE(pane->errorText().startsWith(u"Could not export the note: "_s));
    pane->setExportFileChooser([](const QString &) { return QString(); });
    ASSERT_TRUE(finish(pane->exportMarkdown()));
}

TEST(MarkdownExportName, UsesTheUtcDate)
{
    // 23:30 in New York is the next day in UTC.
    const QDateTime evening(QDate(2026, 1, 5), QTime(23, 30), QTimeZone("America/New_York"));
    EXPECT_EQ(MarkdownExport::suggestedFileName(evening), u"note-2026-01-06.md"_s);
}

// The row is chosen by the width it needs at rest: "Copied!" and "Bundled!" never turn a
// wide row that fits into the compact one.
TEST(DetailActionBarRows, AConfirmationKeepsTheRowThatFits)
{
    DetailActionBar bar;
    bar.offerWidth(bar.wideRowWidth());
    bar.show();
    ASSERT_TRUE(bar.showsWideRow());
    bar.setCopyConfirmed(true);
    EXPECT_TRUE(bar.showsWideRow());
    bar.setBundleCopyConfirmed(true);
    EXPECT_TRUE(bar.showsWideRow());
    bar.setCopyConfirmed(false);
    bar.setBundleCopyConfirmed(false);
    bar.offerWidth(bar.wideRowWidth() - 1);
    EXPECT_FALSE(bar.showsWideRow());
}

// The title block keeps room for the category menu and the duration, and nothing more: the wide
// row shows as soon as it fits beside the header's padding, the menu and the duration (elsewhere
// the compact row holds the same actions), and the title block gives way without reaching under
// the buttons, cutting the category menu in half or cutting the duration.
TEST_F(DetailPaneTest, TheWideRowShowsWheneverItFitsBesideTheCategoryAndTheDuration)
{
    Note note = makeNote(u"Text"_s);
    note.title = u"A title long enough to be cut short when the header is narrow"_s;
    note.durationSeconds = 4000;
    show(store(note));
    // The main window gives the pane whatever width its other columns leave.
    pane->setMinimumWidth(1);
    DetailActionBar *bar = pane->actionBar();
    const auto *dateLine = pane->findChild<KitLabel *>(u"dateLine"_s);
    ASSERT_TRUE(dateLine);
    const QString duration = formatDuration(note.durationSeconds);
    const int padding = 2 * 22;
    const int least =
        pane->categoryChip()->sizeHint().width() + 7 + wholeTextWidth(dateLine->font(), duration);
    const struct
    {
        const char *name;
        int paneWidth;
        bool wide;
    } rows[] = {
        {"the narrowest window", 210, false},
        {"one short of the wide row beside the menu and the duration",
         bar->wideRowWidth() + padding + least - 1, false},
        {"the wide row beside the menu and the duration and a little more",
         bar->wideRowWidth() + padding + least + 16, true},
        {"a roomy pane", 1200, true},
    };
    for (const auto &row : rows) {
        pane->resize(row.paneWidth, 700);
        // The header's nested layouts follow the new width over two passes of the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->showsWideRow(), row.wide) << row.name;
        const QWidget *titleBlock = pane->categoryChip()->parentWidget();
        const int titleRight = titleBlock->mapTo(pane.get(), QPoint(titleBlock->width(), 0)).x();
        EXPECT_LE(titleRight, bar->mapTo(pane.get(), QPoint(0, 0)).x()) << row.name;
        // The category menu is shown whole or not at all.
        const CategoryChip *chip = pane->categoryChip();
        EXPECT_TRUE(
            chip->isHidden() ||
            (chip->width() >= chip->sizeHint().width() && chip->geometry().right() < titleBlock->width()))
            << row.name;
        EXPECT_LE(bar->mapTo(pane.get(), QPoint(bar->width(), 0)).x(), row.paneWidth - 22) << row.name;
        // The date line ends in the whole duration, and fits.
        EXPECT_TRUE(dateLine->text().endsWith(duration))
            << row.name << ": " << dateLine->text().toStdString();
        EXPECT_LE(wholeTextWidth(dateLine->font(), dateLine->text()), dateLine->contentsRect().width())
            << row.name;
    }
}

TEST_F(DetailPaneTest, ScreenshotBadgeShowsForEachNewFeedback)
{
    show(store(makeNote(u"Text"_s)));
    EXPECT_FALSE(pane->screenshotFeedbackVisible());
    app->screenshotFeedback();
    EXPECT_TRUE(pane->screenshotFeedbackVisible());
    ASSERT_TRUE(waitUntil([&] { return !pane->screenshotFeedbackVisible(); }, 3000));
}

TEST_F(DetailPaneTest, DroppedPicturesAreAttachedAndEveryDropIsTaken)
{
    const Note note = store(makeNote(u"Drop here"_s));
    show(note);
    pane->beginEditing();
    QWidget *target = pane->editForm()->editor()->viewport();
    auto dropOnto = [&](const QString &file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    };
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString picture = dir.filePath(u"green.png"_s);
    ASSERT_TRUE(image.save(picture));
    EXPECT_TRUE(dropOnto(picture));
    ASSERT_TRUE(waitUntil([&] { return stored(note.id).screenshots.size() == 1; }));

    QFile text(dir.filePath(u"words.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(dropOnto(text.fileName()));
    QTest::qWait(200);
    EXPECT_EQ(stored(note.id).screenshots.size(), 1);
    EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"Drop here"_s);
}

// The pane repaints for a new appearance; an edit in progress stays open with its text.
TEST_F(DetailPaneTest, ChangingTheAppearanceKeepsAnEditOpen)
{
    show(store(makeNote(u"Text"_s)));
    pane->beginEditing();
    typeAtEnd(u" more"_s);
    Settings::shared().setValue(Appearance::appearanceKey, u"dark"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->isEditing());
    EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"Text more"_s);
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}

// Shown or in an edit, a pane switched to the other appearance looks as if it had been made
// there: nothing keeps a colour of the appearance it was made in.
TEST_F(DetailPaneTest, AnAppearanceChangeRestylesThePaneInPlace)
{
    Note note = makeNote(u"We should review the design for the release and then update the customers."_s);
    note.title = u"Release planning"_s;
    note = store(note);
    pane.reset();
    for (const bool editing : {false, true}) {
        const auto make = [&]() -> std::unique_ptr<QWidget> {
            auto made = std::make_unique<VellicotDetailPane>(*app);
            made->resize(820, 700);
            made->setNote(note);
            if (editing)
                made->beginEditing();
            return made;
        };
        const QString name = editing ? u"detail-editing"_s : u"detail"_s;
        EXPECT_EQ(restyle::restyledDifference(name, u"light"_s, u"dark"_s, make), 0) << editing;
        EXPECT_EQ(restyle::restyledDifference(name, u"dark"_s, u"light"_s, make), 0) << editing;
    }
    restyle::setAppearance(u"system"_s);
}

// The main window builds its content anew on a change of appearance: a pane that goes away
// while editing keeps what was changed.
TEST_F(DetailPaneTest, APaneClosedWhileEditingKeepsTheEdits)
{
    const Note note = store(makeNote(u"Before"_s));
    show(note);
    pane->beginEditing();
    typeAtEnd(u" after"_s);
    pane.reset();
    ASSERT_TRUE(waitUntil([&] { return stored(note.id).transcriptClean == u"Before after"_s; }));
}

// Edits kept as the pane leaves the note, or as its window hides, that cannot be written are
// said, in the pane the user looks at then: the note gone meanwhile (deleted behind the pane),
// or the file refusing the write. A hidden window's edit stays open, and is kept again when
// the pane next leaves the note.
TEST_F(DetailPaneTest, AKeptEditThatCannotBeWrittenIsSaid)
{
    struct Row
    {
        const char *name;
        bool noteGone;   // else the write is refused
        bool hideWindow; // else another note is shown
        const char16_t *said;
    };
    const Row rows[] = {
        {"note gone, another note", true, false,
         u"Your changes to the previous note could not be saved: it no longer exists."},
        {"note gone, window hidden", true, true, u"Could not save the note: it no longer exists."},
        {"write refused, another note", false, false,
         u"Your changes to the previous note could not be saved: disk is full"},
        {"write refused, window hidden", false, true, u"Could not save the note: disk is full"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Note note = store(makeNote(u"Draft"_s));
        const Note other = store(makeNote(u"Other"_s));
        show(note);
        pane->beginEditing();
        typeAtEnd(u" KEEPTYPED"_s);
        const std::string id = note.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
        if (row.noteGone)
            openDatabaseFile(dir.filePath(u"vellicot.sqlite"_s))
                .exec("DELETE FROM note WHERE id = '" + id + "'");
        else
            refuseWrites();
        if (row.hideWindow)
            pane->hide();
        else
            show(other);
        ASSERT_TRUE(waitUntil([&] { return !pane->errorText().isEmpty(); })) << "nothing was said";
        EXPECT_TRUE(pane->errorText().startsWith(QString::fromUtf16(row.said)))
            << pane->errorText().toStdString();
        if (!row.noteGone)
            allowWrites();
        if (row.hideWindow) {
            pane->show();
            EXPECT_TRUE(pane->isEditing());
            EXPECT_EQ(pane->editForm()->editor()->toPlainText(), u"Draft KEEPTYPED"_s);
            show(other);
            if (!row.noteGone) {
                EXPECT_TRUE(waitUntil([&] {
                    return stored(note.id).transcriptClean == u"Draft KEEPTYPED"_s;
                })) << "the edit was not kept again";
            }
        }
        ASSERT_TRUE(finish(app->noteStore()->reloadNotes()));
        pane->setNote(std::nullopt);
    }
}

// While its Save is written the form takes nothing, and shows it: its texts muted, its toolbar,
// category and buttons faded, the keyboard kept in the pane rather than handed on to the next
// control of the window. A Save that fails gives the form back with the keyboard where it was:
// in the editor, or on Save where the keyboard pressed it (Tab to Save, Space). Save pressed from the
// keyboard lost the focus, and its failure did not give it back. Pictures: build/shots/detail-saving-*.png.
TEST_F(DetailPaneTest, TheFormTakesNothingWhileItsSaveIsWritten)
{
    struct Row
    {
        const char *name;
        bool fromTheKeyboard;
    };
    for (const Row &row :
         {Row{"Save clicked while typing", false}, Row{"Save pressed from the keyboard", true}}) {
        SCOPED_TRACE(row.name);
        const Note note = store(makeNote(u"Draft"_s));
        show(note);
        pane->activateWindow();
        pane->beginEditing();
        typeAtEnd(u" two"_s);
        NoteEditorView *editor = pane->editForm()->editor();
        ASSERT_EQ(pane->focusWidget(), editor);
        auto *save = pane->findChild<QAbstractButton *>(u"save"_s);
        QWidget *focused = editor;
        if (row.fromTheKeyboard) {
            save->setFocus(Qt::TabFocusReason);
            focused = save;
        }
        std::optional<QCoro::Task<>> saving;
        {
            testsupport::HeldWrites held(*app->noteStore());
            refuseWrites();
            if (row.fromTheKeyboard)
                QTest::keyClick(save, Qt::Key_Space);
            else
                saving.emplace(pane->saveEdits());
            EXPECT_FALSE(pane->editForm()->isEnabled());
            EXPECT_FALSE(pane->editCategoryChip()->isEnabled());
            EXPECT_FALSE(pane->findChild<QAbstractButton *>(u"cancel"_s)->isEnabled());
            EXPECT_FALSE(save->isEnabled());
            EXPECT_EQ(pane->focusWidget(), pane.get());
            ASSERT_TRUE(pane->focusWidget());
            QTest::keyClicks(pane->focusWidget(), u" three"_s);
            EXPECT_EQ(editor->toPlainText(), u"Draft two"_s);
            if (!row.fromTheKeyboard) {
                for (const char *look : {"light", "dark"}) {
                    Settings::shared().setValue(Appearance::appearanceKey, QString::fromLatin1(look));
                    QCoreApplication::processEvents();
                    pane->grab().save(restyle::shotPath(u"detail-saving-%1"_s.arg(QLatin1StringView(look))));
                }
                Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
            }
            held.release();
            if (saving)
                ASSERT_TRUE(finish(std::move(*saving)));
            else
                ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
        }
        EXPECT_TRUE(pane->isEditing());
        EXPECT_TRUE(pane->errorText().contains(u"disk is full"_s)) << pane->errorText().toStdString();
        EXPECT_TRUE(pane->editForm()->isEnabled());
        EXPECT_EQ(pane->focusWidget(), focused);
        typeAtEnd(u" three"_s);
        allowWrites();
        ASSERT_TRUE(finish(pane->saveEdits()));
        EXPECT_FALSE(pane->isEditing());
        EXPECT_EQ(stored(note.id).transcriptClean, u"Draft two three"_s);
    }
}

// A category picked on the saved toast while an edit of that note stays open, after the edit
// was kept (its window hidden): Cancel puts back what the keep wrote, the words, and leaves the
// toast's category, with the source it came with, whether the form changed the category or
// not, and also when the toast picked the very category the keep wrote. Cancel put back the
// category as it was before the edit, or at least its source, which made the toast's pick the
// categoriser's; a pick of the category the keep wrote was undone, told apart by value alone.
TEST_F(DetailPaneTest, ACategoryPickedOnTheToastStaysThroughCancel)
{
    struct Row
    {
        const char *name;
        std::optional<NoteCategory> formPicks;
        bool toastPicksTheKeptOne;
    };
    const Row rows[] = {
        {"the form left the category, another one on the toast", std::nullopt, false},
        {"the form changed the category, another one on the toast", NoteCategory::reference, false},
        {"the form left the category, the same one on the toast", std::nullopt, true},
        {"the form changed the category, the same one on the toast", NoteCategory::reference, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(record());
        ASSERT_NO_FATAL_FAILURE(stopAndProcess());
        ASSERT_TRUE(app->recordingState().is(RecordingState::Kind::saved));
        const Note captured = stored(savedNote().id);
        ASSERT_EQ(captured.categorySource, CategorySource::aiAuto);
        const NoteCategory kept = row.formPicks.value_or(captured.category);
        const NoteCategory other = kept == NoteCategory::journal ? NoteCategory::idea : NoteCategory::journal;
        const NoteCategory picked = row.toastPicksTheKeptOne ? kept : other;
        show(captured);
        pane->beginEditing();
        typeAtEnd(u" KEEPTYPED"_s);
        if (row.formPicks)
            pane->setEditCategory(AnyCategory::system(*row.formPicks));
        pane->hide();
        ASSERT_TRUE(waitUntil([&] { return stored(captured.id).transcriptClean.endsWith(u" KEEPTYPED"_s); }));
        pane->show();
        ASSERT_TRUE(finish(app->changeSavedNoteCategory(AnyCategory::system(picked))));
        ASSERT_TRUE(pane->isEditing());
        pane->cancelEditing();
        // Writes land in the order they were handed over: this one after the put-back.
        ASSERT_TRUE(finish(app->noteStore()->modifyNote(captured.id, [](Note &) {})));
        const Note after = stored(captured.id);
        EXPECT_EQ(after.transcriptClean, captured.transcriptClean);
        EXPECT_EQ(after.title, captured.title);
        EXPECT_EQ(after.category, picked);
        EXPECT_EQ(after.categorySource, CategorySource::userOverridden);
        EXPECT_EQ(pane->note()->category, picked);
        app->dismissSaved();
    }
}

// Share hands the note to the mail client inside the address, which the desktop's opener takes
// as one argument. A note longer than an address can carry is refused with its reason: the
// opener refused the address, which read as if no mail client were set up.
TEST_F(DetailPaneTest, ShareSaysWhenANoteIsTooLongToMail)
{
    const QString sentence = u"Call the printer about the proofs and the invoice. "_s;
    for (const int repeats : {4000, 100000}) {
        SCOPED_TRACE(repeats);
        show(store(makeNote(sentence.repeated(repeats).trimmed())));
        pane->shareTranscript();
        EXPECT_EQ(pane->errorText(),
                  u"This note is too long to share by e-mail. Copy or Export it instead."_s);
    }
}

// The raw transcript of a long note is laid out once it comes near the view, which can be while
// Qt shows the pane's widgets: notes like that open one after another without a crash.
TEST_F(DetailPaneTest, NotesWhoseOriginalWaitsToBeLaidOutOpenOneAfterAnother)
{
    const QString sentence = u"Call the printer about the proofs and the invoice. "_s;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        show(store(makeNote(sentence.repeated(4000 + i).trimmed())));
        ASSERT_TRUE(pane->transcriptCard());
    }
}
