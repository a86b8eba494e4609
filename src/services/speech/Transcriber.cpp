/*
 * Keeps one speech model loaded for callers on the main thread. ensureModelLoaded either returns
 * at once, waits on a preparation already running, switches models, or starts a new preparation
 * whose shared QFuture every caller awaits. That preparation runs as a detached coroutine chain
 * (runPreparation, prepareModel, downloadModel, loadModel) and reports its end through a QPromise.
 * A generation counter lets each step find out after an await that it was superseded, so it leaves
 * status, progress and m_whisper to its replacement. Blocking engine calls go through runOnWorker
 * and are unpacked with take() back in the awaiting coroutine.
 */
#include "services/speech/Transcriber.h"

#include "model/AssignAndNotify.h"
#include "model/WorkerOutcome.h"
#include "services/speech/DownloadCancellation.h"
#include "services/speech/TranscriberError.h"
#include "services/speech/WhisperSpeechEngine.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

#include <cmath>
#include <exception>

namespace {

// Runs a blocking engine call on a worker thread.
template<typename Function>
QFuture<WorkerOutcome<std::invoke_result_t<Function>>> runOnWorker(Function function)
{
    // The function is moved into the pool task, and WorkerOutcome::capture runs it there; callers
    // co_await the future and call take() on the result.
    return QtConcurrent::run([function = std::move(function)]() mutable {
        return WorkerOutcome<std::invoke_result_t<Function>>::capture(function);
    });
}

// Turns a caught exception into the text of a failed status: what() is read as UTF-8, and anything
// not derived from std::exception gets a fixed sentence.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The speech model failed for an unknown reason.");
    }
}

// Only spaces and tabs are trimmed, so unlike QString::trimmed a newline at either end of the text
// stays.
bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

Transcriber::Transcriber(QObject *parent)
    : Transcriber(std::make_shared<WhisperSpeechEngine>(), parent)
{
}

Transcriber::Transcriber(std::shared_ptr<SpeechEngine> engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
}

Transcriber::~Transcriber()
{
    // Nobody is left to use a model still on its way.
    if (m_cancellation)
        m_cancellation->cancel();
}

// Cases in order: ready with the same model returns; loading waits on the shared future; ready
// with another model switches; unloaded or failed starts a preparation. The QPointer guards every
// member access after an await, since the object may be destroyed meanwhile.
QCoro::Task<> Transcriber::ensureModelLoaded(ModelSize model)
{
    QPointer<Transcriber> self(this);

    if (m_status.is(Status::Kind::ready) && m_currentModel == model)
        co_return;

    if (m_status.is(Status::Kind::loading)) {
        if (!m_preparationTask)
            co_return;
        // A failure is rethrown unchanged; the caller that started the preparation records it.
        QFuture<void> preparation = *m_preparationTask;
        co_await preparation;
        // The awaited preparation may have been for another model. For example, asking for small
        // while medium loads waits for medium, then switches to small.
        if (!self || m_currentModel == model)
            co_return;
        QCoro::Task<> switching = switchModel(model);
        co_await switching;
        co_return;
    }

    if (m_status.is(Status::Kind::ready)) {
        QCoro::Task<> switching = switchModel(model);
        co_await switching;
        co_return;
    }

    setCurrentModel(model);
    setStatus(Status::loading());
    // Incremented before the preparation starts, so every check it makes compares against this
    // value.
    const quint64 generation = ++m_generation;
    m_cancellation = std::make_shared<DownloadCancellation>();
    QPromise<void> promise;
    QFuture<void> preparation = promise.future();
    m_preparationTask = preparation;
    // Runs on by itself: every caller, this one included, waits on the shared future.
    (void)runPreparation(model, generation, m_cancellation, std::move(promise));

    try {
        co_await preparation;
    } catch (...) {
        // Only the still-current preparation clears its bookkeeping and records the failure; a
        // superseded one rethrows without touching state that now belongs to its replacement.
        if (self && isCurrent(generation)) {
            m_preparationTask.reset();
            m_cancellation.reset();
            setIsDownloading(false);
            setStatus(Status::failed(describe(std::current_exception())));
        }
        throw;
    }
    // Status ready was already set by prepareModel; only the bookkeeping is cleared here.
    if (self && isCurrent(generation)) {
        m_preparationTask.reset();
        m_cancellation.reset();
    }
}

