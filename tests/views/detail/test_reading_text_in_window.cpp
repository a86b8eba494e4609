#include "LayoutsAtRest.h"
#include "TestPrinters.h"
#include "views/main/ViewsFixture.h"

#include "model/AnyCategory.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"
#include "views/detail/CardText.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Counts the events of one type the application delivers, wherever they go.
class DeliveredEvents : public QObject
{
public:
    explicit DeliveredEvents(QEvent::Type type)
        : m_type(type)
    {
        qApp->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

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
// they come, timers included; true when it ended well. One that has not ended in time is
// stopped: it has not done what it was asked.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    if (!process.waitForStarted(5000))
        return false;
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList moveTo(QPoint global)
{
    return {u"mousemove"_s, QString::number(global.x()), QString::number(global.y())};
}

// The presses of the pointer's buttons the application has had since this was made. xdotool
// ends once it has sent its events, which the application may take in later: until the press
// of a gesture has come in, no button is down there either.
class ButtonPresses : public QObject
{
public:
    ButtonPresses() { qApp->installEventFilter(this); }
    ~ButtonPresses() override { qApp->removeEventFilter(this); }

    // Whether the gesture is over as far as the application has heard: its press has come in,
    // and its release too.
    bool pressedAndUp() const { return m_presses > 0 && QGuiApplication::mouseButtons() == Qt::NoButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press reaches its window once, and then the widgets under the pointer.
        if (event->type() == QEvent::MouseButtonPress && qobject_cast<QWindow *>(watched))
            ++m_presses;
        return false;
    }

private:
    int m_presses = 0;
};

// Runs a gesture of the pointer and waits until the application has had its press and release.
bool pointerGesture(const QStringList &arguments)
{
    const ButtonPresses presses;
    return xdotool(arguments) && waitUntil([&] { return presses.pressedAndUp(); });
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
        ASSERT_TRUE(
            waitUntil([&] { return view->size() == GetParam().window && layoutsAtRest(scroll->widget()); }));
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
            ASSERT_TRUE(waitUntil([&] { return settled() && layoutsAtRest(scroll->widget()); }));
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
        const DeliveredEvents wheels(QEvent::Wheel);
        ASSERT_TRUE(xdotool(moveTo(firstLine(text, text->width() / 2)) +
                            QStringList{u"keydown"_s, u"ctrl"_s, u"click"_s, u"4"_s, u"keyup"_s, u"ctrl"_s}));
        ASSERT_TRUE(waitUntil([&] { return wheels.count() > 0; }));
        QCoreApplication::processEvents();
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
        ASSERT_TRUE(pointerGesture(moveTo(start) + QStringList{u"mousedown"_s, u"1"_s} +
                                   moveTo(start + QPoint(20, 0)) + moveTo(pastTheRight) +
                                   QStringList{u"sleep"_s, u"0.6"_s, u"mouseup"_s, u"1"_s}));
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
        ASSERT_TRUE(pointerGesture(moveTo(press) + QStringList{u"mousedown"_s, u"1"_s} +
                                   moveTo(press + QPoint(0, 20)) + moveTo(belowThePane(text)) +
                                   QStringList{u"sleep"_s, u"0.8"_s, u"mouseup"_s, u"1"_s}));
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

// Dictation of about `length` characters in one paragraph, each sentence numbered, as a plain
// note's display text is.
QString numberedSentences(qsizetype length)
{
    QString text;
    text.reserve(length + 100);
    for (int i = 1; text.size() < length; ++i)
        text += u"Sentence %1 of the plan goes on about the launch, the budget and the hall. "_s.arg(i);
    text.chop(1);
    return text;
}

// A character of a text where the pane's view shows it, and whether its line is drawn there.
struct SeenCharacter
{
    CardText *text = nullptr;
    int position = -1;
    int lineTop = 0; // in the view
    bool shown = false;
};

// A note of hundreds of thousands of characters and more in the real main window, which the
// window manager gives its new widths.
class LongTextInWindow : public ViewsFixture
{
protected:
    static constexpr QSize window{1280, 800};
    // Megabytes of text are worked out and laid out for seconds, for longer on a busy machine.
    static constexpr int megabytesOfWorkMs = 300000;

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    void open(const QString &text, const QByteArray &formatted = {})
    {
        Note stored = note(text, clock.now());
        if (!formatted.isEmpty())
            stored.formattedTranscriptData = formatted;
        const Note shown = save(stored);
        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->setDetailPaneFactory(detailPaneFactory(*app));
        view->resize(window);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(waitUntil([&] { return view->size() == window; }));
        view->state().selectCategory(std::nullopt);
        view->state().setSelectedNoteID(shown.id);
        ASSERT_TRUE(waitUntil([&] { return view->detailPane() && card(); }));
        scroll = view->detailPane()->findChild<QScrollArea *>();
        ASSERT_TRUE(waitUntil([&] { return !card()->isPreparing() && !transcriptTexts().isEmpty(); },
                              megabytesOfWorkMs));
    }

    TranscriptCard *card() const
    {
        return static_cast<VellicotDetailPane *>(view->detailPane())->transcriptCard();
    }

    QScrollBar *paneBar() const { return scroll->verticalScrollBar(); }

    QList<CardText *> transcriptTexts() const
    {
        QList<CardText *> texts = card()->findChildren<CardText *>();
        texts.removeIf([](const CardText *text) { return text->objectName() == u"originalTranscript"_s; });
        return texts;
    }

    QList<CardText *> originalTexts() const
    {
        QList<CardText *> texts = card()->findChildren<CardText *>();
        texts.removeIf([](const CardText *text) { return text->objectName() != u"originalTranscript"_s; });
        return texts;
    }

    bool transcriptWhole() const
    {
        const QList<CardText *> texts = transcriptTexts();
        return std::ranges::none_of(texts, [](const CardText *text) { return text->isShowingInTurns(); });
    }

    // Waits until all of each text has come in, scrolling to those that wait to be seen.
    void comeIn(const QList<CardText *> &texts)
    {
        for (CardText *text : texts) {
            if (text->isWaitingToBeSeen())
                readAt(text, 0);
            ASSERT_TRUE(waitUntil([&] { return !text->isWaitingToBeSeen() && !text->isShowingInTurns(); },
                                  megabytesOfWorkMs));
        }
    }

    // Presses keys in the text that has the keyboard, as the window would hand them to it.
    static void pressInFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }

    QRect inView(const QWidget *widget) const
    {
        return {widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size()};
    }

    // The character of the transcript at the height `y` of the view, at the left end of its line.
    SeenCharacter seenAt(int y) const
    {
        for (CardText *text : transcriptTexts()) {
            const QRect rect = inView(text);
            if (!text->isVisible() || y < rect.top() || y > rect.bottom())
                continue;
            const QPoint point = text->viewport()->mapFrom(scroll->viewport(), QPoint(rect.left() + 2, y));
            SeenCharacter seen{text, text->cursorForPosition(point).position()};
            seen.lineTop = lineTop(text, seen.position);
            // Between two lines the character found starts the lower one.
            seen.shown = qAbs(y - seen.lineTop) < lineHeight(text);
            return seen;
        }
        return {};
    }

    // The top of the line holding `position` in the view.
    int lineTop(CardText *text, int position) const
    {
        QTextCursor cursor(text->document());
        cursor.setPosition(position);
        return text->viewport()->mapTo(scroll->viewport(), text->cursorRect(cursor).topLeft()).y();
    }

    // From the top of one line to the top of the next, in a paragraph laid out.
    static int lineHeight(const CardText *text)
    {
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            if (lines->lineCount() > 2)
                return qCeil(lines->lineAt(2).y() - lines->lineAt(1).y());
        }
        return 0;
    }

    // Scrolls the pane so that the text's line `y` pixels below its top is at the top of the view,
    // once the pane reaches that far.
    void readAt(CardText *text, int y)
    {
        ASSERT_TRUE(waitUntil([&] {
            const int wanted = text->mapTo(scroll->widget(), QPoint(0, y)).y();
            paneBar()->setValue(wanted);
            return paneBar()->value() == wanted;
        }));
    }

    int viewHeight() const { return scroll->viewport()->height(); }

    // How many views high the laid-out part of a text is.
    int laidOutScreens(const CardText *text) const
    {
        return qFloor(text->document()->size().height() / viewHeight());
    }

    // Selects the lines in the middle third of the view.
    void selectInView()
    {
        const SeenCharacter from = seenAt(viewHeight() / 3);
        const SeenCharacter to = seenAt(2 * viewHeight() / 3);
        ASSERT_TRUE(from.shown && to.shown && from.text == to.text);
        QTextCursor cursor(from.text->document());
        cursor.setPosition(from.position);
        cursor.setPosition(to.position + 5, QTextCursor::KeepAnchor);
        from.text->setTextCursor(cursor);
        selected = from.text;
        selection = {cursor.selectionStart(), cursor.selectionEnd()};
    }

    // What is off in the view from what it showed when `top` and `bottom` were noted: the top
    // line is where it was, within a line; the bottom one has moved no further than the lines
    // above it rewrapped, two lines; the top and bottom lines of the view are drawn; the
    // selection is what it was.
    std::string offFromWhatWasRead(const SeenCharacter &top, const SeenCharacter &bottom) const
    {
        QStringList off;
        const SeenCharacter nowTop = seenAt(2);
        const SeenCharacter nowBottom = seenAt(viewHeight() - 3);
        if (!nowTop.shown)
            off.append(u"nothing drawn at the top of the view"_s);
        if (!nowBottom.shown)
            off.append(u"nothing drawn at the bottom of the view"_s);
        const int line = lineHeight(top.text);
        const int topMoved = lineTop(top.text, top.position) - top.lineTop;
        if (qAbs(topMoved) > line)
            off.append(u"the top line moved by %1 px (a line is %2)"_s.arg(topMoved).arg(line));
        const int bottomMoved = lineTop(bottom.text, bottom.position) - bottom.lineTop;
        if (qAbs(bottomMoved) > 2 * line)
            off.append(u"the bottom line moved by %1 px"_s.arg(bottomMoved));
        const QTextCursor cursor = selected ? selected->textCursor() : QTextCursor();
        if (selected && std::pair{cursor.selectionStart(), cursor.selectionEnd()} != selection)
            off.append(u"selected %1-%2, not %3-%4"_s.arg(cursor.selectionStart())
                           .arg(cursor.selectionEnd())
                           .arg(selection.first)
                           .arg(selection.second));
        return off.join(u"; "_s).toStdString();
    }

    // Gives the window a new width, as one step of a drag on its edge comes in: the window
    // manager resizes it, and what that turn posts is done, nothing more.
    void resizeTo(int width)
    {
        const int textWidth = transcriptTexts().first()->width();
        view->resize(width, window.height());
        ASSERT_TRUE(waitUntil(
            [&] { return view->width() == width && transcriptTexts().first()->width() != textWidth; }));
        QCoreApplication::sendPostedEvents();
    }

    void saveShots(const QString &name)
    {
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            setAppearance(look);
            QCoreApplication::sendPostedEvents();
            shot(*view, u"long-text-%1-%2"_s.arg(name, look));
        }
        setAppearance(u"light"_s);
    }

