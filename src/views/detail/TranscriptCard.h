#pragma once

#include "model/Note.h"
#include "views/detail/DetailMediaSlots.h"
#include "views/detail/TranscriptCardContent.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CardFrame;
class CardText;
class CardTextGroup;
class KitLabel;
class QVBoxLayout;
class TaskCheckRow;
template<typename T>
class QFutureWatcher;

// What the pane shows of a note while it is not being edited, top to bottom: the source
// recordings of a combined note, the screenshots, the tasks of a task note, the transcript
// (its rich text when it has any, else the display text with light Markdown) and the raw
// transcript with every word the clean-up removed struck through. Built for one note and
// given its later values in place: a recording playing, an open preview and the task check
// marks stay. It stores nothing. What a note of megabytes shows of its texts is worked out on
// a worker; until then its texts are empty.
class TranscriptCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int elementSpacing = 22;

    // `shownWidth`, when given, tells the width the card will be shown at: a long text is then
    // laid out once, at that width, also where the card is narrower or wider until it is shown.
    TranscriptCard(const Note &note, const DetailMediaSlots &media, QWidget *parent = nullptr,
                   std::function<int()> shownWidth = {});
    ~TranscriptCard() override;

    // A new value of the same note; only what changed is built again.
    void setNote(const Note &note);
    // The control Tab comes into the card from (the end of the pane's header). The card puts its
    // controls right after it, in the order it shows them, also those it makes later (texts
    // that arrive from the worker, rows of a new note value), which Qt puts last in the window.
    void setTabEntry(QWidget *previous);
    QUuid noteId() const { return m_note.id; }

    // For tests: the transcript as shown, and the tasks listed (empty without a tasks box).
    QString transcriptShown() const;
    // Whether the texts are still being worked out away from the main thread.
    bool isPreparing() const { return m_preparing != nullptr; }
    // While the note is restyled the card says so in place of its texts, until the restyled
    // ones are shown; the pane tells it when a restyle has gone on long enough to say.
    void setRestyling(bool restyling);
    // For tests: what the card says in place of its texts, empty while it shows them.
    QString workNotice() const;
    // For tests: how many long notes' texts were worked out to their end in this process.
    static int preparationsWorkedOut();
    QStringList tasksShown() const { return m_tasks; }
    QList<TaskCheckRow *> taskRows() const { return m_taskRows; }
    bool showsRichText() const { return m_richText; }
    // Whether a text shows only its start, with a caption saying so under it.
    bool showsTranscriptStart() const;
    bool showsOriginalStart() const;

private:
    enum Part { tasksPart = 1, transcriptPart = 2, originalPart = 4 };

    int textWidth() const;
    void showSources(const Note &note);
    // Works out the parts of the note's content and shows them, on a worker for a long note.
    void showTexts(const Note &note, int parts);
    // Calls off the working-out on the worker, if any: its content is no longer wanted.
    void cancelPreparation();
    void showContent(const TranscriptCardContent &content, int parts);
    void showTasks(const QStringList &tasks);
    void showTranscript(const TranscriptCardContent &content);
    void addTranscriptView(CardText *view, const QString &joinedBy);
    // Shows the texts, or in their place what is being done to them.
    void showWork();
    void showOriginal(const QList<TranscriptCardContent::OriginalRun> &runs);
    void placeTabStops();

    Note m_note;
    DetailMediaSlots m_media;
    std::function<int()> m_shownWidth;
    QPointer<QWidget> m_tabEntry;
    QVBoxLayout *m_layout = nullptr;
    DetailNoteView *m_sources = nullptr;
    DetailNoteView *m_screenshots = nullptr;
    CardFrame *m_tasksBox = nullptr;
    QVBoxLayout *m_taskColumn = nullptr;
    QList<TaskCheckRow *> m_taskRows;
    QWidget *m_transcript = nullptr;
    QVBoxLayout *m_paragraphs = nullptr;
    QList<CardText *> m_transcriptViews;
    QStringList m_joinedBy; // what joins each view's text to the one before it
    CardTextGroup *m_transcriptGroup = nullptr;
    KitLabel *m_workNotice = nullptr;
    KitLabel *m_transcriptCut = nullptr;
    CardFrame *m_originalBox = nullptr;
    QVBoxLayout *m_originalColumn = nullptr;
    KitLabel *m_originalHeader = nullptr;
    QList<CardText *> m_originalTexts;
    CardTextGroup *m_originalGroup = nullptr;
    KitLabel *m_originalCut = nullptr;
    QStringList m_tasks;
    bool m_richText = false;
    QFutureWatcher<TranscriptCardContent> *m_preparing = nullptr;
    int m_waitingParts = 0;
    bool m_textsShown = false; // the texts have been shown once
    bool m_restyling = false;
    bool m_saysRestyling = false;   // what the notice says until it goes
    bool m_transcriptIsCut = false; // only the start of each shows
    bool m_originalIsCut = false;
};
