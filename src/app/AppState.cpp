#include "app/AppState.h"

#include "model/AppPaths.h"
#include "model/AssignAndNotify.h"
#include "model/LongTextPool.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/EventSounds.h"
#include "platform/FrontmostApplication.h"
#include "platform/PermissionsBackend.h"
#include "services/capture/AudioCapture.h"
#include "services/capture/CaptureContextDetector.h"
#include "services/capture/PermissionsManager.h"
#include "services/capture/ScreenshotService.h"
#include "services/desktop/GlobalShortcuts.h"
#include "services/desktop/HotkeyManager.h"
#include "services/desktop/PasteAgent.h"
#include "services/desktop/SoundFeedbackPlayer.h"
#include "services/speech/Transcriber.h"
#include "services/text/AgentBrief.h"
#include "services/text/Categorizer.h"
#include "services/text/Cleaner.h"
#include "services/text/NoteMerger.h"
#include "services/text/TemplateEngine.h"
#include "services/updates/UpdateManager.h"
#include "storage/Database.h"
#include "storage/DatabaseError.h"
#include "storage/NoteStore.h"
#include "storage/SyncEngine.h"
#include "storage/TemplateStore.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <utility>

// Every awaited task below is a named local: GCC 12 can destroy temporaries of a co_await
// expression twice. Each coroutine holds the coordinator through a QPointer and stops when it
// is gone after an await.