    std::unique_ptr<MainWindowView> view;
    QScrollArea *scroll = nullptr;
    CardText *selected = nullptr;
    std::pair<int, int> selection;
};

using testsupport::PrintTo;

struct WidthChange
{
    const char *name;
    qsizetype length;
    bool whileArriving; // the text is still being laid out a part at a time
};

class LongTextGivenANewWidth : public LongTextInWindow, public ::testing::WithParamInterface<WidthChange>
{
};

// A long note read in its middle with a selection, the window narrowed by 30 px at once and
// then widened again over 30 steps of a drag on its edge: at every step the lines the user
// reads stay where they are, within a line, nothing in view goes blank, and the selection
// stays. A note of megabytes does the same while its parts are still coming in.
// Pictures: build/shots/long-text-*.png.
TEST_P(LongTextGivenANewWidth, KeepsTheLinesInViewAndTheSelection)
{
    open(numberedSentences(GetParam().length));
    CardText *first = transcriptTexts().first();
    if (GetParam().whileArriving) {
        ASSERT_TRUE(waitUntil([&] { return laidOutScreens(first) > 3; }));
    } else {
        ASSERT_TRUE(waitUntil([&] { return transcriptWhole() && layoutsAtRest(scroll->widget()); },
                              megabytesOfWorkMs));
    }
    const int laidOut = qCeil(first->document()->size().height());
    readAt(first, GetParam().whileArriving ? laidOut / 3 : first->height() / 2);
    ASSERT_TRUE(waitUntil([&] { return seenAt(2).shown && seenAt(viewHeight() - 3).shown; }));
    selectInView();
    const SeenCharacter top = seenAt(2);
    const SeenCharacter bottom = seenAt(viewHeight() - 3);
    ASSERT_EQ(top.text, first);
    if (GetParam().whileArriving) {
        ASSERT_FALSE(transcriptWhole()) << "the parts have all come in before the window was resized";
    }
    saveShots(u"%1-before"_s.arg(QLatin1StringView(GetParam().name)));

    constexpr int narrowedBy = 30;
    resizeTo(window.width() - narrowedBy);
    EXPECT_EQ(offFromWhatWasRead(top, bottom), "") << "narrowed by " << narrowedBy << " px";
    saveShots(u"%1-narrowed"_s.arg(QLatin1StringView(GetParam().name)));
    for (int step = 1; step <= narrowedBy; ++step) {
        resizeTo(window.width() - narrowedBy + step);
        EXPECT_EQ(offFromWhatWasRead(top, bottom), "") << "step " << step << " of the drag";
        if (HasFailure())
            break;
    }
    ASSERT_TRUE(waitUntil([&] { return transcriptWhole(); }, megabytesOfWorkMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(offFromWhatWasRead(top, bottom), "") << "once all of it is laid out";
}

INSTANTIATE_TEST_SUITE_P(Notes, LongTextGivenANewWidth,
                         ::testing::Values(WidthChange{"600000-characters", 600000, false},
                                           WidthChange{"5-MB-while-it-comes-in", 5000000, true}),
                         testsupport::RowTestName());

// Calls back before each paint of a widget: what it shows then is what the screen gets.
class BeforeEachPaint : public QObject
{
public:
    BeforeEachPaint(QWidget *widget, std::function<void()> call)
        : m_call(std::move(call))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_call();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_call;
};

struct DragWhere
{
    const char *name;
    bool readInTheMiddle; // else the pane is at its top, where no line is noted as read
};

class LongTextWhileTheWindowIsDragged : public LongTextInWindow,
                                        public ::testing::WithParamInterface<DragWhere>
{
protected:
    // What of the pane shows nothing: the header's title or date line narrower than the date
    // line's shortest form (the duration, which the header always keeps room for), its category
    // menu left out (at these widths it fits beside the actions), and the rows of each text in
    // view that no laid-out line of it covers.
    QString blankInPane() const
    {
        QStringList blank;
        const QWidget *title = view->detailPane()->findChild<QWidget *>(u"title"_s);
        const QWidget *dateLine = view->detailPane()->findChild<QWidget *>(u"dateLine"_s);
        for (const QWidget *label : {title, dateLine}) {
            if (!label->isVisible() || label->width() < dateLine->minimumSizeHint().width())
                blank.append(u"the %1 %2 px wide"_s.arg(label->objectName()).arg(label->width()));
        }
        if (!title->parentWidget()
                 ->findChild<CategoryChip *>(QString(), Qt::FindDirectChildrenOnly)
                 ->isVisible())
            blank.append(u"no category menu"_s);
        const int viewBottom = viewHeight();
        if (!paneBar()->isVisible())
            blank.append(u"no scroll bar"_s);
        for (CardText *text : card()->findChildren<CardText *>()) {
            const QRect rect = inView(text);
            if (!text->isVisible() || rect.bottom() < 0 || rect.top() >= viewBottom)
                continue;
            int covered = 0;
            const QAbstractTextDocumentLayout *layout = text->document()->documentLayout();
            for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
                if (!block.isVisible() || block.layout()->lineCount() == 0)
                    continue;
                const QRectF lines = layout->blockBoundingRect(block);
                const int top =
                    text->viewport()->mapTo(scroll->viewport(), QPoint(0, qFloor(lines.top()))).y();
                covered += qMax(0, qMin(top + qCeil(lines.height()), viewBottom) - qMax(top, 0));
            }
            const int uncovered = qMin(rect.bottom() + 1, viewBottom) - qMax(rect.top(), 0) - covered;
            if (uncovered > roundingRows)
                blank.append(u"%1 rows of a text"_s.arg(uncovered));
        }
        return blank.join(u", "_s);
    }

    // A row where a line's box is rounded to whole pixels.
    static constexpr int roundingRows = 2;
};

// While the window's edge is dragged, 30 steps of 10 px, over a note of megabytes laid out
// whole, every frame shows the whole pane: the header's title and date line, the lines of the
// texts in view and the pane's scroll bar. The texts given a new width lay out what the view
// shows of them for the paint that comes with the new size, also at the top of the pane, where
// no line is noted as read; the header places its title beside the row of actions that fits the
// new width, not beside the one that fitted the width before.
TEST_P(LongTextWhileTheWindowIsDragged, ShowsTheWholePaneInEveryFrame)
{
    open(numberedSentences(5000000));
    ASSERT_TRUE(
        waitUntil([&] { return transcriptWhole() && layoutsAtRest(scroll->widget()); }, megabytesOfWorkMs));
    CardText *first = transcriptTexts().first();
    if (GetParam().readInTheMiddle) {
        readAt(first, first->height() / 2);
    }
    ASSERT_TRUE(waitUntil([&] { return blankInPane().isEmpty(); }));

    QStringList blankFrames;
    int frames = 0;
    QSize painted;
    const auto seeFrame = [&] {
        ++frames;
        painted = scroll->viewport()->size();
        const QString blank = blankInPane();
        if (!blank.isEmpty())
            blankFrames.append(u"%1 px wide: %2"_s.arg(view->width()).arg(blank));
    };
    // The pane is painted under each of its parts, the header and the texts' view alike.
    const BeforeEachPaint watchPane(view->detailPane(), seeFrame);
    const BeforeEachPaint watchView(scroll->viewport(), seeFrame);
    constexpr int steps = 30;
    constexpr int stepWidth = 10;
    for (int step = 1; step <= steps; ++step) {
        const int width = window.width() - step * stepWidth;
        // From outside, as a drag on the window's edge comes: Qt paints the window at once when
        // the window manager resizes it, before the turn's posted work.
        ASSERT_TRUE(xdotool({u"windowsize"_s, QString::number(view->winId()), QString::number(width),
                             QString::number(window.height())}));
        ASSERT_TRUE(waitUntil([&] {
            return view->width() == width && painted == scroll->viewport()->size();
        })) << "no frame at "
            << width << " px";
    }
    ASSERT_TRUE(waitUntil([&] { return layoutsAtRest(scroll->widget()); }));
    EXPECT_GE(frames, steps);
    EXPECT_EQ(blankFrames.join(u" | "_s).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Places, LongTextWhileTheWindowIsDragged,
                         ::testing::Values(DragWhere{"atTheTop", false}, DragWhere{"readInTheMiddle", true}),
                         testsupport::RowTestName());

// While the parts of a note of megabytes come in, a turn of the event loop at a time, the lines
// already shown stay where they are: the heights of the parts still to come never move them.
TEST_F(LongTextInWindow, NothingShownMovesWhileThePartsOfALongNoteArrive)
{
    open(numberedSentences(5000000));
    CardText *first = transcriptTexts().first();
    ASSERT_TRUE(waitUntil([&] { return laidOutScreens(first) > 3; }));
    readAt(first, qCeil(first->document()->size().height()) / 3);
    ASSERT_TRUE(waitUntil([&] { return seenAt(2).shown; }));
    selectInView();
    const SeenCharacter top = seenAt(2);
    const SeenCharacter bottom = seenAt(viewHeight() - 3);
    ASSERT_FALSE(transcriptWhole());

    int turns = 0;
    int farthest = 0;
    QStringList off;
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        ++turns;
        const int moved = lineTop(top.text, top.position) - top.lineTop;
        if (qAbs(moved) > qAbs(farthest))
            farthest = moved;
        const std::string now = offFromWhatWasRead(top, bottom);
        if (!now.empty() && off.size() < 5)
            off.append(QString::fromStdString(now));
    });
    everyTurn.start(0);
    ASSERT_TRUE(waitUntil([&] { return transcriptWhole(); }, megabytesOfWorkMs));
    everyTurn.stop();
    EXPECT_GT(turns, 10);
    EXPECT_EQ(farthest, 0) << "the lines in view moved";
    EXPECT_EQ(off.join(u" | "_s).toStdString(), "");
}

