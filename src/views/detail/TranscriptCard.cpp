#include "views/detail/TranscriptCard.h"

#include "model/LongTextPool.h"
#include "model/NoiseMarkers.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/TabOrder.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/detail/CardText.h"
#include "views/detail/CardTextGroup.h"
#include "views/detail/DetailColors.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptText.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr qreal bodyFontSize = 19;
constexpr qreal bodyLineSpacing = 7;
constexpr qreal headingOneSize = 26;
constexpr qreal headingTwoSize = 20;
constexpr int paragraphSpacing = 18;
constexpr int boxPadding = 16;
constexpr qreal captionSize = 10;
constexpr qreal captionTracking = 1.2;
constexpr qreal originalFontSize = 13;
constexpr qreal originalLineSpacing = 5;
constexpr qreal cutNoticeSize = 12;
constexpr qreal noticeSize = 13;
// Wider than any pane: the box's own width is capped by the card.
constexpr int widestOriginalBox = 4096;
// Past this the raw transcript, below the whole of the transcript, is laid out only once it
// is scrolled near: a shorter one costs little.
constexpr qsizetype originalLaidOutWhenNear = 100000;

KitLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new KitLabel(text, ViewFont::caption(captionSize, ViewFont::Weight::bold, captionTracking),
                               ViewColors::mutedText, parent);
    // The pane can be narrower than a caption's one line.
    label->setWordWrap(true);
    return label;
}

const QString preparingText = QStringLiteral("Preparing the text\u2026");
const QString restylingText = QStringLiteral("Restyling\u2026");

