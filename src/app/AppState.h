#pragma once

#include "app/AppPlatform.h"
#include "app/Scheduler.h"
#include "model/AnyCategory.h"
#include "model/CaptureContext.h"
#include "model/CleanupStyle.h"
#include "model/DetectedContext.h"
#include "model/Note.h"
#include "model/RecordingState.h"
#include "model/Template.h"
#include "model/TranscriberModelSize.h"
#include "model/WorkflowCapsule.h"
#include "platform/RunningApplication.h"
#include "services/capture/ScreenshotMode.h"
#include "services/desktop/RecordingControl.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

class AudioCapture;
class Database;
class GlobalShortcuts;
class HotkeyManager;
class NoteStore;
class PasteAgent;
class PermissionsManager;
class ScreenshotService;
struct ScreenshotError;
struct ScreenshotResult;
class SoundFeedbackPlayer;
class SyncEngine;
class TemplateStore;
class Transcriber;
class UpdateManager;

// The coordinator of the application: owns every service, both stores on their shared
// database connection and the sync placeholder; runs the capture state machine and the road
// of one capture; publishes the state every view reads, and offers the operations through
// which the views, the shortcuts and the tray act. One per process, main thread only.
//
// Views receive it by reference, observe the NOTIFY signals (or changed(), which also
// relays the note store's and the permissions' changes on a later turn of the event loop)
// and never touch the database: only AppState's operations and the stores' own.
class AppState final : public QObject, public RecordingControl
{
    Q_OBJECT
    Q_PROPERTY(RecordingState recordingState READ recordingState NOTIFY recordingStateChanged)
    Q_PROPERTY(std::optional<QString> lastErrorMessage READ lastErrorMessage NOTIFY lastErrorMessageChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool quickDictationActive READ quickDictationActive NOTIFY quickDictationActiveChanged)
    Q_PROPERTY(CaptureContext capturedContext READ capturedContext NOTIFY capturedContextChanged)
    Q_PROPERTY(DetectedContext detectedContext READ detectedContext NOTIFY detectedContextChanged)
    Q_PROPERTY(std::optional<Template> activeTemplate READ activeTemplate NOTIFY activeTemplateChanged)
    Q_PROPERTY(std::optional<WorkflowCapsule> activeWorkflowCapsule READ activeWorkflowCapsule NOTIFY
                   activeWorkflowCapsuleChanged)
    Q_PROPERTY(std::optional<WorkflowKind> selectedWorkflowKind READ selectedWorkflowKind NOTIFY
                   selectedWorkflowKindChanged)
    Q_PROPERTY(QString processingMessage READ processingMessage NOTIFY processingMessageChanged)
    Q_PROPERTY(bool lastCaptureLong READ lastCaptureLong NOTIFY lastCaptureLongChanged)
    Q_PROPERTY(bool hasPendingScreenshot READ hasPendingScreenshot NOTIFY pendingScreenshotsChanged)
    Q_PROPERTY(qint64 pendingScreenshotCount READ pendingScreenshotCount NOTIFY pendingScreenshotsChanged)
    Q_PROPERTY(QUuid screenshotFeedbackID READ screenshotFeedbackID NOTIFY screenshotFeedbackIDChanged)
    Q_PROPERTY(QString pasteKeyName READ pasteKeyName NOTIFY pasteKeyNameChanged)

public:
    // A screenshot taken while recording, waiting in memory for the capture's note.
    struct PendingScreenshot
    {
        QUuid id;
        QImage image;
        double timestamp = 0; // seconds from the start of the recording
    };

    // The processing messages ("…" is U+2026).
    static const QStringList &shortProcessingMessages();
    static const QStringList &longProcessingMessages();

    static constexpr std::chrono::milliseconds warmupDelay{1500};
    static constexpr std::chrono::milliseconds processingMessageInterval{3500};
    static constexpr double longProcessingAfterSeconds = 8.0;
    static constexpr int longCaptureSeconds = 90;

    // Opens and migrates the database (throws DatabaseError naming the file when it cannot:
    // the application must not start without it), builds the stores and the services, and
    // installs the global shortcuts. Nothing of `platform` is owned.
    explicit AppState(const AppPlatform &platform, QObject *parent = nullptr);
    ~AppState() override;

