#pragma once

#include "model/AnyCategory.h"
#include "model/CleanupStyle.h"
#include "model/Note.h"
#include "services/capture/ScreenshotMode.h"
#include "views/detail/DetailMediaSlots.h"
#include "views/detail/ImageSource.h"
#include "views/detail/MarkdownFormatProxy.h"
#include "views/detail/NoteEditSession.h"

#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class AppState;
class CategoryChip;
class DetailActionBar;
class EditForm;
class FittingTextLabel;
class QAbstractScrollArea;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class KitLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TranscriptCard;

// The right-hand pane of the main window: one note (or, without one, how capturing works)
// with a header (title, category menu, date and duration, the note's actions), the transcript
// card or, while editing, the edit form, and at the bottom the audio area.
//
// It writes only through the note store (every change is applied to the note as stored at
// that moment) and AppState's note operations. Edits are never dropped silently: a failed
// save stays in edit mode with the error shown, and leaving the note while editing saves
// what was changed. An edit is the user's until Save or Cancel: what was kept of it while it
// stayed open (the window hidden) is taken back out by Cancel. While a Save is written the
// form takes nothing, as what it took could not be saved with it.
class VellicotDetailPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 76;
    static constexpr int confirmationMs = 1500;
    static constexpr int screenshotFeedbackMs = 1100;
    // A restyle that takes longer than this says so in the text's place; a quicker one just
    // changes the text.
    static constexpr int restyleNoticeMs = 200;

    explicit VellicotDetailPane(AppState &appState, DetailMediaSlots media = {}, QWidget *parent = nullptr);
    ~VellicotDetailPane() override;

    // The note to show, or none; the main window calls it when the selection changes. New
    // values of the same note (after a reload) are also picked up from the note store.
    void setNote(const std::optional<Note> &note);
    std::optional<Note> note() const { return m_note; }

    bool isEditing() const { return m_editing; }
    bool copyConfirmed() const { return m_copyConfirmed; }
    bool bundleCopyConfirmed() const { return m_bundleCopyConfirmed; }
    bool screenshotFeedbackVisible() const { return m_screenshotFeedbackVisible; }
    // What a waiting screenshot pick asks of the user, empty when none waits.
    QString screenshotPickText() const;
    // The error shown under the header (a failed save, export or copy), empty when none.
    QString errorText() const;

    // The actions, public for the header's controls and for tests.
    void beginEditing();
    void cancelEditing();
    QCoro::Task<> saveEdits();
    QCoro::Task<> setCategory(AnyCategory category);
    void setEditCategory(const AnyCategory &category);
    void copyTranscript();
    QCoro::Task<> copyBundle();
    void shareTranscript();
    QCoro::Task<> exportMarkdown();
    QCoro::Task<> applyStyle(CleanupStyle style);
    QCoro::Task<> captureScreenshot(ScreenshotMode mode);
    // Attaches the pictures one after another, each to the note as stored by the one before.
    QCoro::Task<> handleImageSources(QList<ImageSource> sources);
    void showScreenshotFeedback();
    void hideScreenshotFeedback();

    // Where Export asks for the file; the default is the desktop's save dialog. Returns an
    // empty path when the user cancels.
    void setExportFileChooser(std::function<QString(const QString &suggestedName)> chooser);

    // Parts, for the window and for tests.
    EditForm *editForm() const { return m_editForm; }
    DetailActionBar *actionBar() const { return m_actionBar; }
    TranscriptCard *transcriptCard() const;
    CategoryChip *categoryChip() const { return m_chip; }
    CategoryChip *editCategoryChip() const { return m_editChip; }
    QString titleText() const;
    QString dateLineText() const;
    bool showsAudioArea() const;