namespace {

const QString startSound = QStringLiteral("Tink");
const QString stopSound = QStringLiteral("Pop");
const QString microphoneRequired = QStringLiteral("Microphone permission is required to record.");
const QString startAudioFailed = QStringLiteral("Could not start audio: ");
const QString processFailed = QStringLiteral("Could not process recording: ");
const QString combineFailed = QStringLiteral("Could not combine notes: ");
const QString screenshotFailed = QStringLiteral("Screenshot failed: ");
const QString attachFailed = QStringLiteral("Screenshots could not be attached: ");
const QString categoryFailed = QStringLiteral("Could not change the category: ");
const QString undoFailed = QStringLiteral("Could not delete the note: ");
const QString noteGone = QStringLiteral("The note no longer exists.");
const QString recordingStopped = QStringLiteral("The recording stopped early: ");
const QString notPasted = QStringLiteral("Could not paste: the text is on the clipboard.");
// Short enough for the recorder's one line.
const QString copiedNotPasted = QStringLiteral("Copied, not pasted");
constexpr double millisecondsPerSecond = 1000.0;

// The sources' screenshots copied under a combined note's names, or why they could not be.
struct CopiedScreenshots
{
    std::optional<QList<NoteScreenshot>> screenshots;
    QString error;
};

QThreadPool &restylePool()
{
    static QThreadPool *const pool = newLongTextPool();
    return *pool;
}

// The clean transcript a cleanup style makes of the raw one.
QString restyledTranscript(const QString &raw, CleanupStyle style, const QString &userName)
{
    const QString cleaned = Cleaner::clean(raw);
    switch (style) {
    case CleanupStyle::clean:
        return cleaned;
    case CleanupStyle::bullets:
        return Cleaner::bullets(cleaned);
    case CleanupStyle::tasks:
        return Cleaner::tasks(cleaned);
    case CleanupStyle::email:
        return Cleaner::email(cleaned, userName);
    }
    return cleaned;
}

QString describe(const std::exception &error)
{
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
        return database->message();
    return QString::fromUtf8(error.what());
}

QString randomEntry(const QStringList &list)
{
    return list.at(QRandomGenerator::global()->bounded(qsizetype(list.size())));
}

bool isEnglishOrAuto(const QString &language)
{
    return language == u"en" || language == u"auto";
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void removeLocalFile(const QUrl &url)
{
    if (url.isLocalFile())
        QFile::remove(url.toLocalFile());
}

} // namespace

const QStringList &AppState::shortProcessingMessages()
{
    static const QStringList messages{
        QStringLiteral("Transcribing\u2026"),     QStringLiteral("Almost there\u2026"),
        QStringLiteral("Cleaning this up\u2026"), QStringLiteral("Processing\u2026"),
        QStringLiteral("Give me a moment\u2026"), QStringLiteral("Working on it\u2026"),
    };
    return messages;
}

const QStringList &AppState::longProcessingMessages()
{
    static const QStringList messages{
        QStringLiteral("Taking my time with this one\u2026"),
        QStringLiteral("Big thoughts need extra thinking."),
        QStringLiteral("This one's a thinker\u2026"),
        QStringLiteral("Bear with me\u2026"),
    };
    return messages;
}

AppState::AppState(const AppPlatform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_processingMessage(shortProcessingMessages().first())
    , m_pasteKeyName(PasteAgent::keyName(KeystrokeSender::PasteShortcut::ControlV))
{
    m_audioCapture = std::make_unique<AudioCapture>(m_platform.audioInput, m_platform.permissions);
    m_transcriber = m_platform.speechEngine ? std::make_unique<Transcriber>(m_platform.speechEngine)
                                            : std::make_unique<Transcriber>();
    m_permissionsManager = std::make_unique<PermissionsManager>(m_platform.permissions);
    m_updateManager = std::make_unique<UpdateManager>(*m_platform.settings, m_platform.network);
    m_pasteAgent =
        std::make_unique<PasteAgent>(*m_platform.clipboard, *m_platform.frontmost, *m_platform.keystrokes);
    m_soundPlayer = std::make_unique<SoundFeedbackPlayer>(*m_platform.sounds);
    m_screenshotService =
        std::make_unique<ScreenshotService>(m_platform.screenCapture, m_platform.permissions);

    // Without its database the application cannot run: these throw DatabaseError.
    m_database = m_platform.databasePath.isEmpty() ? NoteStore::openNoteDatabase()
                                                   : Database::open(m_platform.databasePath);
    m_noteStore = std::make_unique<NoteStore>(m_database);
    m_templateStore = std::make_unique<TemplateStore>(m_database, true);
    m_syncEngine =
        std::make_unique<SyncEngine>(m_noteStore.get(), VellicotSupabaseClient::shared(), profile());

    m_globalShortcuts = std::make_unique<GlobalShortcuts>(*m_platform.keyGrabber, *m_platform.settings);
    hotkeyManager();

    reloadTemplatesQuietly();
    removeCombineCopiesLeftBehind();

    QPointer<AppState> self(this);
    m_audioCapture->setOnRecordingFinished([self](const QUrl &url) {
        if (self)
            self->handleRecordingFinished(url);
    });
    m_audioCapture->setOnRecordingFailed([self](const QUrl &url, const AudioError &error) {
        if (self)
            self->handleRecordingFailed(url, error.description);
    });
    connect(m_audioCapture.get(), &AudioCapture::audioLevelChanged, this, &AppState::setAudioLevel,
            Qt::QueuedConnection);
    connect(m_noteStore.get(), &NoteStore::notesChanged, this, &AppState::changed, Qt::QueuedConnection);
    connect(m_permissionsManager.get(), &PermissionsManager::changed, this, &AppState::changed,
            Qt::QueuedConnection);
    connect(
        m_pasteAgent.get(), &PasteAgent::keystrokeSent, this,
        [this](KeystrokeSender::PasteShortcut shortcut) { setPasteKeyName(PasteAgent::keyName(shortcut)); });
    connect(m_pasteAgent.get(), &PasteAgent::keystrokeRefused, this, &AppState::handlePasteRefused);
}

AppState::~AppState()
{
    endCombineCopies();
    // A screenshot pick still waiting ends with the application, while everything its capture
    // comes back to still stands: its tool stops, and its folder goes.
    m_screenshotService->endCaptures();
    // A name look-up still running calls into the platform, which the shell destroys next.
    for (QFuture<RunningApplication> &naming : m_applicationNaming)
        naming.waitForFinished();
    // The services outlive nothing that calls back into a half-destroyed coordinator.
    m_audioCapture->setOnRecordingFinished({});
    m_audioCapture->setOnRecordingFailed({});
    delete m_floatingRecorderController.data();
    m_savedDismissTask.reset();
    m_transcriberWarmupTask.reset();
    m_processingMessageTimer.reset();
}

HotkeyManager *AppState::hotkeyManager()
{
    if (!m_hotkeyManager) {
        m_hotkeyManager =
            std::make_unique<HotkeyManager>(*this, profile(), *m_globalShortcuts, m_platform.keyMonitor);
    }
    return m_hotkeyManager.get();
}

void AppState::setFloatingRecorderController(QObject *controller)
{
    if (m_floatingRecorderController == controller)
        return;
    delete m_floatingRecorderController.data();
    m_floatingRecorderController = controller;
    if (controller)
        controller->setParent(this);
}

QCoro::Task<> AppState::reloadTemplatesQuietly()
{
    QPointer<TemplateStore> store(m_templateStore.get());
    try {
        auto reloading = store->reloadTemplates();
        co_await reloading;
    } catch (const std::exception &) {
        // The capture road reloads again when it finds the list empty.
    }
}

// --- Capture road --------------------------------------------------------------------------

QCoro::Task<> AppState::startRecording(bool quickDictation)
{
    using Kind = RecordingState::Kind;
    if (m_recordingState.is(Kind::recording) || m_recordingState.is(Kind::saved) ||
        m_recordingState.is(Kind::processing))
        co_return;
    if (m_recordingState.is(Kind::transcriptionFailed) || m_recordingState.is(Kind::permissionDenied))
        setRecordingState(RecordingState::idle());
    if (m_transcriberWarmupTask) {
        m_transcriberWarmupTask->cancel();
        m_transcriberWarmupTask.reset();
    }
    setQuickDictationActive(quickDictation);
    setLastErrorMessage(std::nullopt);

    // The display is asked here; the desktop entries and the users' title patterns are left to
    // workers, so a slow disk or a slow pattern never holds up the recording.
    ++m_captureStart;
    m_pasteTargetApp = m_platform.frontmost->frontmostApplication();
    const DetectedContext context = CaptureContextDetector::detect(*m_platform.frontmost, m_pasteTargetApp);
    setDetectedContext(context);
    setCapturedContext(context.captureContext);
    setActiveTemplate(std::nullopt);
    m_startTemplateChoice = {};
    // A template may name the application by an id only its desktop entry gives, so the
    // choice waits for the entry when there is an application to look up.
    if (m_pasteTargetApp && !m_pasteTargetApp->applicationId.isEmpty())
        nameFrontmostApplication(*m_pasteTargetApp);
    else if (!m_templateStore->templates().isEmpty())
        chooseStartTemplate(context);

    m_permissionsManager->refresh();
    switch (m_permissionsManager->micStatus()) {
    case MicAuthorization::notDetermined: {
        QPointer<AppState> self(this);
        auto requesting = m_permissionsManager->requestMic();
        co_await requesting;
        if (!self)
            co_return;
        if (m_permissionsManager->micStatus() == MicAuthorization::authorized)
            beginCapture();
        else
            setRecordingState(RecordingState::permissionDenied());
        co_return;
    }
    case MicAuthorization::authorized:
        beginCapture();
        co_return;
    case MicAuthorization::denied:
    case MicAuthorization::restricted:
        setLastErrorMessage(microphoneRequired);
        setRecordingState(RecordingState::permissionDenied());
        m_platform.permissions->openPrivacySettings(PermissionsBackend::PrivacyPane::microphone);
        co_return;
    }
}

QCoro::Task<> AppState::chooseStartTemplate(DetectedContext context)
{
    QPointer<AppState> self(this);
    const quint64 start = m_captureStart;
    m_startTemplateChoice =
        m_templateStore->matchingTemplateInBackground(context, profile().defaultTemplateID());
    auto choosing = m_startTemplateChoice;
    const Template chosen = co_await choosing;
    if (self && start == m_captureStart)
        setActiveTemplate(chosen);
}

QCoro::Task<> AppState::nameFrontmostApplication(RunningApplication application)
{
    QPointer<AppState> self(this);
    const quint64 start = m_captureStart;
    FrontmostApplication *frontmost = m_platform.frontmost;
    QFuture<RunningApplication> naming =
        QtConcurrent::run([frontmost, application] { return frontmost->withDesktopEntry(application); });
    m_applicationNaming.removeIf([](const QFuture<RunningApplication> &f) { return f.isFinished(); });
    m_applicationNaming.append(naming);
    const RunningApplication completed = co_await naming;
    if (!self || start != m_captureStart)
        co_return;
    if (m_pasteTargetApp && m_pasteTargetApp->windowId == application.windowId)
        *m_pasteTargetApp = completed;
    DetectedContext context = m_detectedContext;
    if (!completed.name.isEmpty())
        context.appName = completed.name;
    context.otherBundleIDs = completed.otherIds;
    setDetectedContext(context);
    if (!m_templateStore->templates().isEmpty())
        chooseStartTemplate(context);
}

void AppState::beginCapture()
{
    if (profile().soundFeedbackEnabled())
        playSound(startSound);
    m_audioCapture->setMaxDurationSeconds(double(profile().maxRecordingMinutes()) * 60.0);
    const std::optional<AudioError> error = m_audioCapture->start();
    if (!error) {
        setRecordingState(RecordingState::recording(now()));
        return;
    }
    if (error->code == AudioError::Code::micPermissionDenied)
        setRecordingState(RecordingState::permissionDenied());
    else
        setRecordingState(RecordingState::transcriptionFailed(startAudioFailed + error->description));
}

void AppState::stopRecording()
{
    if (profile().soundFeedbackEnabled())
        playSound(stopSound);
    m_audioCapture->stop();
}

void AppState::cancelRecording()
{
    if (!m_recordingState.is(RecordingState::Kind::recording))
        return;
    m_audioCapture->cancel();
    if (profile().soundFeedbackEnabled())
        playSound(stopSound);
    setQuickDictationActive(false);
    setActiveTemplate(std::nullopt);
    resetCaptureContext();
    discardPendingScreenshots();
    setRecordingState(RecordingState::idle());
}

void AppState::handleRecordingFinished(const QUrl &audioFile)
{
    // The note lasts as long as its audio, read while the capture still holds this file.
    const qint64 durationSeconds = std::llround(m_audioCapture->recordedSeconds());
    // Processing starts on a later turn of the event loop; until then the state is recording.
    QTimer::singleShot(0, this,
                       [this, audioFile, durationSeconds]() { processAudio(audioFile, durationSeconds); });
}

void AppState::handleRecordingFailed(const QUrl &audioFile, const QString &description)
{
    // The file keeps what was said before the device or the disk gave out: process it like a
    // finished recording rather than lose it.
    setLastErrorMessage(recordingStopped + description);
    handleRecordingFinished(audioFile);
}

QCoro::Task<> AppState::processAudio(QUrl audioFile, qint64 durationSeconds)
{
    QPointer<AppState> self(this);
    setRecordingState(RecordingState::processing());
    startProcessingMessages();

    const QString language = profile().transcriptionLanguage();
    QString raw;
    try {
        if (!m_transcriber->status().is(Transcriber::Status::Kind::ready)) {
            auto loading = m_transcriber->ensureModelLoaded(profile().transcriptionModel());
            co_await loading;
            if (!self)
                co_return;
        }
        auto transcribing = m_transcriber->transcribe(audioFile, nonEmpty(profile().transcriptionLanguage()),
                                                      profile().translateToEnglish());
        raw = co_await transcribing;
    } catch (const std::exception &error) {
        if (self)
            failProcessing(describe(error));
        co_return;
    }
    if (!self)
        co_return;

    const QString stripped = Cleaner::stripNoise(raw);
    if (stripped.trimmed().isEmpty()) {
        stopProcessingMessages();
        removeLocalFile(audioFile);
        discardPendingScreenshots();
        setRecordingState(RecordingState::idle());
        co_return;
    }

    const bool englishOrAuto = isEnglishOrAuto(language);
    std::optional<Template> chosen = m_activeTemplate;
    if (!chosen && m_startTemplateChoice.isValid()) {
        // The choice begun at the start has not come back yet.
        auto choosing = m_startTemplateChoice;
        chosen = co_await choosing;
        if (!self)
            co_return;
    }
    const bool needsTemplate = !chosen || m_templateStore->templates().isEmpty();
    if (m_templateStore->templates().isEmpty()) {
        auto reloading = reloadTemplatesQuietly();
        co_await reloading;
        if (!self)
            co_return;
    }
    if (needsTemplate) {
        auto matching =
            m_templateStore->matchingTemplateInBackground(m_detectedContext, profile().defaultTemplateID());
        chosen = co_await matching;
        if (!self)
            co_return;
    }
    Template tmpl = *chosen;
    if (tmpl.cleanupStyle == CleanupStyle::email && !englishOrAuto)
        tmpl.cleanupStyle = CleanupStyle::clean;
    setActiveTemplate(tmpl);
    const QString text =
        profile().cleanupEnabled() ? renderTemplate(stripped, tmpl, profile().name()) : stripped;

    if (m_quickDictationActive) {
        stopProcessingMessages();
        pasteText(text);
        removeLocalFile(audioFile);
        setQuickDictationActive(false);
        discardPendingScreenshots();
        setRecordingState(RecordingState::idle());
        co_return;
    }

    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = now();
    note.durationSeconds = durationSeconds;
    note.audioURL = audioFile;
    note.transcriptRaw = raw;
    note.transcriptClean = text;
    if (englishOrAuto) {
        const auto [category, confidence] = Categorizer::categorize(text);
        note.category = category;
        note.categoryConfidence = confidence;
    }
    note.categorySource = CategorySource::aiAuto;
    note.captureContext = m_capturedContext;
    note.templateId = tmpl.id;

    try {
        auto saving = m_noteStore->saveNote(note);
        co_await saving;
    } catch (const std::exception &error) {
        if (self)
            failProcessing(describe(error));
        co_return;
    }
    if (!self)
        co_return;

    auto attaching = attachPendingScreenshots(note);
    note = co_await attaching;
    if (!self)
        co_return;
    setActiveWorkflowCapsule(buildCapsule(note));
    setRecordingState(RecordingState::saved(note));
    discardPendingScreenshots();

    if (!profile().localOnly())
        m_syncEngine->syncIfNeeded();
    if (profile().autoPaste())
        pasteText(text);
    stopProcessingMessages();
    setLastCaptureLong(note.durationSeconds > longCaptureSeconds);
    scheduleSavedDismiss();
}

QCoro::Task<Note> AppState::attachPendingScreenshots(Note note)
{
    if (m_pendingScreenshots.isEmpty())
        co_return note;
    QPointer<AppState> self(this);
    const QList<PendingScreenshot> pending = m_pendingScreenshots;
    QList<QImage> images;
    for (const PendingScreenshot &screenshot : pending)
        images.append(screenshot.image);

    QString failure;
    auto writing = ScreenshotService::saveScreenshotsInBackground(images, note.id, {});
    const ScreenshotSaveResult written = co_await writing;
    if (written.error) {
        failure = written.error->description();
    } else {
        QList<NoteScreenshot> screenshots;
        for (qsizetype i = 0; i < qMin(pending.size(), written.paths.size()); ++i) {
            screenshots.append(NoteScreenshot{pending.at(i).id, note.id,
                                              QUrl::fromLocalFile(written.paths.at(i)),
                                              pending.at(i).timestamp});
        }
        try {
            // Added to the note as stored now, which others may have written since it was saved.
            auto modifying = m_noteStore->modifyNote(
                note.id, [screenshots](Note &stored) { stored.screenshots.append(screenshots); });
            const bool written = co_await modifying;
            if (written) {
                note.screenshots.append(screenshots);
                co_return note;
            }
            failure = ScreenshotError(ScreenshotError::Code::noteGone).description();
        } catch (const std::exception &error) {
            failure = describe(error);
        }
    }
    std::fprintf(stderr, "[Vellicot] processAudio: screenshot save failed: %s\n", qPrintable(failure));
    if (self)
        setLastErrorMessage(attachFailed + failure);
    co_return note;
}

void AppState::failProcessing(const QString &description)
{
    stopProcessingMessages();
    setLastErrorMessage(processFailed + description);
    // Screenshots of a capture that produced no note must not go to the next one.
    discardPendingScreenshots();
    setRecordingState(RecordingState::transcriptionFailed(description));
}

WorkflowCapsule AppState::buildCapsule(const Note &note) const
{
    WorkflowCapsule capsule;
    capsule.id = QUuid::createUuid();
    capsule.createdAt = now();
    capsule.spokenIntent = Cleaner::stripNoise(note.transcriptRaw);
    if (m_pasteTargetApp)
        capsule.detectedAppName = nonEmpty(m_pasteTargetApp->name);
    capsule.detectedBundleID = m_detectedContext.bundleID;
    capsule.windowTitle = m_detectedContext.windowTitle;
    for (const NoteScreenshot &screenshot : note.screenshots)
        capsule.screenshotIDs.append(screenshot.id);
    return capsule;
}

void AppState::startProcessingMessages()
{
    m_processingStartedAt = now();
    setProcessingMessage(randomEntry(shortProcessingMessages()));
    if (m_processingMessageTimer)
        m_processingMessageTimer->cancel();
    m_processingMessageTimer = scheduler().scheduleRepeating(processingMessageInterval, this,
                                                             [this]() { rotateProcessingMessage(); });
}

void AppState::rotateProcessingMessage()
{
    if (!m_recordingState.is(RecordingState::Kind::processing)) {
        if (m_processingMessageTimer)
            m_processingMessageTimer->cancel();
        return;
    }
    const double elapsed =
        m_processingStartedAt ? double(m_processingStartedAt->msecsTo(now())) / millisecondsPerSecond : 0.0;
    const QStringList &list =
        elapsed <= longProcessingAfterSeconds ? shortProcessingMessages() : longProcessingMessages();
    setProcessingMessage(randomEntry(list));
}

void AppState::stopProcessingMessages()
{
    if (m_processingMessageTimer)
        m_processingMessageTimer->cancel();
    m_processingMessageTimer.reset();
    m_processingStartedAt.reset();
}

void AppState::scheduleTranscriberWarmup()
{
    if (m_transcriberWarmupTask)
        return;
    m_transcriberWarmupTask = scheduler().schedule(warmupDelay, this, [this]() {
        if (m_recordingState.is(RecordingState::Kind::idle))
            warmUpTranscriber();
    });
}

QCoro::Task<> AppState::warmUpTranscriber()
{
    try {
        auto loading = m_transcriber->ensureModelLoaded(profile().transcriptionModel());
        co_await loading;
    } catch (const std::exception &) {
        // A failed load shows in the transcriber's own status; the capture loads again.
    }
}

// --- Saved state ---------------------------------------------------------------------------

void AppState::scheduleSavedDismiss()
{
    m_savedHeldForGood = false;
    if (m_savedDismissTask)
        m_savedDismissTask->cancel();
    m_savedDismissTask.reset();
    if (m_savedHeldByPick)
        return; // started when the pick ends
    const auto delay = UserProfile::delayOf(profile().savedConfirmationDuration(),
                                            UserProfile::defaultSavedConfirmationDuration);
    m_savedDismissTask = scheduler().schedule(delay, this, [this]() { dismissSaved(); });
}

void AppState::cancelSavedDismiss()
{
    m_savedHeldForGood = false;
    if (m_savedDismissTask)
        m_savedDismissTask->cancel();
    m_savedDismissTask.reset();
}

void AppState::holdSavedDismissForGood()
{
    cancelSavedDismiss();
    m_savedHeldForGood = true;
}

bool AppState::endSavedStateHeldForGood()
{
    if (!(m_savedHeldForGood || m_savedHeldByPick) || !m_recordingState.is(RecordingState::Kind::saved))
        return false;
    dismissSaved();
    return true;
}

void AppState::dismissSaved()
{
    cancelSavedDismiss();
    m_savedHeldByPick = false;
    resetCaptureContext();
    setActiveTemplate(std::nullopt);
    setActiveWorkflowCapsule(std::nullopt);
    setSelectedWorkflowKind(std::nullopt);
    setLastCaptureLong(false);
    discardPendingScreenshots();
    setRecordingState(RecordingState::idle());
}

bool AppState::isSavedWith(const QUuid &noteID) const
{
    return m_recordingState.is(RecordingState::Kind::saved) && m_recordingState.note().id == noteID;
}

QCoro::Task<> AppState::deleteSavedNote()
{
    if (!m_recordingState.is(RecordingState::Kind::saved))
        co_return;
    QPointer<AppState> self(this);
    const QUuid noteID = m_recordingState.note().id;
    cancelSavedDismiss();
    try {
        auto deleting = m_noteStore->deleteNote(noteID, true);
        co_await deleting;
    } catch (const std::exception &error) {
        // The note is still stored: keep showing it, and let the dismissal end the state.
        if (!self)
            co_return;
        setLastErrorMessage(undoFailed + describe(error));
        if (isSavedWith(noteID))
            scheduleSavedDismiss();
        co_return;
    }
    if (self && isSavedWith(noteID))
        setRecordingState(RecordingState::idle());
}

QCoro::Task<> AppState::changeSavedNoteCategory(AnyCategory category)
{
    if (!m_recordingState.is(RecordingState::Kind::saved))
        co_return;
    QPointer<AppState> self(this);
    const auto recategorise = [category](Note &note) {
        if (category.isSystem()) {
            note.category = category.systemCategory();
            note.customCategoryId.reset();
        } else {
            note.customCategoryId = category.customCategory().id;
        }
        note.categorySource = CategorySource::userOverridden;
    };
    const QUuid noteID = m_recordingState.note().id;
    std::optional<QString> failure;
    try {
        // The note as stored now: it may have been edited in the window since it was saved.
        // Set even when it is the category already stored: an edit's Cancel leaves this pick.
        NoteStore::NoteWrite write;
        write.change = [recategorise](Note &note, const NotePartWriters &) { recategorise(note); };
        write.sets = NotePart::category;
        auto modifying = m_noteStore->modifyNote(noteID, std::move(write));
        const bool written = co_await modifying;
        if (!written)
            failure = noteGone;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // The stored note keeps its category, and so does what the recorder shows.
        setLastErrorMessage(categoryFailed + *failure);
        if (isSavedWith(noteID))
            scheduleSavedDismiss();
        co_return;
    }
    // A write that outlasted the saved state must not bring it back.
    if (!isSavedWith(noteID))
        co_return;
    Note changed = m_recordingState.note();
    recategorise(changed);
    setRecordingState(RecordingState::saved(changed));
    scheduleSavedDismiss();
}

void AppState::applyScreenshotError(const ScreenshotError &error)
{
    if (error.code == ScreenshotError::Code::cancelled)
        return;
    setLastErrorMessage(screenshotFailed + error.description());
}

QCoro::Task<ScreenshotResult> AppState::takeScreenshot(ScreenshotMode mode)
{
    if (mode == ScreenshotMode::fullScreen)
        co_return co_await m_screenshotService->capture(mode);
    QPointer<AppState> self(this);
    // A saved note stays while the pick waits, with the notice under it, whatever the toast
    // asks meanwhile (the pick's pointer grab takes the pointer off it); like a note held for
    // good, it gives way to the record shortcut.
    if (m_recordingState.is(RecordingState::Kind::saved)) {
        if (m_savedDismissTask)
            m_savedDismissTask->cancel();
        m_savedDismissTask.reset();
        m_savedHeldByPick = true;
    }
    auto capturing = m_screenshotService->capture(mode);
    // The pick has begun by now (a capture's first part runs at once), and with it the tool's
    // hold on Escape, or its finding that another program holds the key.
    setScreenshotPicks(m_screenshotPicks + 1, mode, m_screenshotService->escapeCancelsInteractive());
    ScreenshotResult result = co_await capturing;
    // Escape reaches the pick's own grab and the key monitor as well: the monitor's copy,
    // read on this turn of the event loop, must still find the pick waiting, or it would
    // discard the recording the picture was meant for.
    if (self)
        QTimer::singleShot(0, this, [this] { endScreenshotPickWait(); });
    co_return result;
}

void AppState::endScreenshotPickWait()
{
    setScreenshotPicks(m_screenshotPicks - 1, m_latestScreenshotPick, m_screenshotPickEscapes);
    if (m_screenshotPicks > 0 || !std::exchange(m_savedHeldByPick, false))
        return;
    // The wait starts anew, unless the user holds the note for good.
    if (!m_savedHeldForGood && m_recordingState.is(RecordingState::Kind::saved))
        scheduleSavedDismiss();
}

void AppState::setScreenshotPicks(int picks, ScreenshotMode latest, bool escapes)
{
    const std::optional<ScreenshotMode> before = screenshotPick();
    const bool escapedBefore = m_screenshotPickEscapes;
    m_screenshotPicks = picks;
    m_latestScreenshotPick = latest;
    m_screenshotPickEscapes = escapes;
    if (screenshotPick() == before && escapes == escapedBefore)
        return;
    Q_EMIT screenshotPickChanged();
    Q_EMIT changed();
}

void AppState::setEditedNote(const std::optional<QUuid> &id)
{
    if (m_editedNote == id)
        return;
    m_editedNote = id;
    Q_EMIT editedNoteChanged();
}

std::optional<ScreenshotMode> AppState::screenshotPick() const
{
    if (m_screenshotPicks == 0)
        return std::nullopt;
    return m_latestScreenshotPick;
}

void AppState::endScreenshotPick()
{
    m_screenshotService->cancelInteractive();
}

QCoro::Task<> AppState::captureScreenshot(ScreenshotMode mode)
{
    QPointer<AppState> self(this);
    auto capturing = takeScreenshot(mode);
    const ScreenshotResult result = co_await capturing;
    if (!self)
        co_return;
    if (result.error) {
        applyScreenshotError(*result.error);
        co_return;
    }
    screenshotFeedback();

    if (m_recordingState.is(RecordingState::Kind::recording)) {
        const double offset = double(m_recordingState.startedAt().msecsTo(now())) / millisecondsPerSecond;
        m_pendingScreenshots.append(PendingScreenshot{QUuid::createUuid(), result.image, offset});
        syncPendingScreenshotState();
        co_return;
    }
    if (!m_recordingState.is(RecordingState::Kind::saved))
        co_return; // processing or idle: the picture is dropped

    const QUuid noteID = m_recordingState.note().id;
    try {
        auto attaching = writeAndStoreScreenshot(result.image, noteID);
        const NoteScreenshot added = co_await attaching;
        if (!self || !isSavedWith(noteID))
            co_return;
        Note current = m_recordingState.note();
        if (!current.screenshots.contains(added))
            current.screenshots.append(added);
        WorkflowCapsule capsule = buildCapsule(current);
        capsule.workflowKind = m_selectedWorkflowKind;
        setActiveWorkflowCapsule(capsule);
        if (m_selectedWorkflowKind)
            selectWorkflowKind(*m_selectedWorkflowKind);
        setRecordingState(RecordingState::saved(current));
    } catch (const ScreenshotError &error) {
        if (self)
            applyScreenshotError(error);
    } catch (const std::exception &error) {
        if (self)
            setLastErrorMessage(screenshotFailed + describe(error));
    }
}

std::optional<Note> AppState::storedNote(const QUuid &noteID) const
{
    for (const Note &note : m_noteStore->notes()) {
        if (note.id == noteID)
            return note;
    }
    return std::nullopt;
}

int AppState::reserveScreenshotIndex(const Note &note)
{
    QSet<int> &reserved = m_screenshotIndexesInFlight[note.id];
    QSet<QString> taken;
    for (const NoteScreenshot &screenshot : note.screenshots)
        taken.insert(QFileInfo(screenshot.imageURL.toLocalFile()).fileName());
    const QDir folder(AppPaths::screenshotsDirectory());
    int index = int(note.screenshots.size());
    // A file of that name that the note does not list (from an attachment whose store write
    // failed, or a list read before the latest write) is never written over.
    while (reserved.contains(index) || taken.contains(ScreenshotService::fileName(note.id, index)) ||
           folder.exists(ScreenshotService::fileName(note.id, index)))
        ++index;
    reserved.insert(index);
    return index;
}

void AppState::releaseScreenshotIndex(const QUuid &noteID, int index)
{
    auto it = m_screenshotIndexesInFlight.find(noteID);
    if (it == m_screenshotIndexesInFlight.end())
        return;
    it->remove(index);
    if (it->isEmpty())
        m_screenshotIndexesInFlight.erase(it);
}

QCoro::Task<NoteScreenshot> AppState::writeAndStoreScreenshot(QImage image, QUuid noteID)
{
    QPointer<AppState> self(this);
    const std::optional<Note> note = storedNote(noteID);
    if (!note)
        throw ScreenshotError(ScreenshotError::Code::noteGone);
    const int index = reserveScreenshotIndex(*note);

    std::exception_ptr failure;
    NoteScreenshot added{QUuid::createUuid(), noteID, QUrl(), double(note->durationSeconds)};
    try {
        auto writing = ScreenshotService::saveScreenshotInBackground(image, noteID, index);
        const ScreenshotSaveResult written = co_await writing;
        if (written.error || written.paths.isEmpty())
            throw written.error.value_or(ScreenshotError(ScreenshotError::Code::fileError));
        added.imageURL = QUrl::fromLocalFile(written.paths.first());
        if (!self)
            co_return added;
        // Added to the note as stored when the file is ready: whatever was saved while the
        // picture was taken or written (an edit) stays.
        auto modifying =
            m_noteStore->modifyNote(noteID, [added](Note &stored) { stored.screenshots.append(added); });
        const bool attached = co_await modifying;
        if (!attached) {
            QFile::remove(written.paths.first());
            throw ScreenshotError(ScreenshotError::Code::noteGone);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        releaseScreenshotIndex(noteID, index);
    if (failure)
        std::rethrow_exception(failure);
    co_return added;
}

void AppState::screenshotFeedback()
{
    if (profile().soundFeedbackEnabled())
        m_soundPlayer->play();
    m_screenshotFeedbackID = QUuid::createUuid();
    Q_EMIT screenshotFeedbackIDChanged();
    Q_EMIT changed();
}

void AppState::syncPendingScreenshotState()
{
    Q_EMIT pendingScreenshotsChanged();
    Q_EMIT changed();
}

void AppState::discardPendingScreenshots()
{
    if (m_pendingScreenshots.isEmpty())
        return;
    m_pendingScreenshots.clear();
    syncPendingScreenshotState();
}

std::optional<QString> AppState::selectWorkflowKind(WorkflowKind kind)
{
    if (!m_activeWorkflowCapsule)
        return std::nullopt;
    setSelectedWorkflowKind(kind);
    WorkflowCapsule capsule = *m_activeWorkflowCapsule;
    capsule.workflowKind = kind;
    capsule.generatedBrief = generateBrief(capsule);
    setActiveWorkflowCapsule(capsule);
    return capsule.generatedBrief;
}

void AppState::copyWorkflowBrief()
{
    if (m_activeWorkflowCapsule && m_activeWorkflowCapsule->generatedBrief)
        m_platform.clipboard->setText(*m_activeWorkflowCapsule->generatedBrief);
}

void AppState::clearBlockingState()
{
    if (m_recordingState.is(RecordingState::Kind::permissionDenied) ||
        m_recordingState.is(RecordingState::Kind::transcriptionFailed))
        setRecordingState(RecordingState::idle());
}

void AppState::showMainWindow()
{
    clearBlockingState();
    Q_EMIT mainWindowRequested();
}

// --- Note operations -----------------------------------------------------------------------

void AppState::switchTranscriptionModel(TranscriberModelSize model)
{
    if (!m_recordingState.is(RecordingState::Kind::idle))
        return;
    if (m_transcriberWarmupTask)
        m_transcriberWarmupTask->cancel();
    switchModelQuietly(model);
}

QCoro::Task<> AppState::switchModelQuietly(TranscriberModelSize model)
{
    try {
        auto switching = m_transcriber->switchModel(model);
        co_await switching;
    } catch (const std::exception &) {
        // Shown by the transcriber's failed status.
    }
}

QCoro::Task<AppState::CombineOutcome> AppState::combineNotes(QSet<QUuid> ids, std::optional<QString> title)
{
    QPointer<AppState> self(this);
    QList<QUuid> listed;
    for (const Note &note : m_noteStore->notes()) {
        if (ids.contains(note.id))
            listed.append(note.id);
    }
    // An edit still open on one of them is written first, and the notes are read as stored
    // after it: what the user typed goes into the combined note, not into a note deleted next.
    Q_EMIT notesAboutToBeCombined(ids);
    const auto failed = [self](const QString &description) {
        const QString message = combineFailed + description;
        if (self)
            self->setLastErrorMessage(message);
        return CombineOutcome{std::nullopt, message};
    };
    QList<Note> selected;
    try {
        auto reading = m_noteStore->storedNotes(listed);
        selected = co_await reading;
    } catch (const std::exception &error) {
        co_return failed(describe(error));
    }
    if (!self)
        co_return CombineOutcome{};
    const QUuid combinedID = QUuid::createUuid();
    // Copying the screenshots reads and writes files of megabytes: off the window's thread.
    auto stop = std::make_shared<std::atomic_bool>(false);
    QFuture<CopiedScreenshots> copying = QtConcurrent::run([selected, combinedID, stop] {
        CopiedScreenshots copied;
        copied.screenshots = copyMergedScreenshots(selected, combinedID, &copied.error, stop.get());
        if (!copied.screenshots)
            removeMergedScreenshotCopies(combinedID);
        return copied;
    });
    m_combineCopies.insert(combinedID, CombineCopying{stop, QFuture<void>(copying)});
    const CopiedScreenshots copied = co_await copying;
    // Vellicot ended before the note was stored: its end stopped the copies and removed them.
    if (!self)
        co_return CombineOutcome{};
    m_combineCopies.remove(combinedID);
    if (!copied.screenshots)
        co_return failed(copied.error);
    const std::optional<Note> combined = mergeNotes(selected, combinedID, title, copied.screenshots);
    if (!combined)
        co_return CombineOutcome{};
    // The notes it was made of go in the write that stores it: an end of the program at any
    // moment leaves the text once, in the sources or in the combined note.
    QList<QUuid> sourceIDs;
    for (const Note &source : std::as_const(selected))
        sourceIDs.append(source.id);
    std::optional<QString> refusal;
    try {
        auto saving = m_noteStore->saveCombinedNote(*combined, sourceIDs);
        co_await saving;
    } catch (const std::exception &error) {
        refusal = describe(error);
    }
    if (!refusal)
        co_return CombineOutcome{combined, std::nullopt};
    // The write stored nothing: no note points at the copies.
    QFuture<void> removing = QtConcurrent::run([combinedID] { removeMergedScreenshotCopies(combinedID); });
    co_await removing;
    co_return failed(*refusal);
}

QCoro::Task<> AppState::removeCombineCopiesLeftBehind()
{
    // Runs on the database thread ahead of the read that starts every combine of this run, so
    // only copies of an earlier run that ended mid-combine are looked at.
    auto removing = m_noteStore->removeFilesNoNotePointsTo([] {
        QList<NoteStore::NoteFile> files;
        for (const MergedScreenshotCopy &copy : mergedScreenshotCopiesIn(AppPaths::screenshotsDirectory()))
            files.append({copy.path, copy.noteID});
        return files;
    });
    try {
        co_await removing;
    } catch (const std::exception &) {
        // Left for the next start; nothing points at them meanwhile.
    }
}

void AppState::endCombineCopies()
{
    // The end waits for no copy of megabytes: each copy stops within a block, and what it
    // made goes, for its note will never be stored. Past the event loop, so done here.
    for (const CombineCopying &combine : std::as_const(m_combineCopies))
        combine.stop->store(true);
    for (auto combine = m_combineCopies.cbegin(); combine != m_combineCopies.cend(); ++combine) {
        QFuture<void> copying = combine->copying;
        copying.waitForFinished();
        removeMergedScreenshotCopies(combine.key());
    }
    m_combineCopies.clear();
}

QCoro::Task<> AppState::restyleNote(Note note, CleanupStyle style)
{
    QPointer<AppState> self(this);
    // A note of megabytes takes seconds to clean up: the window keeps answering meanwhile.
    QFuture<QString> restyling =
        QtConcurrent::run(&restylePool(), [raw = note.transcriptRaw, style, name = profile().name()] {
            return restyledTranscript(raw, style, name);
        });
    const QString restyled = co_await restyling;
    if (!self)
        co_return;
    try {
        // Only the clean transcript changes, on the note as stored now.
        auto modifying =
            m_noteStore->modifyNote(note.id, [restyled](Note &stored) { stored.transcriptClean = restyled; });
        co_await modifying;
    } catch (const std::exception &) {
        // The stored note stays as it was.
    }
}

QCoro::Task<> AppState::captureNoteScreenshot(QUuid noteID, ScreenshotMode mode)
{
    if (!m_platform.permissions->preflightScreenCapture()) {
        m_permissionsManager->requestScreenCaptureAccess();
        m_permissionsManager->refresh();
        co_return;
    }
    QPointer<AppState> self(this);
    auto capturing = takeScreenshot(mode);
    const ScreenshotResult result = co_await capturing;
    if (!self)
        co_return;
    if (result.error) {
        applyScreenshotError(*result.error);
        co_return;
    }
    try {
        auto attaching = attachScreenshot(result.image, noteID);
        co_await attaching;
    } catch (const ScreenshotError &error) {
        if (self)
            applyScreenshotError(error);
        co_return;
    } catch (const std::exception &error) {
        if (self)
            setLastErrorMessage(screenshotFailed + describe(error));
        co_return;
    }
    if (self)
        screenshotFeedback();
}

QCoro::Task<> AppState::attachScreenshot(QImage image, QUuid noteID)
{
    // The store re-reads the notes after the write.
    auto attaching = writeAndStoreScreenshot(image, noteID);
    co_await attaching;
}

// --- Helpers and setters -------------------------------------------------------------------

void AppState::pasteText(const QString &text)
{
    // Until the keystroke goes out, the key of the application the text goes back to.
    const QString target = m_pasteTargetApp ? m_pasteTargetApp->applicationId : QString();
    setPasteKeyName(PasteAgent::keyName(PasteAgent::pasteShortcut(target)));
    m_pasteAgent->paste(text, m_pasteTargetApp);
}

void AppState::handlePasteRefused()
{
    // The text waits on the clipboard. A quick dictation has nothing else to show it, so the
    // recorder says so as it says a failure; a new capture under way is left alone.
    setLastErrorMessage(notPasted);
    if (m_recordingState.is(RecordingState::Kind::idle))
        setRecordingState(RecordingState::transcriptionFailed(copiedNotPasted));
}

void AppState::resetCaptureContext()
{
    ++m_captureStart;
    m_startTemplateChoice = {};
    setCapturedContext(CaptureContext::general);
    setDetectedContext(DetectedContext{});
}

void AppState::playSound(const QString &name)
{
    m_platform.sounds->play(name);
}

QDateTime AppState::now() const
{
    return m_platform.clock->now();
}

void AppState::setRecordingState(const RecordingState &state)
{
    if (assignAndNotify(this, m_recordingState, state, &AppState::recordingStateChanged))
        Q_EMIT changed();
}

void AppState::setLastErrorMessage(const std::optional<QString> &message)
{
    if (assignAndNotify(this, m_lastErrorMessage, message, &AppState::lastErrorMessageChanged))
        Q_EMIT changed();
}

void AppState::setAudioLevel(float level)
{
    if (assignAndNotify(this, m_audioLevel, level, &AppState::audioLevelChanged))
        Q_EMIT changed();
}

void AppState::setQuickDictationActive(bool active)
{
    if (assignAndNotify(this, m_quickDictationActive, active, &AppState::quickDictationActiveChanged))
        Q_EMIT changed();
}

void AppState::setCapturedContext(CaptureContext context)
{
    if (assignAndNotify(this, m_capturedContext, context, &AppState::capturedContextChanged))
        Q_EMIT changed();
}

void AppState::setDetectedContext(const DetectedContext &context)
{
    if (assignAndNotify(this, m_detectedContext, context, &AppState::detectedContextChanged))
        Q_EMIT changed();
}

void AppState::setActiveTemplate(const std::optional<Template> &tmpl)
{
    if (assignAndNotify(this, m_activeTemplate, tmpl, &AppState::activeTemplateChanged))
        Q_EMIT changed();
}

void AppState::setActiveWorkflowCapsule(const std::optional<WorkflowCapsule> &capsule)
{
    if (assignAndNotify(this, m_activeWorkflowCapsule, capsule, &AppState::activeWorkflowCapsuleChanged))
        Q_EMIT changed();
}

void AppState::setSelectedWorkflowKind(const std::optional<WorkflowKind> &kind)
{
    if (assignAndNotify(this, m_selectedWorkflowKind, kind, &AppState::selectedWorkflowKindChanged))
        Q_EMIT changed();
}

void AppState::setProcessingMessage(const QString &message)
{
    if (assignAndNotify(this, m_processingMessage, message, &AppState::processingMessageChanged))
        Q_EMIT changed();
}

void AppState::setLastCaptureLong(bool isLong)
{
    if (assignAndNotify(this, m_lastCaptureLong, isLong, &AppState::lastCaptureLongChanged))
        Q_EMIT changed();
}

void AppState::setPasteKeyName(const QString &name)
{
    if (assignAndNotify(this, m_pasteKeyName, name, &AppState::pasteKeyNameChanged))
        Q_EMIT changed();
}
