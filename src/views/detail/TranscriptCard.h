#pragma once

#include "model/Note.h"
#include "views/detail/DetailMediaSlots.h"

#include <QWidget>

class CardFrame;
class CardText;
class KitLabel;
class QVBoxLayout;
class TaskCheckRow;

// What the pane shows of a note while it is not being edited, top to bottom: the source
// recordings of a combined note, the screenshots, the tasks of a task note, the transcript
// (its rich text when it has any, else the display text with light Markdown) and the raw
// transcript with every word the clean-up removed struck through. Built for one note and
// given its later values in place: a recording playing, an open preview and the task check
// marks stay. It stores nothing.
class TranscriptCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int elementSpacing = 22;

    // `shownWidth`, when known, is the width the card will be shown at: a long text is then
    // laid out once, at that width.
    TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent = nullptr,
                   int shownWidth = 0);

    // A new value of the same note; only what changed is built again.
    void setNote(const Note &note);
    QUuid noteId() const { return m_note.id; }

    // For tests: the transcript as shown, and the tasks listed (empty without a tasks box).
    QString transcriptShown() const;
    QStringList tasksShown() const { return m_tasks; }
    QList<TaskCheckRow *> taskRows() const { return m_taskRows; }
    bool showsRichText() const { return m_richText; }

private:
    void showSources(const Note &note);
    void showTasks(const Note &note);
    void showTranscript(const Note &note);
    void showPlainTranscript(const QString &text);
    void showOriginal(const Note &note);

    Note m_note;
    DetailMediaSlots m_media;
    QVBoxLayout *m_layout = nullptr;
    DetailNoteView *m_sources = nullptr;
    DetailNoteView *m_screenshots = nullptr;
    CardFrame *m_tasksBox = nullptr;
    QVBoxLayout *m_taskColumn = nullptr;
    QList<TaskCheckRow *> m_taskRows;
    QWidget *m_transcript = nullptr;
    QVBoxLayout *m_paragraphs = nullptr;
    QList<CardText *> m_transcriptViews;
    CardFrame *m_originalBox = nullptr;
    KitLabel *m_originalHeader = nullptr;
    CardText *m_originalText = nullptr;
    QStringList m_tasks;
    bool m_richText = false;
};
