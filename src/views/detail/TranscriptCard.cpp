#include "views/detail/TranscriptCard.h"

#include "model/NoiseMarkers.h"
#include "services/text/RtfReader.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/CardText.h"
#include "views/detail/DetailColors.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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

KitLabel *caption(const QString &text)
{
    return new KitLabel(text, ViewFont::caption(captionSize, ViewFont::Weight::bold, captionTracking),
                        ViewColors::mutedText);
}

CardFrame *box(qreal cornerRadius)
{
    auto *frame = new CardFrame;
    frame->setFill(ViewColors::columnBackground);
    frame->setOutline(ViewColors::divider);
    frame->setCornerRadius(cornerRadius);
    return frame;
}

CardText *cardText(const QFont &font, qreal lineSpacing)
{
    auto *text = new CardText;
    text->document()->setDefaultFont(font);
    text->setTextColor(ViewColors::primaryText);
    text->setLineSpacing(lineSpacing);
    return text;
}

// Inline Markdown only: a line that would open a heading, a list, a quote or a numbered item
// is shown as written, and line breaks stay line breaks.
QString inlineOnlyMarkdown(const QString &paragraph)
{
    QStringList lines = paragraph.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        qsizetype first = 0;
        while (first < line.size() && line[first].isSpace())
            ++first;
        line.replace(0, first, QString(first, QChar::Nbsp));
        if (first >= line.size())
            continue;
        const QChar c = line[first];
        const bool blockMarker = c == QLatin1Char('#') || c == QLatin1Char('>') || c == QLatin1Char('-') ||
            c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('=') || c.isDigit();
        if (blockMarker)
            line.insert(first, QLatin1Char('\\'));
    }
    return lines.join(QStringLiteral("\\\n"));
}

} // namespace

TranscriptCard::TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(elementSpacing);
    if (!note.sourceRecordings.isEmpty() && media.sourceRecordingsPanel)
        layout->addWidget(media.sourceRecordingsPanel(note, this));
    if (media.screenshotTimeline)
        layout->addWidget(media.screenshotTimeline(note, this));
    const QString displayText = note.displayText();
    if (note.category == NoteCategory::task)
        addTasks(layout, displayText);
    addTranscript(layout, note);
    addOriginal(layout, note);
}

QString TranscriptCard::transcriptShown() const
{
    QStringList parts;
    for (const CardText *view : m_transcriptViews)
        parts.append(view->toPlainText());
    return parts.join(QStringLiteral("\n\n"));
}

void TranscriptCard::addTasks(QVBoxLayout *layout, const QString &displayText)
{
    m_tasks = TranscriptText::extractTaskLines(displayText);
    if (m_tasks.isEmpty())
        return;
    CardFrame *frame = box(10);
    auto *rows = new QVBoxLayout(frame);
    rows->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    rows->setSpacing(6);
    rows->addWidget(caption(QStringLiteral("Tasks")));
    for (const QString &task : std::as_const(m_tasks))
        rows->addWidget(new TaskCheckRow(task, frame));
    layout->addWidget(frame);
}

void TranscriptCard::addTranscript(QVBoxLayout *layout, const Note &note)
{
    if (note.formattedTranscriptData) {
        CardText *text = cardText(ViewFont::font(bodyFontSize), bodyLineSpacing);
        if (RtfReader::read(*note.formattedTranscriptData, *text->document())) {
            text->setLineSpacing(bodyLineSpacing);
            m_richText = true;
            m_transcriptViews.append(text);
            layout->addWidget(text);
            return;
        }
        delete text;
    }
    addPlainTranscript(layout, note.displayText());
}

void TranscriptCard::addPlainTranscript(QVBoxLayout *layout, const QString &text)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(paragraphSpacing);
    for (const QString &paragraph : TranscriptText::paragraphs(text)) {
        CardText *view = nullptr;
        if (paragraph.startsWith(QLatin1String("# "))) {
            view = cardText(ViewFont::font(headingOneSize, ViewFont::Weight::heavy), 0);
            view->setPlainText(paragraph.mid(2));
        } else if (paragraph.startsWith(QLatin1String("## "))) {
            view = cardText(ViewFont::font(headingTwoSize, ViewFont::Weight::bold), 0);
            view->setPlainText(paragraph.mid(3));
        } else {
            view = cardText(ViewFont::font(bodyFontSize), bodyLineSpacing);
            view->document()->setMarkdown(inlineOnlyMarkdown(paragraph), QTextDocument::MarkdownNoHTML);
        }
        m_transcriptViews.append(view);
        column->addWidget(view);
    }
    layout->addLayout(column);
}

void TranscriptCard::addOriginal(QVBoxLayout *layout, const Note &note)
{
    CardFrame *frame = box(8);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    column->setSpacing(8);
    KitLabel *header = caption(QStringLiteral("Original transcript"));
    column->addWidget(header);

    CardText *text = cardText(ViewFont::font(originalFontSize), originalLineSpacing);
    text->setTextColor(DetailColors::originalText);
    QList<CardText::Strike> strikes;
    QString shown;
    const auto words = TranscriptText::originalWords(NoiseMarkers::strip(note.transcriptRaw),
                                                     NoiseMarkers::strip(note.transcriptClean));
    for (const TranscriptText::OriginalWord &word : words) {
        if (word.removed)
            strikes.append({int(shown.size()), int(shown.size() + word.text.size())});
        shown += word.text + QLatin1Char(' ');
    }
    text->setPlainText(shown);
    text->setStrikes(strikes, QColor(0xff, 0x3b, 0x30)); // the system red
    text->setObjectName(QStringLiteral("originalTranscript"));
    column->addWidget(text);
    // As wide as its content, never wider than the card.
    frame->setMaximumWidth(qMax(text->idealWidth(), header->sizeHint().width()) + 2 * boxPadding);
    layout->addWidget(frame, 0, Qt::AlignLeft);
}