    // --- Published state -----------------------------------------------------------------
    RecordingState recordingState() const override { return m_recordingState; }
    std::optional<QString> lastErrorMessage() const { return m_lastErrorMessage; }
    float audioLevel() const { return m_audioLevel; }
    bool quickDictationActive() const { return m_quickDictationActive; }
    CaptureContext capturedContext() const { return m_capturedContext; }
    DetectedContext detectedContext() const { return m_detectedContext; }
    std::optional<Template> activeTemplate() const { return m_activeTemplate; }
    std::optional<WorkflowCapsule> activeWorkflowCapsule() const { return m_activeWorkflowCapsule; }
    std::optional<WorkflowKind> selectedWorkflowKind() const { return m_selectedWorkflowKind; }
    QString processingMessage() const { return m_processingMessage; }
    bool lastCaptureLong() const { return m_lastCaptureLong; }
    bool hasPendingScreenshot() const { return !m_pendingScreenshots.isEmpty(); }
    qint64 pendingScreenshotCount() const { return m_pendingScreenshots.size(); }
    QUuid screenshotFeedbackID() const { return m_screenshotFeedbackID; }
    // The key that pastes where the last text went ("Ctrl+V", or a terminal's own), so the
    // user can paste by hand what did not arrive.
    QString pasteKeyName() const { return m_pasteKeyName; }
    // The application that was in front when the capture began: where text is pasted.
    std::optional<RunningApplication> pasteTargetApp() const { return m_pasteTargetApp; }
    QList<PendingScreenshot> pendingScreenshots() const { return m_pendingScreenshots; }

    // --- Owned services and stores ------------------------------------------------------
    NoteStore *noteStore() const { return m_noteStore.get(); }
    TemplateStore *templateStore() const { return m_templateStore.get(); }
    Transcriber *transcriber() const { return m_transcriber.get(); }
    PermissionsManager *permissionsManager() const { return m_permissionsManager.get(); }
    PermissionsManager *permissions() const { return permissionsManager(); }
    UpdateManager *updateManager() const { return m_updateManager.get(); }
    AudioCapture *audioCapture() const { return m_audioCapture.get(); }
    SyncEngine *syncEngine() const { return m_syncEngine.get(); }
    PasteAgent *pasteAgent() const { return m_pasteAgent.get(); }
    ScreenshotService *screenshotService() const { return m_screenshotService.get(); }
    SoundFeedbackPlayer *soundPlayer() const { return m_soundPlayer.get(); }
    // The named shortcuts (their bindings and statuses, for the tray and the settings).
    GlobalShortcuts *globalShortcuts() const { return m_globalShortcuts.get(); }
    // Made at the end of construction; every read returns the same object.
    HotkeyManager *hotkeyManager();
    UserProfile &profile() const { return *m_platform.profile; }
    Settings &settings() const { return *m_platform.settings; }
    Clock &clock() const { return *m_platform.clock; }
    Scheduler &scheduler() const { return *m_platform.scheduler; }
    ScreenInfo *screenInfo() const { return m_platform.screens; }
    const AppPlatform &platform() const { return m_platform; }

    // The floating recorder lives above this library: the shell makes it with this AppState
    // and hands it over here, which keeps it (as a child) for the life of the process.
    void setFloatingRecorderController(QObject *controller);
    QObject *floatingRecorderController() const { return m_floatingRecorderController; }

    // --- Capture road ---------------------------------------------------------------------
    // Starts from idle, failed or permission-denied; does nothing while recording, processing
    // or showing a saved note. Returns once the recording runs or the start has ended.
    QCoro::Task<> startRecording(bool quickDictation) override;
    void stopRecording() override;
    void cancelRecording() override;
    // Loads the configured model 1.5 s later if still idle; scheduling twice does nothing.
    void scheduleTranscriberWarmup();
    bool hasTranscriberWarmup() const { return m_transcriberWarmupTask != nullptr; }
    // The whole processing of one finished recording.
    QCoro::Task<> processAudio(QUrl audioFile, qint64 durationSeconds);

    // --- Saved state and its actions ------------------------------------------------------
    // (Re)starts the dismissal of the saved state after "vellicot.savedConfirmationDuration".
    void scheduleSavedDismiss();
    // Holds the dismissal (a picker is open, the pointer is over the toast); the view calls
    // scheduleSavedDismiss() again when the user is done.
    void cancelSavedDismiss();
    // Holds the dismissal with nothing on screen left to start it again (a workflow kind was
    // picked on the toast and no picker is open): the saved state then waits for the user.
    void holdSavedDismissForGood();
    bool hasSavedDismissPending() const { return m_savedDismissTask != nullptr; }
    // A saved state held for good, or under a waiting screenshot pick, ends as its dismissal
    // would, so that a shortcut can start the next capture; true when there was one to end.
    bool endSavedStateHeldForGood() override;
    void dismissSaved();
    // Undo: deletes the saved note with its files and returns to idle.
    QCoro::Task<> deleteSavedNote();
    QCoro::Task<> changeSavedNoteCategory(AnyCategory category);
    // Kept in memory while recording; written and attached at once while a note is saved.
    QCoro::Task<> captureScreenshot(ScreenshotMode mode);
    // The screenshot sound and a new screenshotFeedbackID, so watching views flash once.
    void screenshotFeedback();
    // What a waiting pick asks of the user (a window to click, a region to draw); none while
    // no pick waits.
    std::optional<ScreenshotMode> screenshotPick() const;
    // Whether Escape gives up the waiting pick; another program may hold the key, and then only
    // a right click does.
    bool screenshotPickEscapes() const { return m_screenshotPickEscapes; }
    bool screenshotPickWaiting() const override { return m_screenshotPicks > 0; }
    void endScreenshotPick() override;
    std::optional<QString> selectWorkflowKind(WorkflowKind kind);
    void copyWorkflowBrief();
    void clearBlockingState();
    // Ends a failed or denied state and asks the shell to bring the main window forward.
    void showMainWindow();