// Where a text is the rows of the lines it shows: the position of each row's first character.
// A line that goes on in the row of the line before (the next piece of a long paragraph) starts
// no row.
QList<int> rowStarts(const CardText *text)
{
    QList<int> starts;
    qreal lastRow = -1;
    const QAbstractTextDocumentLayout *layout = text->document()->documentLayout();
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            if (qAbs(top + line.y() - lastRow) < 1)
                continue;
            lastRow = top + line.y();
            starts.append(block.position() + line.textStart());
        }
    }
    return starts;
}

// Where the same text breaks its lines laid out as one paragraph, at the same width, in the
// font it begins in.
QList<int> oneParagraphLineStarts(const CardText *text)
{
    QTextCursor start(text->document());
    start.setPosition(1);
    QTextLayout paragraph(text->writtenText(), start.charFormat().font());
    paragraph.setTextOption(text->document()->defaultTextOption());
    paragraph.beginLayout();
    for (QTextLine line = paragraph.createLine(); line.isValid(); line = paragraph.createLine())
        line.setLineWidth(text->document()->textWidth());
    paragraph.endLayout();
    QList<int> starts;
    for (int i = 0; i < paragraph.lineCount(); ++i)
        starts.append(paragraph.lineAt(i).textStart());
    return starts;
}