Q_SIGNALS:
    void editingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildReadingBody();
    QWidget *buildBadge();
    QWidget *buildPickNotice();
    // The notice's size where `available` pixels of width are left to it.
    QSize pickNoticeSize(int available) const;
    void showScreenshotPick();
    void placePickNotice();
    void refresh();
    void refreshHeader();
    void showCard();
    int cardWidth() const;
    // Tells the card whether a restyle of its note has gone on long enough to say so.
    void showRestyling();
    void resetForNote();
    void setEditing(bool editing);
    void setError(const QString &message);
    void showPictureMessage(const QString &message, int paste);
    void pictureAttached(int paste);
    void placeBadge();
    void offerHeaderWidth();
    int titleBlockLeastWidth() const;
    int titleBlockLeastWidthWithChip() const;
    void fitChip();
    void animateBadge(qreal to, int durationMs, QEasingCurve::Type easing);
    void followStore();
    void repaintAll();
    QList<CustomCategory> customCategories() const;
    // The shown note as the store has it now (the shown value when the store lacks it), with
    // the edits on their way to it: the store shows an edit's writes from when they are handed
    // over, so the list, the search and the pane show the note as it will be.
    Note currentNote() const;
    // While a save is written, the form, its category and its buttons take nothing.
    void setSaving(bool saving);
    // Leaving a note with changed edits (or the window, or a combine about to read the note):
    // they are saved to it, whatever is shown next. A write that fails, or finds the note
    // gone, is said.
    void keepUnsavedEdits();
    void sayEditsNotKept(const NoteEditSession &kept, const QString &failure);
    QCoro::Task<> putBackAsOpened(NoteEditSession cancelled);
    void confirmLater(bool &flag, const std::function<void(bool)> &show);

    AppState &m_appState;
    DetailMediaSlots m_media;
    std::optional<Note> m_note;
    bool m_editing = false;
    bool m_saving = false;
    quint64 m_editsBegun = 0;
    QPointer<QWidget> m_focusBeforeSave;
    bool m_copyConfirmed = false;
    bool m_bundleCopyConfirmed = false;
    bool m_screenshotFeedbackVisible = false;
    NoteEditSession m_session;
    NoteEditSession m_keptSession; // the edit as last kept, written again only once it changes
    MarkdownFormatProxy m_formatProxy;
    std::function<QString(const QString &)> m_exportFileChooser;
    struct QueuedImage
    {
        QUuid noteId;
        ImageSource source;
        int paste = 0; // the paste or drop it came with
    };
    QList<QueuedImage> m_imageQueue; // in paste order
    QHash<QUuid, int> m_restyles;    // running, by note
    QSet<QUuid> m_restylesSaid;      // running long enough to say so
    bool m_attachingImages = false;
    int m_pastes = 0;
    // The message about a picture that failed, and the paste it came with.
    QString m_pictureMessage;
    int m_pictureMessagePaste = 0;

    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_titleBlocks = nullptr;
    QStackedWidget *m_rightBlocks = nullptr;
    QStackedWidget *m_bodies = nullptr;
    KitLabel *m_title = nullptr;
    FittingTextLabel *m_dateLine = nullptr;
    CategoryChip *m_chip = nullptr;
    CategoryChip *m_editChip = nullptr;
    DetailActionBar *m_actionBar = nullptr;
    // The header's last control in the Tab order: the card comes after it.
    QWidget *m_headerEnd = nullptr;
    KitLabel *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QPointer<TranscriptCard> m_card;
    QWidget *m_audioDivider = nullptr;
    QWidget *m_audioArea = nullptr;
    DetailPlaybackRow *m_playbackRow = nullptr;
    EditForm *m_editForm = nullptr;
    QWidget *m_editButtons = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_pickNotice = nullptr;
    // The notice's room at the foot of the reading page and of the edit form.
    QWidget *m_readingPickRoom = nullptr;
    QWidget *m_editPickRoom = nullptr;
    // The area that ends above the room, and the scroll bar policy it had before.
    QPointer<QAbstractScrollArea> m_pickShortened;
    Qt::ScrollBarPolicy m_pickShortenedPolicy = Qt::ScrollBarAsNeeded;
    KitLabel *m_pickRequest = nullptr;
    KitLabel *m_pickHint = nullptr;
    QGraphicsOpacityEffect *m_badgeOpacity = nullptr;
    QVariantAnimation *m_badgeAnimation = nullptr;
    qreal m_badgeShown = 0; // 0 hidden above the top edge, 1 in place
};