    // --- Note operations ------------------------------------------------------------------
    void switchTranscriptionModel(TranscriberModelSize model);
    // How a combine ended: the combined note, or none; then, when something failed, what was
    // said of it (also set as lastErrorMessage), for the window to say where the user combined.
    struct CombineOutcome
    {
        std::optional<Note> note;
        std::optional<QString> failure;
    };
    // The combined note is stored and its sources deleted in one write; none is stored when
    // nothing matched or something failed, and then no copy of a screenshot made for it stays.
    // The coordinator's end stops the copies of a combine whose note was not yet handed to the
    // store and removes them; copies that an end without clean-up left are removed by the next
    // start, before any combine of its own copies.
    QCoro::Task<CombineOutcome> combineNotes(QSet<QUuid> ids, std::optional<QString> title);
    QCoro::Task<> restyleNote(Note note, CleanupStyle style);
    // Both take the note by its id: the screenshot is added to the note as stored when it is
    // ready, so whatever was saved meanwhile (an edit) is kept.
    QCoro::Task<> captureNoteScreenshot(QUuid noteID, ScreenshotMode mode);
    // Writes the image as the note's next screenshot and stores it; throws ScreenshotError
    // (the file, or the note is gone) or DatabaseError (the store).
    QCoro::Task<> attachScreenshot(QImage image, QUuid noteID);
    // The note whose edit form is open in the window, none while no edit is open: the
    // window's search and date filter leave it listed and open until the edit ends.
    std::optional<QUuid> editedNote() const { return m_editedNote; }
    void setEditedNote(const std::optional<QUuid> &id);

Q_SIGNALS:
    void recordingStateChanged();
    void lastErrorMessageChanged();
    void audioLevelChanged();
    void quickDictationActiveChanged();
    void capturedContextChanged();
    void detectedContextChanged();
    void activeTemplateChanged();
    void activeWorkflowCapsuleChanged();
    void selectedWorkflowKindChanged();
    void processingMessageChanged();
    void lastCaptureLongChanged();
    void pendingScreenshotsChanged();
    void screenshotFeedbackIDChanged();
    void screenshotPickChanged();
    void pasteKeyNameChanged();
    void editedNoteChanged();
    // Any published field changed, or (on a later turn of the event loop) the notes list or
    // a permission state did: for views that redraw on every change.
    void changed();
    // showMainWindow(): the shell raises, restores and activates the main window.
    void mainWindowRequested();
    // combineNotes is about to read these notes and delete them: a view holding a change of
    // one of them not yet written writes it now, so the combine reads it.
    void notesAboutToBeCombined(const QSet<QUuid> &ids);

private:
    void beginCapture();
    void handleRecordingFinished(const QUrl &audioFile);
    void handleRecordingFailed(const QUrl &audioFile, const QString &description);
    void startProcessingMessages();
    void rotateProcessingMessage();
    void stopProcessingMessages();
    void syncPendingScreenshotState();
    // The service's capture, with the pick it may wait for published while it waits.
    QCoro::Task<ScreenshotResult> takeScreenshot(ScreenshotMode mode);
    void setScreenshotPicks(int picks, ScreenshotMode latest, bool escapes);
    void endScreenshotPickWait();
    void resetCaptureContext();
    void discardPendingScreenshots();
    void failProcessing(const QString &description);
    void playSound(const QString &name);
    QDateTime now() const;
    WorkflowCapsule buildCapsule(const Note &note) const;
    QCoro::Task<> warmUpTranscriber();
    QCoro::Task<> reloadTemplatesQuietly();
    // The template for the application in front, chosen on a worker and applied when it
    // comes back, unless the recording is over by then.
    QCoro::Task<> chooseStartTemplate(DetectedContext context);
    // The application's desktop entry, read on a worker, gives its name (in place of the window
    // class) and the further ids a template may know it by; the template is chosen after it.
    QCoro::Task<> nameFrontmostApplication(RunningApplication application);
    QCoro::Task<> switchModelQuietly(TranscriberModelSize model);
    QCoro::Task<> removeCombineCopiesLeftBehind();
    void endCombineCopies();
    // Writes the waiting screenshots for the new note and stores them with it; on failure
    // the note comes back as it was saved.
    QCoro::Task<Note> attachPendingScreenshots(Note note);
    // Writes the image as the note's next screenshot file and adds it to the stored note.
    QCoro::Task<NoteScreenshot> writeAndStoreScreenshot(QImage image, QUuid noteID);
    // The file index for a new screenshot of the note: past its stored screenshots, the ones
    // still being written and any file already there. Held until releaseScreenshotIndex.
    int reserveScreenshotIndex(const Note &note);
    void releaseScreenshotIndex(const QUuid &noteID, int index);
    std::optional<Note> storedNote(const QUuid &noteID) const;
    void pasteText(const QString &text);
    void handlePasteRefused();
    void applyScreenshotError(const ScreenshotError &error);
    bool isSavedWith(const QUuid &noteID) const;