QCoro::Task<> Transcriber::switchModel(ModelSize model)
{
    setStatus(Status::unloaded());
    // Bumping the generation makes the running preparation fail its checks after each await, so it
    // never installs its model or status; cancel asks the engine's download to stop early.
    if (m_preparationTask) {
        ++m_generation;
        if (m_cancellation)
            m_cancellation->cancel();
        m_preparationTask.reset();
        m_cancellation.reset();
    }
    m_whisper.reset();
    // With status now unloaded, this starts a fresh preparation for the new model.
    QCoro::Task<> loading = ensureModelLoaded(model);
    co_await loading;
}

QCoro::Task<QString> Transcriber::transcribe(QUrl audioFile, std::optional<QString> language, bool translate)
{
    if (!m_whisper)
        throw TranscriberError(TranscriberError::Code::notReady);

    // The lambda holds its own reference, so a switch during the transcription does not free the
    // model it uses.
    std::shared_ptr<SpeechModel> whisper = m_whisper;
    // A URL that is not a local file falls back to its path part.
    const QString path = audioFile.isLocalFile() ? audioFile.toLocalFile() : audioFile.path();
    const SpeechDecodingOptions options = decodingOptions(language, translate);
    QFuture<WorkerOutcome<QStringList>> work =
        runOnWorker([whisper, path, options] { return whisper->transcribe(path, options); });
    WorkerOutcome<QStringList> outcome = co_await work;
    const QStringList texts = outcome.take();

    // Window texts are joined with single spaces and then trimmed. For example, [" Hello", "world
    // "] becomes " Hello world " and then "Hello world".
    const QString joined = texts.join(QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && isSpaceOrTab(joined.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(joined.at(end - 1)))
        --end;
    co_return joined.mid(begin, end - begin);
}

SpeechDecodingOptions Transcriber::decodingOptions(const std::optional<QString> &language, bool translate)
{
    SpeechDecodingOptions options;
    options.task =
        translate ? SpeechDecodingOptions::Task::translate : SpeechDecodingOptions::Task::transcribe;
    // "auto" or no language leaves the option unset, so the engine detects it on the first window.
    if (language && *language != QLatin1String("auto"))
        options.language = *language;
    // These equal the struct's defaults; setting them here keeps this call's values fixed even if
    // those defaults change.
    options.temperature = 0.0f;
    options.temperatureIncrementOnFallback = 0.2f;
    options.temperatureFallbackCount = 1;
    options.sampleLength = 224;
    options.topK = 5;
    options.usePrefillPrompt = true;
    options.detectLanguage = false;
    options.skipSpecialTokens = true;
    options.withoutTimestamps = true;
    options.wordTimestamps = false;
    options.windowClipTime = 1.0;
    options.suppressBlank = false;
    options.compressionRatioThreshold = 2.4;
    options.logProbThreshold = -1.0;
    options.firstTokenLogProbThreshold = -1.5;
    options.noSpeechThreshold = 0.6;
    options.concurrentWorkerCount = 16;
    return options;
}

QCoro::Task<> Transcriber::runPreparation(ModelSize model, quint64 generation,
                                          std::shared_ptr<DownloadCancellation> cancellation,
                                          QPromise<void> promise)
{
    // finish() is reached on success and on failure alike, so every caller waiting on the future
    // wakes; on failure the exception is attached first.
    promise.start();
    try {
        QCoro::Task<> preparing = prepareModel(model, generation, std::move(cancellation));
        co_await preparing;
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

QCoro::Task<> Transcriber::prepareModel(ModelSize model, quint64 generation,
                                        std::shared_ptr<DownloadCancellation> cancellation)
{
    QPointer<Transcriber> self(this);

    QCoro::Task<QString> downloading = downloadModel(model, generation, std::move(cancellation));
    const QString folder = co_await downloading;
    // A cancelled preparation that still finished its download loads nothing.
    if (!self || !isCurrent(generation))
        co_return;

    // The download flag drops before loading starts, while status stays loading until the model is
    // installed.
    setIsDownloading(false);
    QCoro::Task<std::shared_ptr<SpeechModel>> loading = loadModel(folder);
    std::shared_ptr<SpeechModel> whisper = co_await loading;
    if (!self || !isCurrent(generation))
        co_return;

    m_whisper = std::move(whisper);
    setStatus(Status::ready());
}

QCoro::Task<QString> Transcriber::downloadModel(ModelSize model, quint64 generation,
                                                std::shared_ptr<DownloadCancellation> cancellation)
{
    QPointer<Transcriber> self(this);

    // Progress is zeroed at the start so a new download never shows figures from an earlier one.
    setIsDownloading(true);
    setDownloadFraction(0);
    setDownloadedBytes(0);
    setTotalBytes(0);

    // Held here so the engine outlives a download still running when the driver goes away.
    std::shared_ptr<SpeechEngine> engine = m_engine;
    DownloadProgressCallback onProgress = reportDownloadProgress(generation);
    // The model's raw value is the variant name the engine fetches; progress reports go through
    // the generation-bound callback.
    QCoro::Task<QString> download = engine->download(::rawValue(model), onProgress, std::move(cancellation));
    try {
        QString folder = co_await download;
        co_return folder;
    } catch (...) {
        // A superseded download leaves the flag to the preparation that replaced it.
        if (self && isCurrent(generation))
            setIsDownloading(false);
        throw;
    }
}

QCoro::Task<std::shared_ptr<SpeechModel>> Transcriber::loadModel(QString folder)
{
    // Copied for the same reason as in downloadModel: the worker lambda keeps the engine alive
    // while the Transcriber may go away.
    std::shared_ptr<SpeechEngine> engine = m_engine;
    QFuture<WorkerOutcome<std::shared_ptr<SpeechModel>>> work =
        runOnWorker([engine, folder] { return engine->load(folder); });
    WorkerOutcome<std::shared_ptr<SpeechModel>> outcome = co_await work;
    co_return outcome.take();
}

DownloadProgressCallback Transcriber::reportDownloadProgress(quint64 generation)
{
    // Reports may come from any thread and after the driver is gone; each hops to the main
    // thread and lands only if this preparation is still the current one.
    QPointer<Transcriber> self(this);
    return [self, generation](const DownloadProgress &progress) {
        // With no application instance, the report is dropped; otherwise it is queued to the
        // application object so it runs on the main thread.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, progress] {
                if (self && self->isCurrent(generation))
                    self->publishProgress(progress);
            },
            Qt::QueuedConnection);
    };
}

void Transcriber::publishProgress(const DownloadProgress &progress)
{
    // NaN fails every comparison, so it lands on 0 too.
    setDownloadFraction(progress.fraction > 0 ? std::min(progress.fraction, 1.0) : 0.0);
    // A negative byte count is shown as 0.
    setDownloadedBytes(std::max<qint64>(progress.completedBytes, 0));
    setTotalBytes(std::max<qint64>(progress.totalBytes, 0));
}

void Transcriber::setStatus(const Status &status)
{
    assignAndNotify(this, m_status, status, &Transcriber::statusChanged);
}

void Transcriber::setCurrentModel(ModelSize model)
{
    assignAndNotify(this, m_currentModel, model, &Transcriber::currentModelChanged);
}

void Transcriber::setDownloadFraction(double fraction)
{
    assignAndNotify(this, m_downloadFraction, fraction, &Transcriber::downloadFractionChanged);
}

void Transcriber::setDownloadedBytes(qint64 bytes)
{
    assignAndNotify(this, m_downloadedBytes, bytes, &Transcriber::downloadedBytesChanged);
}

void Transcriber::setTotalBytes(qint64 bytes)
{
    assignAndNotify(this, m_totalBytes, bytes, &Transcriber::totalBytesChanged);
}

void Transcriber::setIsDownloading(bool downloading)
{
    assignAndNotify(this, m_isDownloading, downloading, &Transcriber::isDownloadingChanged);
}
