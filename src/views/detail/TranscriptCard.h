#pragma once

#include "model/Note.h"
#include "views/detail/DetailMediaSlots.h"

#include <QWidget>

class CardText;
class QVBoxLayout;

// What the pane shows of a note while it is not being edited, top to bottom: the source
// recordings of a combined note, the screenshots, the tasks of a task note, the transcript
// (its rich text when it has any, else the display text with light Markdown) and the raw
// transcript with every word the clean-up removed struck through. Built for one note value;
// it stores nothing.
class TranscriptCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int elementSpacing = 22;

    TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent = nullptr);

    // For tests: the transcript as shown, and the tasks listed (empty without a tasks box).
    QString transcriptShown() const;
    QStringList tasksShown() const { return m_tasks; }
    bool showsRichText() const { return m_richText; }

private:
    void addTasks(QVBoxLayout *layout, const QString &displayText);
    void addTranscript(QVBoxLayout *layout, const Note &note);
    void addPlainTranscript(QVBoxLayout *layout, const QString &text);
    void addOriginal(QVBoxLayout *layout, const Note &note);

    QList<CardText *> m_transcriptViews;
    QStringList m_tasks;
    bool m_richText = false;
};