    void setRecordingState(const RecordingState &state);
    void setLastErrorMessage(const std::optional<QString> &message);
    void setAudioLevel(float level);
    void setQuickDictationActive(bool active);
    void setCapturedContext(CaptureContext context);
    void setDetectedContext(const DetectedContext &context);
    void setActiveTemplate(const std::optional<Template> &tmpl);
    void setActiveWorkflowCapsule(const std::optional<WorkflowCapsule> &capsule);
    void setSelectedWorkflowKind(const std::optional<WorkflowKind> &kind);
    void setProcessingMessage(const QString &message);
    void setLastCaptureLong(bool isLong);
    void setPasteKeyName(const QString &name);

    AppPlatform m_platform;

    RecordingState m_recordingState = RecordingState::idle();
    std::optional<QString> m_lastErrorMessage;
    float m_audioLevel = 0.0f;
    std::unique_ptr<AudioCapture> m_audioCapture;
    std::unique_ptr<Transcriber> m_transcriber;
    std::unique_ptr<PasteAgent> m_pasteAgent;
    std::unique_ptr<SoundFeedbackPlayer> m_soundPlayer;
    std::unique_ptr<ScreenshotService> m_screenshotService;
    std::unique_ptr<PermissionsManager> m_permissionsManager;
    std::unique_ptr<UpdateManager> m_updateManager;
    std::shared_ptr<Database> m_database;
    std::unique_ptr<NoteStore> m_noteStore;
    std::unique_ptr<TemplateStore> m_templateStore;
    std::unique_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<GlobalShortcuts> m_globalShortcuts;
    std::unique_ptr<HotkeyManager> m_hotkeyManager;
    QPointer<QObject> m_floatingRecorderController;
    ScheduledActionHandle m_savedDismissTask;
    bool m_savedHeldForGood = false;
    ScheduledActionHandle m_transcriberWarmupTask;
    bool m_quickDictationActive = false;
    CaptureContext m_capturedContext = CaptureContext::general;
    DetectedContext m_detectedContext;
    std::optional<Template> m_activeTemplate;
    std::optional<WorkflowCapsule> m_activeWorkflowCapsule;
    std::optional<WorkflowKind> m_selectedWorkflowKind;
    QString m_processingMessage;
    bool m_lastCaptureLong = false;
    QUuid m_screenshotFeedbackID = QUuid::createUuid();
    std::optional<RunningApplication> m_pasteTargetApp;
    // Counts starts and ends of captures: a look-up that comes back later changes nothing.
    quint64 m_captureStart = 0;
    QFuture<Template> m_startTemplateChoice;
    QList<QFuture<RunningApplication>> m_applicationNaming;
    QList<PendingScreenshot> m_pendingScreenshots;
    int m_screenshotPicks = 0;
    ScreenshotMode m_latestScreenshotPick = ScreenshotMode::window;
    bool m_screenshotPickEscapes = true;
    std::optional<QUuid> m_editedNote;
    // A pick waits over the saved note: its dismissal waits for the pick's end, and the
    // shortcuts may end it as one held for good.
    bool m_savedHeldByPick = false;
    ScheduledActionHandle m_processingMessageTimer;
    std::optional<QDateTime> m_processingStartedAt;
    QString m_pasteKeyName;
    // The screenshot copies of each combine, by its combined note's id, until the note is handed
    // to the store: the stop they heed, and the copying itself.
    struct CombineCopying
    {
        std::shared_ptr<std::atomic_bool> stop;
        QFuture<void> copying;
    };
    QHash<QUuid, CombineCopying> m_combineCopies;
    // The file indexes of screenshots written but not yet stored, per note, so two
    // attachments in flight never write the same file.
    QHash<QUuid, QSet<int>> m_screenshotIndexesInFlight;
};
