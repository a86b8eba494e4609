#include "views/detail/TranscriptCard.h"

#include "model/NoiseMarkers.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/detail/CardText.h"
#include "views/detail/DetailColors.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
// Longer paragraphs are laid out in pieces (see TranscriptText::longLineBreaks).
constexpr qsizetype longestPiece = 50000;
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

} // namespace

TranscriptCard::TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent,
                               int shownWidth)
    : QWidget(parent)
    , m_note(note)
    , m_media(media)
{
    if (shownWidth > 0)
        resize(shownWidth, height());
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
    m_layout->addWidget(m_tasksBox);
    showTasks(note);

    m_transcript = new QWidget(this);
    m_paragraphs = new QVBoxLayout(m_transcript);
    m_paragraphs->setContentsMargins(0, 0, 0, 0);
    m_paragraphs->setSpacing(paragraphSpacing);
    m_layout->addWidget(m_transcript);
    showTranscript(note);

    m_originalBox = box<ContentWidthBox>(8, this);
    auto *column = new QVBoxLayout(m_originalBox);
    column->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    column->setSpacing(8);
    m_originalHeader = caption(QStringLiteral("Original transcript"), m_originalBox);
    column->addWidget(m_originalHeader);
    m_originalText = new CardText(ViewFont::font(originalFontSize), originalLineSpacing, m_originalBox);
    m_originalText->setTextColor(DetailColors::originalText);
    m_originalText->setObjectName(QStringLiteral("originalTranscript"));
    m_originalText->setPiecesOfOneParagraph(true);
    m_originalText->resize(qMax(0, width() - 2 * boxPadding), m_originalText->height());
    column->addWidget(m_originalText);
    auto *originalRow = new QHBoxLayout;
    originalRow->addWidget(m_originalBox);
    originalRow->addStretch(1);
    m_layout->addLayout(originalRow);
    showOriginal(note);
}

void TranscriptCard::setNote(const Note &note)
{
    const Note previous = m_note;
    m_note = note;
    if (note.sourceRecordings != previous.sourceRecordings)
        showSources(note);
    if (m_screenshots)
        m_screenshots->showNote(note);
    const bool textChanged =
        note.transcriptClean != previous.transcriptClean || note.transcriptRaw != previous.transcriptRaw;
    if (textChanged || note.category != previous.category)
        showTasks(note);
    if (textChanged || note.formattedTranscriptData != previous.formattedTranscriptData)
        showTranscript(note);
    if (textChanged)
        showOriginal(note);
}

QString TranscriptCard::transcriptShown() const
{
    QStringList parts;
    for (const CardText *view : m_transcriptViews)
        parts.append(view->writtenText());
    return parts.join(QStringLiteral("\n\n"));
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
}

// The rows keep their places, and with them their check marks: a row is its position.
void TranscriptCard::showTasks(const Note &note)
{
    m_tasks = note.category == NoteCategory::task ? TranscriptText::extractTaskLines(note.displayText())
                                                  : QStringList();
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

void TranscriptCard::showTranscript(const Note &note)
{
    qDeleteAll(m_transcriptViews);
    m_transcriptViews.clear();
    m_richText = false;
    if (note.formattedTranscriptData) {
        CardText *text = cardText(ViewFont::font(bodyFontSize), bodyLineSpacing, m_transcript, width());
        if (text->setRichContent(*note.formattedTranscriptData)) {
            m_richText = true;
            m_transcriptViews.append(text);
            m_paragraphs->addWidget(text);
            return;
        }
        delete text;
    }
    showPlainTranscript(note.displayText());
}

void TranscriptCard::showPlainTranscript(const QString &text)
{
    for (const QString &paragraph : TranscriptText::paragraphs(text)) {
        CardText *view = nullptr;
        if (paragraph.startsWith(QLatin1String("# "))) {
            view =
                cardText(ViewFont::font(headingOneSize, ViewFont::Weight::heavy), 0, m_transcript, width());
            view->setPlainContent(paragraph.mid(2));
        } else if (paragraph.startsWith(QLatin1String("## "))) {
            view = cardText(ViewFont::font(headingTwoSize, ViewFont::Weight::bold), 0, m_transcript, width());
            view->setPlainContent(paragraph.mid(3));
        } else {
            view = cardText(ViewFont::font(bodyFontSize), bodyLineSpacing, m_transcript, width());
            QStringList pieces;
            qsizetype from = 0;
            for (const qsizetype at : TranscriptText::longLineBreaks(paragraph, longestPiece)) {
                pieces.append(TranscriptText::inlineOnlyMarkdown(paragraph.mid(from, at - from)));
                from = at + 1;
            }
            pieces.append(TranscriptText::inlineOnlyMarkdown(paragraph.mid(from)));
            view->setMarkdownContent(pieces.join(QStringLiteral("\n\n")));
            view->setPiecesOfOneParagraph(true);
        }
        m_transcriptViews.append(view);
        m_paragraphs->addWidget(view);
    }
}

void TranscriptCard::showOriginal(const Note &note)
{
    QList<CardText::Strike> strikes;
    QString shown;
    const auto words = TranscriptText::originalWords(NoiseMarkers::strip(note.transcriptRaw),
                                                     NoiseMarkers::strip(note.transcriptClean));
    for (const TranscriptText::OriginalWord &word : words) {
        if (word.removed)
            strikes.append({int(shown.size()), int(shown.size() + word.text.size())});
        shown += word.text + QLatin1Char(' ');
    }
    for (const qsizetype at : TranscriptText::longLineBreaks(shown, longestPiece))
        shown[at] = QLatin1Char('\n'); // in place of a blank, so the struck ranges stay
    if (shown.size() > originalLaidOutWhenNear)
        m_originalText->setPlainContentWhenNear(shown);
    else
        m_originalText->setPlainContent(shown);
    m_originalText->setStrikes(strikes, QColor(0xff, 0x3b, 0x30)); // the system red
    // As wide as its content and its caption, never wider than the card.
    m_originalBox->setMaximumWidth(
        qMax(m_originalText->idealWidth(widestOriginalBox), oneLineWidth(m_originalHeader)) + 2 * boxPadding);
}