// In the texts' place while they are worked out: a note of megabytes takes seconds.
KitLabel *workNoticeLabel(QWidget *parent)
{
    auto *label = new KitLabel(QString(), ViewFont::font(noticeSize), ViewColors::mutedText, parent);
    label->setObjectName(QStringLiteral("workNotice"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Under a text too long to show whole, which shows its start.
KitLabel *cutNotice(QWidget *parent)
{
    auto *label = new KitLabel(
        QStringLiteral("This note is too long to show whole here. Copy and Export give all of it."),
        ViewFont::font(cutNoticeSize), ViewColors::mutedText, parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// The width of a caption on one line: a wrapping label's own size hint is narrower.
int oneLineWidth(const QLabel *label)
{
    const QMargins margins = label->contentsMargins();
    return unwrappedTextWidth(label->font(), label->text()) + margins.left() + margins.right();
}

// A box as wide as its content, which it asks for whole (its maximum width). The row it sits
// in gives it less only where the card is narrower, and works its height out at the width
// given, so a wrapped line is never cut.
class ContentWidthBox : public CardFrame
{
public:
    using CardFrame::CardFrame;

    QSize sizeHint() const override { return {maximumWidth(), CardFrame::sizeHint().height()}; }
};

template<typename Frame = CardFrame>
Frame *box(qreal cornerRadius, QWidget *parent)
{
    auto *frame = new Frame(parent);
    frame->setFill(ViewColors::columnBackground);
    frame->setOutline(ViewColors::divider);
    frame->setCornerRadius(cornerRadius);
    return frame;
}

CardText *cardText(const QFont &font, qreal lineSpacing, QWidget *parent, int width)
{
    auto *text = new CardText(font, lineSpacing, parent);
    text->setTextColor(ViewColors::primaryText);
    if (width > 0)
        text->resize(width, text->height());
    return text;
}

CardText *originalText(QWidget *parent, int width)
{
    auto *text = new CardText(ViewFont::font(originalFontSize), originalLineSpacing, parent);
    text->setTextColor(DetailColors::originalText);
    text->setObjectName(QStringLiteral("originalTranscript"));
    text->setPiecesOfOneParagraph(true);
    text->resize(width, text->height());
    return text;
}

// Contents worked out to their end on the worker, for tests.
std::atomic<int> workedOut;

QThreadPool &contentPool()
{
    static QThreadPool *const pool = newLongTextPool();
    return *pool;
}

} // namespace

TranscriptCard::TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent,
                               std::function<int()> shownWidth)
    : QWidget(parent)
    , m_note(note)
    , m_media(media)
    , m_shownWidth(std::move(shownWidth))
{
    resize(textWidth(), height());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(elementSpacing);
    showSources(note);
    if (m_media.screenshotTimeline) {
        m_screenshots = m_media.screenshotTimeline(note, this);
        m_layout->addWidget(m_screenshots);
    }

    m_tasksBox = box(10, this);
    m_taskColumn = new QVBoxLayout(m_tasksBox);
    m_taskColumn->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    m_taskColumn->setSpacing(6);
    m_taskColumn->addWidget(caption(QStringLiteral("Tasks"), m_tasksBox));
    m_tasksBox->hide();
    m_layout->addWidget(m_tasksBox);

    m_transcriptGroup = new CardTextGroup(this);
    m_originalGroup = new CardTextGroup(this);
    // One selection in the card, the one a copy gives: a highlight left in the other box would
    // show what no copy gives.
    m_transcriptGroup->shareSelectionWith(m_originalGroup);
    m_workNotice = workNoticeLabel(this);
    m_layout->addWidget(m_workNotice);
    m_transcript = new QWidget(this);
    m_paragraphs = new QVBoxLayout(m_transcript);
    m_paragraphs->setContentsMargins(0, 0, 0, 0);
    m_paragraphs->setSpacing(paragraphSpacing);
    m_layout->addWidget(m_transcript);
    m_transcriptCut = cutNotice(this);
    m_layout->addWidget(m_transcriptCut);

    m_originalBox = box<ContentWidthBox>(8, this);
    m_originalColumn = new QVBoxLayout(m_originalBox);
    m_originalColumn->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    m_originalColumn->setSpacing(0);
    m_originalHeader = caption(QStringLiteral("Original transcript"), m_originalBox);
    m_originalColumn->addWidget(m_originalHeader);
    m_originalColumn->addSpacing(8);
    m_originalTexts.append(originalText(m_originalBox, qMax(0, textWidth() - 2 * boxPadding)));
    m_originalColumn->addWidget(m_originalTexts.first());
    auto *originalRow = new QHBoxLayout;
    originalRow->addWidget(m_originalBox);
    originalRow->addStretch(1);
    m_layout->addLayout(originalRow);
    m_originalCut = cutNotice(this);
    m_layout->addWidget(m_originalCut);
    showTexts(note, tasksPart | transcriptPart | originalPart);
}

TranscriptCard::~TranscriptCard()
{
    cancelPreparation();
}

void TranscriptCard::setNote(const Note &note)
{
    const Note previous = m_note;
    m_note = note;
    if (note.sourceRecordings != previous.sourceRecordings)
        showSources(note);
    if (m_screenshots)
        m_screenshots->showNote(note);
    placeTabStops();
    const bool textChanged =
        note.transcriptClean != previous.transcriptClean || note.transcriptRaw != previous.transcriptRaw;
    int parts = 0;
    if (textChanged || note.category != previous.category)
        parts |= tasksPart;
    if (textChanged || note.formattedTranscriptData != previous.formattedTranscriptData)
        parts |= transcriptPart;
    if (textChanged)
        parts |= originalPart;
    if (parts)
        showTexts(note, parts);
}

QString TranscriptCard::transcriptShown() const
{
    return m_transcriptGroup->writtenText();
}

int TranscriptCard::preparationsWorkedOut()
{
    return workedOut;
}

bool TranscriptCard::showsTranscriptStart() const
{
    return m_transcriptCut->isVisibleTo(this);
}

bool TranscriptCard::showsOriginalStart() const
{
    return m_originalCut->isVisibleTo(this);
}

void TranscriptCard::showTexts(const Note &note, int parts)
{
    // A note worked out meanwhile shows what it had until the newest content is there.
    m_waitingParts |= parts;
    cancelPreparation();
    if (!TranscriptCardContent::isLong(note)) {
        showContent(TranscriptCardContent::of(note), std::exchange(m_waitingParts, 0));
        showWork();
        return;
    }
    auto *watcher = new QFutureWatcher<TranscriptCardContent>(this);
    m_preparing = watcher;
    connect(watcher, &QFutureWatcher<TranscriptCardContent>::finished, this, [this, watcher] {
        m_preparing = nullptr;
        watcher->deleteLater();
        showContent(watcher->future().takeResult(), std::exchange(m_waitingParts, 0));
        showWork();
    });
    watcher->setFuture(QtConcurrent::run(&contentPool(), [note](QPromise<TranscriptCardContent> &promise) {
        TranscriptCardContent content =
            TranscriptCardContent::of(note, [&promise] { return promise.isCanceled(); });
        if (promise.isCanceled())
            return;
        ++workedOut;
        promise.addResult(std::move(content));
    }));
    showWork();
}

// The pool has one thread, and each visit to a long note asks it for that note's content:
// without this, going back and forth between notes queued a whole working-out per visit, and
// the note shown last came after all of them. One called off while queued returns as soon as
// its turn comes, one running at its next step.
void TranscriptCard::cancelPreparation()
{
    if (!m_preparing)
        return;
    m_preparing->future().cancel();
    delete std::exchange(m_preparing, nullptr);
}

void TranscriptCard::showContent(const TranscriptCardContent &content, int parts)
{
    if (parts & tasksPart)
        showTasks(content.tasks);
    if (parts & transcriptPart) {
        showTranscript(content);
        m_transcriptGroup->setTexts(m_transcriptViews, m_joinedBy);
        m_transcriptIsCut = content.transcriptCut;
    }
    if (parts & originalPart) {
        showOriginal(content.original);
        // The runs were cut where a blank was.
        m_originalGroup->setTexts(m_originalTexts, QStringList(m_originalTexts.size(), QStringLiteral(" ")));
        m_originalIsCut = content.originalCut;
    }
    if (parts & (transcriptPart | originalPart))
        m_textsShown = true;
    placeTabStops();
}

void TranscriptCard::setTabEntry(QWidget *previous)
{
    m_tabEntry = previous;
    placeTabStops();
}

void TranscriptCard::placeTabStops()
{
    if (!m_tabEntry)
        return;
    QWidget *previous = m_tabEntry;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem *item = m_layout->itemAt(i);
        if (QWidget *part = item->widget()) {
            previous = TabOrder::placeAfter(previous, {part});
        } else if (QLayout *row = item->layout()) {
            for (int j = 0; j < row->count(); ++j) {
                if (QWidget *part = row->itemAt(j)->widget())
                    previous = TabOrder::placeAfter(previous, {part});
            }
        }
    }
}

void TranscriptCard::setRestyling(bool restyling)
{
    m_restyling = restyling;
    showWork();
}

// A note opened shows what is done until its texts come; a note shown already keeps its texts
// while new ones are worked out (a save, a category), unless a restyle said it was at work,
// which it goes on saying until the restyled texts come.
void TranscriptCard::showWork()
{
    const bool textsWaiting = isPreparing() && (m_waitingParts & (transcriptPart | originalPart));
    const bool working = m_restyling || (textsWaiting && (!m_textsShown || m_workNotice->isVisibleTo(this)));
    if (m_restyling)
        m_saysRestyling = true;
    else if (!working)
        m_saysRestyling = false;
    m_workNotice->setText(m_saysRestyling ? restylingText : preparingText);
    m_workNotice->setVisible(working);
    m_transcript->setVisible(!working);
    m_transcriptCut->setVisible(!working && m_transcriptIsCut);
    m_originalBox->setVisible(!working);
    m_originalCut->setVisible(!working && m_originalIsCut);
}

QString TranscriptCard::workNotice() const
{
    return m_workNotice->isVisibleTo(this) ? m_workNotice->text() : QString();
}

// A text of a note that arrives from the worker is laid out at the width it will be shown at,
// not at the width of the card while it waited for it.
int TranscriptCard::textWidth() const
{
    const int shown = m_shownWidth ? m_shownWidth() : 0;
    return shown > 0 ? shown : width();
}

void TranscriptCard::showSources(const Note &note)
{
    if (note.sourceRecordings.isEmpty() || !m_media.sourceRecordingsPanel) {
        if (m_sources)
            m_sources->hide();
        return;
    }
    if (!m_sources) {
        m_sources = m_media.sourceRecordingsPanel(note, this);
        m_layout->insertWidget(0, m_sources);
    } else {
        m_sources->showNote(note);
    }
    m_sources->show();
    placeTabStops();
}

// The rows keep their places, and with them their check marks: a row is its position.
void TranscriptCard::showTasks(const QStringList &tasks)
{
    m_tasks = tasks;
    while (m_taskRows.size() > m_tasks.size())
        delete m_taskRows.takeLast();
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        if (i < m_taskRows.size()) {
            m_taskRows[i]->setText(m_tasks[i]);
            m_taskRows[i]->updateGeometry();
        } else {
            m_taskRows.append(new TaskCheckRow(m_tasks[i], m_tasksBox));
            m_taskColumn->addWidget(m_taskRows.last());
        }
    }
    m_tasksBox->setVisible(!m_tasks.isEmpty());
}

// The first run shows at once; a later one (a text of megabytes) once the runs before it
// are laid out.
void TranscriptCard::showTranscript(const TranscriptCardContent &content)
{
    using Paragraph = TranscriptCardContent::Paragraph;
    qDeleteAll(m_transcriptViews);
    m_transcriptViews.clear();
    m_joinedBy.clear();
    m_richText = content.richRuns.has_value();
    const auto start = [this] {
        return m_transcriptViews.isEmpty() ? CardText::Start::now : CardText::Start::inTurn;
    };
    if (content.richRuns) {
        for (const TranscriptCardContent::RichRun &run : *content.richRuns) {
            CardText *view =
                cardText(ViewFont::font(bodyFontSize), bodyLineSpacing, m_transcript, textWidth());
            view->setRichContent(run.text, start(), run.continued);
            const bool goesOn = !run.continued.isEmpty() && run.continued.first() == 0;
            addTranscriptView(view, goesOn ? QStringLiteral(" ") : QStringLiteral("\n"));
        }
        return;
    }
    for (const Paragraph &paragraph : content.paragraphs) {
        for (qsizetype i = 0; i < paragraph.runs.size(); ++i) {
            CardText *view = nullptr;
            if (paragraph.kind == Paragraph::Kind::headingOne) {
                view = cardText(ViewFont::font(headingOneSize, ViewFont::Weight::heavy), 0, m_transcript,
                                textWidth());
            } else if (paragraph.kind == Paragraph::Kind::headingTwo) {
                view = cardText(ViewFont::font(headingTwoSize, ViewFont::Weight::bold), 0, m_transcript,
                                textWidth());
            } else {
                view = cardText(ViewFont::font(bodyFontSize), bodyLineSpacing, m_transcript, textWidth());
            }
            // Before its content, which the view begins to lay out at once.
            view->setPiecesOfOneParagraph(true);
            if (paragraph.kind == Paragraph::Kind::body)
                view->setMarkdownContent(paragraph.runs[i], start());
            else
                view->setPlainContent(paragraph.runs[i], start());
            addTranscriptView(view, i > 0 ? QStringLiteral(" ") : QStringLiteral("\n\n"));
        }
    }
}

void TranscriptCard::addTranscriptView(CardText *view, const QString &joinedBy)
{
    m_transcriptViews.append(view);
    m_joinedBy.append(joinedBy);
    m_paragraphs->addWidget(view);
}

// A raw transcript of megabytes shows in several texts, one under the other; each is laid out
// once it comes near the view.
void TranscriptCard::showOriginal(const QList<TranscriptCardContent::OriginalRun> &runs)
{
    const int originalWidth = qMax(0, textWidth() - 2 * boxPadding);
    while (m_originalTexts.size() > qMax<qsizetype>(1, runs.size()))
        delete m_originalTexts.takeLast();
    while (m_originalTexts.size() < runs.size()) {
        m_originalTexts.append(originalText(m_originalBox, originalWidth));
        m_originalColumn->addWidget(m_originalTexts.last());
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        CardText *text = m_originalTexts[i];
        if (runs[i].text.size() > originalLaidOutWhenNear)
            text->setPlainContentWhenNear(runs[i].text);
        else
            text->setPlainContent(runs[i].text);
        QList<CardText::Strike> strikes;
        strikes.reserve(runs[i].removed.size());
        for (const TranscriptText::TextRange &removed : runs[i].removed)
            strikes.append({int(removed.start), int(removed.end)});
        text->setStrikes(strikes, QColor(0xff, 0x3b, 0x30)); // the system red
    }
    // As wide as its content and its caption, never wider than the card.
    m_originalBox->setMaximumWidth(
        qMax(m_originalTexts.first()->idealWidth(widestOriginalBox), oneLineWidth(m_originalHeader)) +
        2 * boxPadding);
}
