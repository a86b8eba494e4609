#include "TestPrinters.h"
#include "views/main/ViewsFixture.h"

#include "model/AnyCategory.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"
#include "views/detail/CardText.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"

#include <QAbstractTextDocumentLayout>
#include <QLayout>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The "Original transcript" box's padding: its text starts this far inside it.
constexpr int boxInset = 16;

enum class NoteText { oneLine, manyLines, richManyLines };

struct WindowNote
{
    const char *name;
    QSize window;
    NoteText text;
};

void PrintTo(const WindowNote &row, std::ostream *out)
{
    *out << row.name;
}

const QString oneLine = u"Canada is a country of lakes, long winters and short summers."_s;

QString manyLines()
{
    QString text;
    for (int i = 1; i <= 14; ++i)
        text += u"Point %1: the pricing page still shows last year's plans, the onboarding emails go "
                "out twice for some people and the export stalls on long notes. "_s.arg(i);
    return text.trimmed();
}

// Runs xdotool while the event loop goes on, so that the window sees the pointer's moves as
// they come, timers included; true when it ended well.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    if (!process.waitForStarted(5000))
        return false;
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList moveTo(QPoint global)
{
    return {u"mousemove"_s, QString::number(global.x()), QString::number(global.y())};
}

// What is off in a text that should sit still in its place: empty when its document is laid
// out at its width, it is exactly as tall as that document, it shows the document from its
// top left corner, and every line starts at the text's left edge.
std::string offItsPlace(const CardText *text)
{
    QStringList off;
    const QTextDocument *document = text->document();
    const QSize viewport = text->viewport()->size();
    if (text->viewport()->geometry().topLeft() != QPoint(0, 0))
        off.append(u"the viewport starts at %1,%2"_s.arg(text->viewport()->x()).arg(text->viewport()->y()));
    if (document->textWidth() != viewport.width())
        off.append(
            u"laid out %1 wide in a viewport %2 wide"_s.arg(document->textWidth()).arg(viewport.width()));
    if (document->size().width() > viewport.width())
        off.append(u"%1 wide in a viewport %2 wide"_s.arg(document->size().width()).arg(viewport.width()));
    if (viewport.height() != qCeil(document->size().height()))
        off.append(u"%1 high in a viewport %2 high"_s.arg(document->size().height()).arg(viewport.height()));
    if (text->horizontalScrollBar()->value() != 0 || text->verticalScrollBar()->value() != 0)
        off.append(u"scrolled inside by %1,%2"_s.arg(text->horizontalScrollBar()->value())
                       .arg(text->verticalScrollBar()->value()));
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const qreal left = layout->blockBoundingRect(block).left() + lines->lineAt(i).x() -
                text->horizontalScrollBar()->value();
            if (left != 0)
                off.append(u"line %1 of \"%2\" starts at %3"_s.arg(i).arg(block.text().left(20)).arg(left));
        }
    }
    return off.join(u"; "_s).toStdString();
}

// Whether every layout under `root` has placed its widgets at the size its widget has now: a
// layout told of a change places them once its request comes round, a level a turn.
bool layoutsAtRest(const QWidget *root)
{
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets.append(child);
    return std::ranges::all_of(widgets, [](const QWidget *widget) {
        const QLayout *layout = widget->layout();
        if (!widget->isVisible() || !layout)
            return true;
        const bool entire = widget->testAttribute(Qt::WA_LayoutOnEntireRect);
        return layout->geometry() == (entire ? widget->rect() : widget->contentsRect());
    });
}