// Where two lists of row starts first part, with the rows around it.
std::string firstRowsApart(const QList<int> &shown, const QList<int> &expected)
{
    const auto apart = std::ranges::mismatch(shown, expected);
    if (apart.in1 == shown.end() && apart.in2 == expected.end())
        return {};
    const qsizetype at = apart.in1 - shown.begin();
    const auto around = [at](const QList<int> &rows) {
        QStringList numbers;
        for (const int row : rows.mid(qMax<qsizetype>(0, at - 1), 3))
            numbers.append(QString::number(row));
        return numbers.join(u", "_s);
    };
    return u"rows start at %1 where one paragraph's start at %2"_s.arg(around(shown), around(expected))
        .toStdString();
}

struct LongParagraph
{
    const char *name;
    bool rich; // the note's formatted transcript holds the paragraph
};

class LongParagraphInWindow : public LongTextInWindow, public ::testing::WithParamInterface<LongParagraph>
{
};

// A paragraph of tens of thousands of characters is laid out in pieces, and shows as one: its
// lines break where they are full, also where one piece ends and the next begins, in the
// transcript and in the "Original transcript" box, before and after a new width.
TEST_P(LongParagraphInWindow, BreaksItsLinesOnlyWhereTheyAreFull)
{
    const QString paragraph = numberedSentences(160000);
    open(paragraph,
         GetParam().rich ? RtfWriter::write(RichTextDocument::fromPlainText(paragraph)) : QByteArray());
    ASSERT_EQ(card()->showsRichText(), GetParam().rich);
    auto *original = card()->findChild<CardText *>(u"originalTranscript"_s);
    const auto laidOutWhole = [&] {
        return transcriptWhole() && !original->isWaitingToBeSeen() && !original->isShowingInTurns() &&
            layoutsAtRest(scroll->widget());
    };
    for (const int width : {window.width(), window.width() - 30}) {
        SCOPED_TRACE(width);
        if (view->width() != width)
            resizeTo(width);
        readAt(original, 0);
        ASSERT_TRUE(waitUntil(laidOutWhole, megabytesOfWorkMs));
        for (const CardText *text : {transcriptTexts().first(), original}) {
            SCOPED_TRACE(text == original ? "the original transcript" : "the transcript");
            ASSERT_GT(text->document()->blockCount(), 2) << "a paragraph laid out in pieces";
            // The raw words of the original, each followed by a blank.
            EXPECT_TRUE(text->writtenText() == (text == original ? paragraph + u" "_s : paragraph))
                << "not read back as written";
            EXPECT_EQ(firstRowsApart(rowStarts(text), oneParagraphLineStarts(text)), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LongParagraphInWindow,
                         ::testing::Values(LongParagraph{"plain", false}, LongParagraph{"rich", true}),
                         testsupport::RowTestName());

// A row two pieces of a paragraph share holds the end of the one and the start of the other: a
// drag from the row's start to a word of the second piece selects up to that word.
// Pictures: build/shots/long-text-row-of-two-pieces-*.png.
TEST_F(LongTextInWindow, ADragInTheRowOfTwoPiecesSelectsUpToThePointer)
{
    open(numberedSentences(160000));
    ASSERT_TRUE(
        waitUntil([&] { return transcriptWhole() && layoutsAtRest(scroll->widget()); }, megabytesOfWorkMs));
    CardText *text = transcriptTexts().first();
    const QAbstractTextDocumentLayout *layout = text->document()->documentLayout();
    QTextBlock second = text->document()->begin().next();
    while (second.isValid() &&
           layout->blockBoundingRect(second).top() >= layout->blockBoundingRect(second.previous()).bottom())
        second = second.next();
    ASSERT_TRUE(second.isValid()) << "no piece goes on in the row of the piece before it";
    const QTextLine row = second.layout()->lineAt(0);
    const QRectF rect = layout->blockBoundingRect(second);
    const int rowTop = int(rect.top() + row.y());
    readAt(text, text->viewport()->mapTo(text, QPoint(0, rowTop)).y() - viewHeight() / 2);
    const int rowMiddle = rowTop + int(row.height() / 2);
    const QPoint from = text->viewport()->mapToGlobal(QPoint(2, rowMiddle));
    const int wordX = int(rect.left() + row.cursorToX(row.textLength() / 2));
    const QPoint to = text->viewport()->mapToGlobal(QPoint(wordX, rowMiddle));
    ASSERT_TRUE(pointerGesture(moveTo(from) + QStringList{u"mousedown"_s, u"1"_s} +
                               moveTo(from + QPoint(10, 0)) + moveTo(to) +
                               QStringList{u"mouseup"_s, u"1"_s}));
    ASSERT_TRUE(text->textCursor().hasSelection());
    const QTextCursor selection = text->textCursor();
    EXPECT_LT(selection.selectionStart(), second.position());
    EXPECT_GT(selection.selectionEnd(), second.position())
        << "the selection stops where the first piece ends";
    EXPECT_LT(selection.selectionEnd(), second.position() + row.textLength());
    saveShots(u"row-of-two-pieces"_s);
}

enum class Box { transcript, original };

struct SelectAllCase
{
    const char *name;
    bool whileArriving;
    bool copiedOnceIn = false; // Ctrl+C once all of the texts have come in, not at once
    Box box = Box::transcript;
};

class SelectAllInALongText : public LongTextInWindow, public ::testing::WithParamInterface<SelectAllCase>
{
};

// Ctrl+A in a transcript of megabytes, shown in several texts, selects all of them, and Ctrl+C
// then copies exactly what was selected: the whole transcript, as written. So also while its
// parts are still coming in, the parts that come in after it coming in selected; and so in the
// "Original transcript" box, whose texts come in as they are scrolled to.
TEST_P(SelectAllInALongText, SelectsAndCopiesTheWholeTranscript)
{
    const QString written = numberedSentences(2300000);
    open(written);
    const bool original = GetParam().box == Box::original;
    const QList<CardText *> texts = original ? originalTexts() : transcriptTexts();
    ASSERT_GT(texts.size(), 1) << "a transcript in several texts";
    if (!GetParam().whileArriving) {
        comeIn(texts);
    }
    CardText *first = texts.first();
    first->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    QApplication::clipboard()->clear();

    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    if (GetParam().copiedOnceIn) {
        ASSERT_TRUE(first->isShowingInTurns()) << "all of it came in before Ctrl+A";
        comeIn(texts);
    }
    for (const CardText *text : texts) {
        SCOPED_TRACE(texts.indexOf(text));
        const QTextCursor cursor = text->textCursor();
        QTextCursor end(text->document());
        end.movePosition(QTextCursor::End);
        EXPECT_EQ(cursor.selectionStart(), 0);
        EXPECT_EQ(cursor.selectionEnd(), end.position());
    }
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // The box shows each raw word followed by a blank.
    const QString expected = original ? written + u" "_s : written;
    EXPECT_EQ(copied.size(), expected.size());
    EXPECT_TRUE(copied == expected) << "the copy is not the whole transcript as written";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectAllInALongText,
    ::testing::Values(SelectAllCase{"laidOutWhole", false}, SelectAllCase{"whileItComesIn", true},
                      SelectAllCase{"whileItComesInCopiedOnceIn", true, true},
                      SelectAllCase{"originalWhileItComesInCopiedOnceIn", true, true, Box::original}),
    testsupport::RowTestName());

// What the texts show selected, as a copy gives it: the selection of each, joined as the pieces
// and the texts of one paragraph are, by a blank.
QString shownSelected(const QList<CardText *> &texts)
{
    QStringList selected;
    for (const CardText *text : texts) {
        QString part = text->textCursor().selectedText();
        if (part.isEmpty())
            continue;
        part.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
        part.replace(QChar::Nbsp, QLatin1Char(' '));
        selected.append(part);
    }
    return selected.join(QLatin1Char(' '));
}

enum class Gesture { click, shiftClick };

struct AfterSelectAll
{
    const char *name;
    Gesture gesture;
    bool selectedWhileArriving; // Ctrl+A came while the parts were coming in
    bool leavesSelection;       // something is selected after the gesture
};

class SelectionAfterSelectAll : public LongTextInWindow, public ::testing::WithParamInterface<AfterSelectAll>
{
};

// After Ctrl+A in a transcript shown in several texts, a selection made with the pointer in
// another of them is what shows selected, in every text, and what Ctrl+C then copies: none of
// the others stays highlighted with what a copy leaves out.
TEST_P(SelectionAfterSelectAll, IsWhatShowsSelectedAndWhatCopies)
{
    open(numberedSentences(2300000));
    const QList<CardText *> texts = transcriptTexts();
    ASSERT_GT(texts.size(), 1) << "a transcript in several texts";
    if (!GetParam().selectedWhileArriving) {
        comeIn(texts);
    }
    CardText *first = texts.first();
    first->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    if (GetParam().selectedWhileArriving) {
        ASSERT_TRUE(first->isShowingInTurns()) << "all of it came in before Ctrl+A";
    }
    comeIn(texts);
    ASSERT_TRUE(waitUntil([&] { return layoutsAtRest(scroll->widget()); }));

    // The end of the first text and the start of the next in view; the pointer on the next
    // one's second line.
    CardText *next = texts[1];
    readAt(next, -viewHeight() / 2);
    QTextCursor second(next->document());
    second.movePosition(QTextCursor::Down);
    const QRect line = next->cursorRect(second);
    const QPoint at = next->viewport()->mapToGlobal(QPoint(next->width() / 3, line.center().y()));
    QStringList gesture = moveTo(at);
    switch (GetParam().gesture) {
    case Gesture::click:
        gesture += QStringList{u"click"_s, u"1"_s};
        break;
    case Gesture::shiftClick:
        gesture += QStringList{u"keydown"_s, u"shift"_s, u"click"_s, u"1"_s, u"keyup"_s, u"shift"_s};
        break;
    }
    ASSERT_TRUE(pointerGesture(gesture));
    // The press gives the next text the focus.
    ASSERT_TRUE(next->hasFocus());

    QApplication::clipboard()->clear();
    pressInFocus(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    const QString shown = shownSelected(texts);
    EXPECT_EQ(copied.isEmpty(), !GetParam().leavesSelection) << copied.size() << " characters copied";
    EXPECT_TRUE(copied == shown) << "copied " << copied.size() << " characters where " << shown.size()
                                 << " show selected";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionAfterSelectAll,
    ::testing::Values(AfterSelectAll{"aClickInTheNextText", Gesture::click, false, false},
                      AfterSelectAll{"aShiftClickInTheNextText", Gesture::shiftClick, false, true},
                      AfterSelectAll{"aShiftClickInTheNextTextAfterSelectAllWhileItCameIn",
                                     Gesture::shiftClick, true, true}),
    testsupport::RowTestName());

// How a selection is made in a text: the keys, the pointer or the text's own menu; or how the
// keyboard comes to a text without making one.
enum class Selecting { none, selectAllKeys, click, shiftClick, drag, menuSelectAll, tabbedTo };

// How the selection is copied: Ctrl+C, or "Copy" from the menu of the text with the keyboard or
// of the other one.
enum class Copying { keys, itsMenu, othersMenu };

struct SelectionCase
{
    const char *name;
    Selecting first; // in the one text
    Selecting then;  // in the other, if anything
    Copying copying = Copying::keys;
};

struct SelectionPlace
{
    const char *name;
    bool longNote; // the texts shown in several runs
    bool boxFirst; // the "Original transcript" box first, then the transcript
};

class OneSelectionInThePane : public LongTextInWindow, public ::testing::WithParamInterface<SelectionPlace>
{
protected:
    void SetUp() override
    {
        LongTextInWindow::SetUp();
        open(GetParam().longNote ? numberedSentences(2300000) : oneLine);
        const QList<CardText *> transcript = transcriptTexts();
        const QList<CardText *> original = originalTexts();
        if (GetParam().longNote) {
            ASSERT_GT(transcript.size(), 1) << "a transcript in several texts";
            ASSERT_GT(original.size(), 1) << "a raw transcript in several texts";
        }
        comeIn(transcript + original);
        ASSERT_TRUE(waitUntil([&] { return layoutsAtRest(scroll->widget()); }));
        first = GetParam().boxFirst ? original : transcript;
        other = GetParam().boxFirst ? transcript : original;
    }

    // Where the character at `position` of a text shows, on the screen, brought into view.
    QPoint at(CardText *text, int position)
    {
        const int top = text->mapTo(scroll->widget(), QPoint(0, 0)).y();
        paneBar()->setValue(top - 20);
        QTextCursor cursor(text->document());
        cursor.setPosition(position);
        return text->viewport()->mapToGlobal(text->cursorRect(cursor).center());
    }

    // The action of the menu a right click in the text opens, clicked.
    void chooseFromItsMenu(CardText *text, const char *action)
    {
        ASSERT_TRUE(xdotool(moveTo(at(text, 12)) + QStringList{u"click"_s, u"3"_s}));
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }));
        QAction *chosen = nullptr;
        for (QAction *item : menu->actions()) {
            if (item->objectName() == QLatin1StringView(action))
                chosen = item;
        }
        ASSERT_NE(chosen, nullptr) << action;
        ASSERT_TRUE(chosen->isEnabled()) << action;
        ASSERT_TRUE(pointerGesture(moveTo(menu->mapToGlobal(menu->actionGeometry(chosen).center())) +
                                   QStringList{u"click"_s, u"1"_s}));
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }

    void make(Selecting selecting, CardText *text)
    {
        switch (selecting) {
        case Selecting::none:
            break;
        case Selecting::selectAllKeys:
            text->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(waitUntil([&] { return text->hasFocus(); }));
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            break;
        case Selecting::click:
            ASSERT_TRUE(pointerGesture(moveTo(at(text, 20)) + QStringList{u"click"_s, u"1"_s}));
            break;
        case Selecting::shiftClick:
            ASSERT_TRUE(pointerGesture(
                moveTo(at(text, 30)) +
                QStringList{u"keydown"_s, u"shift"_s, u"click"_s, u"1"_s, u"keyup"_s, u"shift"_s}));
            break;
        case Selecting::drag: // a word or two
            ASSERT_TRUE(pointerGesture(moveTo(at(text, 4)) + QStringList{u"mousedown"_s, u"1"_s} +
                                       moveTo(at(text, 8)) + moveTo(at(text, 16)) +
                                       QStringList{u"mouseup"_s, u"1"_s}));
            break;
        case Selecting::menuSelectAll:
            chooseFromItsMenu(text, "select-all");
            break;
        case Selecting::tabbedTo:
            // Round the window's controls, as far as the text.
            for (int press = 0; press < 100 && QApplication::focusWidget() != text; ++press)
                pressInFocus(Qt::Key_Tab, Qt::NoModifier);
            ASSERT_TRUE(text->hasFocus());
            break;
        }
    }

    // The whole of the texts, as a copy of all of them gives it: a transcript's runs join as
    // written, the raw transcript's where they were cut at a blank.
    QString whole(const QList<CardText *> &texts) const
    {
        if (texts == transcriptTexts())
            return card()->transcriptShown();
        QStringList runs;
        for (const CardText *text : texts)
            runs.append(text->writtenText());
        return runs.join(u' ');
    }

    QList<CardText *> first;
    QList<CardText *> other;
};

// What shows selected anywhere in the pane is what a copy gives: a selection made in the
// transcript ends the one in the "Original transcript" box, and the other way round, whatever
// makes it (the keys, a click, a Shift+click, a drag, the text's own menu), also for a note
// shown in several texts; Select All from the menu selects all of those, as Ctrl+A does; and
// Ctrl+C in the text the keyboard was brought to, or "Copy" in the other text's menu, gives the
// selection that shows.
TEST_P(OneSelectionInThePane, WhatShowsSelectedIsWhatACopyGives)
{
    const SelectionCase cases[] = {
        {"selectAllThenSelectAll", Selecting::selectAllKeys, Selecting::selectAllKeys},
        {"selectAllThenAClick", Selecting::selectAllKeys, Selecting::click},
        {"selectAllThenAShiftClick", Selecting::selectAllKeys, Selecting::shiftClick},
        {"selectAllThenADrag", Selecting::selectAllKeys, Selecting::drag},
        {"selectAllThenTheMenusSelectAll", Selecting::selectAllKeys, Selecting::menuSelectAll},
        {"aWordThenAWord", Selecting::drag, Selecting::drag},
        {"theMenusSelectAllCopiedByItsMenu", Selecting::menuSelectAll, Selecting::none, Copying::itsMenu},
        {"selectAllThenTheKeyboardToTheOther", Selecting::selectAllKeys, Selecting::tabbedTo},
        {"aWordCopiedByTheOthersMenu", Selecting::drag, Selecting::none, Copying::othersMenu},
    };
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing selected: a click in each, away from where the gestures press (two presses
        // at one place in a short while are a double click).
        ASSERT_TRUE(pointerGesture(moveTo(at(first.first(), 40)) + QStringList{u"click"_s, u"1"_s}));
        ASSERT_TRUE(pointerGesture(moveTo(at(other.first(), 40)) + QStringList{u"click"_s, u"1"_s}));
        ASSERT_EQ(shownSelected(first + other).size(), 0) << "still selected";

        make(c.first, first.first());
        make(c.then, other.first());
        // Where the keyboard is, and where the selection that shows was made, and how.
        const QList<CardText *> focused = c.then == Selecting::none ? first : other;
        const bool madeInOther = c.then != Selecting::none && c.then != Selecting::tabbedTo;
        const QList<CardText *> selected = madeInOther ? other : first;
        const Selecting made = madeInOther ? c.then : c.first;
        ASSERT_TRUE(focused.contains(QApplication::focusWidget()));
        QApplication::clipboard()->clear();
        switch (c.copying) {
        case Copying::keys:
            pressInFocus(Qt::Key_C, Qt::ControlModifier);
            break;
        case Copying::itsMenu:
            chooseFromItsMenu(focused.first(), "edit-copy");
            break;
        case Copying::othersMenu:
            chooseFromItsMenu((focused == first ? other : first).first(), "edit-copy");
            break;
        }
        const QString copied = QApplication::clipboard()->text();
        const QString shown = shownSelected(first + other);
        EXPECT_TRUE(copied == shown) << "copied " << copied.size() << " characters where " << shown.size()
                                     << " show selected";
        EXPECT_EQ(copied.isEmpty(), made == Selecting::click) << copied.size() << " characters copied";
        if (made == Selecting::selectAllKeys || made == Selecting::menuSelectAll) {
            EXPECT_TRUE(copied == whole(selected))
                << "copied " << copied.size() << " characters of " << whole(selected).size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OneSelectionInThePane,
                         ::testing::Values(SelectionPlace{"oneLineTranscriptThenBox", false, false},
                                           SelectionPlace{"oneLineBoxThenTranscript", false, true},
                                           SelectionPlace{"severalTextsTranscriptThenBox", true, false},
                                           SelectionPlace{"severalTextsBoxThenTranscript", true, true}),
                         testsupport::RowTestName());

} // namespace