// The reading texts of the detail pane in the real main window on the X display, moved by the
// real pointer.
class ReadingTextInWindow : public ViewsFixture, public ::testing::WithParamInterface<WindowNote>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        Note shown = note(GetParam().text == NoteText::oneLine ? oneLine : manyLines(), clock.now());
        if (GetParam().text == NoteText::richManyLines) {
            RichTextFormat heading;
            heading.pointSize = RichTextFormat::headingSize;
            heading.bold = true;
            RichTextFormat bold;
            bold.bold = true;
            RichTextDocument rich;
            rich.appendText(u"Launch review"_s, heading);
            rich.appendParagraph();
            rich.appendText(u"Before Friday: "_s, bold);
            rich.appendText(manyLines(), {});
            shown.formattedTranscriptData = RtfWriter::write(rich);
        }
        shown = save(shown);
        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->setDetailPaneFactory(detailPaneFactory(*app));
        view->resize(GetParam().window);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->state().selectCategory(std::nullopt);
        view->state().setSelectedNoteID(shown.id);
        ASSERT_TRUE(waitUntil([&] { return view->detailPane() && card(); }));
        scroll = view->detailPane()->findChild<QScrollArea *>();
        original = card()->findChild<CardText *>(u"originalTranscript"_s);
        transcript = card()->findChildren<CardText *>().first();
        ASSERT_NE(transcript, original);
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        // The nested layouts take a few more passes to come to rest.
        waitUntil([] { return false; }, 300);
        ASSERT_EQ(view->size(), GetParam().window);
        if (GetParam().text != NoteText::oneLine) {
            ASSERT_GT(paneBar()->maximum(), 0) << "a pane that scrolls";
        }
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    TranscriptCard *card() const
    {
        return static_cast<VellicotDetailPane *>(view->detailPane())->transcriptCard();
    }

    QScrollBar *paneBar() const { return scroll->verticalScrollBar(); }

    bool settled() const
    {
        const QList<CardText *> texts = card()->findChildren<CardText *>();
        return std::ranges::all_of(texts, [](const CardText *text) {
            return !text->isWaitingToBeSeen() && text->height() == text->heightForWidth(text->width());
        });
    }

    // Scrolls the pane so that the text's top sits a little below the top of what shows.
    void bringIntoView(const CardText *text)
    {
        const int top = text->mapTo(scroll->widget(), QPoint(0, 0)).y();
        paneBar()->setValue(top - 20);
        QCoreApplication::processEvents();
    }

    // A point on the text's first line as it now shows, in screen coordinates.
    QPoint firstLine(const CardText *text, int x = 4) const
    {
        const QTextLine line = text->document()->firstBlock().layout()->lineAt(0);
        return text->viewport()->mapToGlobal(QPoint(x, int(line.y() + line.height() / 2)));
    }

    // Where the pointer leaves the pane's visible part at its bottom, well inside the window.
    QPoint belowThePane(const CardText *text) const
    {
        const QWidget *shown = scroll->viewport();
        const QPoint bottom = shown->mapToGlobal(QPoint(0, shown->height() + 24));
        return {text->mapToGlobal(QPoint(text->width() / 2, 0)).x(), bottom.y()};
    }

    void saveShots(const QString &name)
    {
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            setAppearance(look);
            waitUntil([] { return false; }, 100);
            shot(*view, u"reading-text-%1-%2-%3"_s.arg(name, QString::fromLatin1(GetParam().name), look));
        }
        setAppearance(u"light"_s);
    }

    std::unique_ptr<MainWindowView> view;
    QScrollArea *scroll = nullptr;
    CardText *original = nullptr;
    CardText *transcript = nullptr;
};

TEST_P(ReadingTextInWindow, EachTextIsExactlyAsTallAsItsLinesAndStartsAtItsInset)
{
    for (const CardText *text : card()->findChildren<CardText *>()) {
        SCOPED_TRACE(text->toPlainText().left(30).toStdString());
        EXPECT_EQ(offItsPlace(text), "");
    }
    const QWidget *box = original->parentWidget();
    EXPECT_EQ(original->mapTo(box, QPoint(0, 0)).x(), boxInset);
    EXPECT_EQ(transcript->mapTo(card(), QPoint(0, 0)).x(), 0);
}

// The wheel over either text scrolls the pane, also with Ctrl held (which zooms a free
// standing read-only text): the text keeps its place and its size inside its box.
// A note opened shows from its top, wherever the note before it was scrolled to; the note shown
// given a new value (a new category, a save) stays where it is being read.
TEST_P(ReadingTextInWindow, AnOpenedNoteShowsFromItsTop)
{
    if (GetParam().text == NoteText::oneLine)
        GTEST_SKIP() << "a note that does not scroll";
    auto *pane = static_cast<VellicotDetailPane *>(view->detailPane());
    const QUuid first = pane->note()->id;
    const Note second = save(note(u"Book the hall. "_s + manyLines(), clock.now().addSecs(-60)));
    struct Case
    {
        const char *name;
        std::function<void()> act;
        std::function<bool()> done;
        bool fromTheTop;
    };
    const Case cases[] = {
        {"another note", [&] { view->state().setSelectedNoteID(second.id); },
         [&] { return card()->noteId() == second.id; }, true},
        {"a new category", [&] { pane->setCategory(AnyCategory::system(NoteCategory::idea)); },
         [&] { return pane->note()->category == NoteCategory::idea; }, false},
        {"a save",
         [&] {
             pane->beginEditing();
             QTest::keyClicks(pane->editForm()->editor(), u"Done. "_s);
             pane->saveEdits();
         },
         [&] { return !pane->isEditing() && pane->note()->transcriptClean.startsWith(u"Done."_s); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->state().setSelectedNoteID(first);
        ASSERT_TRUE(waitUntil(
            [&] { return card()->noteId() == first && settled() && layoutsAtRest(scroll->widget()); }));
        paneBar()->setValue(paneBar()->maximum() / 2);
        const int readAt = paneBar()->value();
        ASSERT_GT(readAt, 0);
        c.act();
        ASSERT_TRUE(waitUntil([&] { return c.done() && settled() && layoutsAtRest(scroll->widget()); }));
        EXPECT_EQ(paneBar()->value(), c.fromTheTop ? 0 : readAt);
    }
}

TEST_P(ReadingTextInWindow, TheWheelOverATextScrollsThePane)
{
    for (CardText *text : {transcript, original}) {
        SCOPED_TRACE(text == original ? "the original transcript" : "the transcript");
        bringIntoView(text);
        const int before = paneBar()->value();
        const std::string font = text->document()->defaultFont().toString().toStdString();
        ASSERT_TRUE(xdotool(moveTo(firstLine(text, text->width() / 2)) +
                            QStringList{u"click"_s, u"--repeat"_s, u"3"_s, u"--delay"_s, u"40"_s, u"5"_s}));
        waitUntil([&] { return paneBar()->value() != before; }, 1000);
        EXPECT_EQ(offItsPlace(text), "");
        if (before < paneBar()->maximum()) {
            EXPECT_GT(paneBar()->value(), before) << "the pane scrolls down";
        }

        bringIntoView(text);
        ASSERT_TRUE(xdotool(moveTo(firstLine(text, text->width() / 2)) +
                            QStringList{u"keydown"_s, u"ctrl"_s, u"click"_s, u"4"_s, u"keyup"_s, u"ctrl"_s}));
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(text->document()->defaultFont().toString().toStdString(), font) << "no zoom";
        EXPECT_TRUE(settled());
        EXPECT_EQ(offItsPlace(text), "");
    }
    saveShots(u"wheel"_s);
}

// A drag-select run past a text's right edge selects to the line's end and moves nothing: the
// text looks as it did, its first letters in place. Run past the bottom of what the pane
// shows, it scrolls the pane and selects on into the lines that come up.
TEST_P(ReadingTextInWindow, ADragSelectPastATextScrollsOnlyThePane)
{
    for (CardText *text : {transcript, original}) {
        SCOPED_TRACE(text == original ? "the original transcript" : "the transcript");
        bringIntoView(text);
        const QImage still = text->grab().toImage();
        const QPoint start = firstLine(text);
        const QPoint pastTheRight = start + QPoint(text->width() + 80, 0);
        ASSERT_TRUE(xdotool(moveTo(start) + QStringList{u"mousedown"_s, u"1"_s} +
                            moveTo(start + QPoint(20, 0)) + moveTo(pastTheRight) +
                            QStringList{u"sleep"_s, u"0.6"_s, u"mouseup"_s, u"1"_s}));
        waitUntil([] { return false; }, 100);
        EXPECT_TRUE(text->textCursor().hasSelection());
        EXPECT_EQ(offItsPlace(text), "");
        // Without the selection (its end stays where it is), the text shows as before.
        QTextCursor cursor = text->textCursor();
        cursor.clearSelection();
        text->setTextCursor(cursor);
        EXPECT_TRUE(text->grab().toImage() == still) << "the text moved inside its box";

        if (GetParam().text == NoteText::oneLine)
            continue;
        bringIntoView(text);
        const int before = paneBar()->value();
        const QPoint press = firstLine(text);
        const int unscrolledEnd =
            text->cursorForPosition(text->viewport()->mapFromGlobal(belowThePane(text))).position();
        ASSERT_TRUE(xdotool(moveTo(press) + QStringList{u"mousedown"_s, u"1"_s} +
                            moveTo(press + QPoint(0, 20)) + moveTo(belowThePane(text)) +
                            QStringList{u"sleep"_s, u"0.8"_s, u"mouseup"_s, u"1"_s}));
        waitUntil([] { return false; }, 100);
        EXPECT_GT(paneBar()->value(), before) << "the pane scrolls down";
        EXPECT_GT(text->textCursor().selectionEnd(), unscrolledEnd)
            << "the selection reaches the lines that came up";
        EXPECT_EQ(offItsPlace(text), "");
    }
    saveShots(u"drag"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadingTextInWindow,
    ::testing::Values(WindowNote{"760x640-one-line", {760, 640}, NoteText::oneLine},
                      WindowNote{"760x640-many-lines", {760, 640}, NoteText::manyLines},
                      WindowNote{"760x640-rich-many-lines", {760, 640}, NoteText::richManyLines},
                      WindowNote{"1100x720-one-line", {1100, 720}, NoteText::oneLine},
                      WindowNote{"1100x720-many-lines", {1100, 720}, NoteText::manyLines},
                      WindowNote{"1100x720-rich-many-lines", {1100, 720}, NoteText::richManyLines}),
    testsupport::RowTestName());

} // namespace
