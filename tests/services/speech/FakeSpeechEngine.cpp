/*
 * Implements a speech engine double for tests. download returns a coroutine awaiting a
 * QPromise-backed future that is kept in a pending list and finished at once unless held. load
 * records the folder and returns a model that logs every transcription under the engine's mutex.
 * Tests drive held downloads by index and read the logs through locked accessors, since loads and
 * transcriptions may run on other threads.
 */
#include "FakeSpeechEngine.h"

#include "services/speech/SpeechEngineError.h"

#include <QCoroFuture>

class FakeSpeechModel : public SpeechModel
{
public:
    // Keeps a raw pointer to the engine, so the engine has to outlive every model it has loaded.
    FakeSpeechModel(FakeSpeechEngine *engine, std::shared_ptr<QSemaphore> gate)
        : m_engine(engine)
        , m_gate(std::move(gate))
    {
    }

    QStringList transcribe(const QString &audioPath, const SpeechDecodingOptions &options) override
    {
        // Records and texts are copied under the lock, and the gate is waited on after the lock is
        // released, so a held transcription does not block the accessors or other models.
        QStringList texts;
        {
            QMutexLocker lock(&m_engine->m_mutex);
            m_engine->m_options.push_back(options);
            m_engine->m_paths << audioPath;
            texts = m_engine->windowTexts;
        }
        // Each transcription consumes one release of the shared semaphore.
        if (m_gate)
            m_gate->acquire();
        return texts;
    }

private:
    FakeSpeechEngine *m_engine;
    std::shared_ptr<QSemaphore> m_gate;
};

QCoro::Task<QString> FakeSpeechEngine::download(QString variant, DownloadProgressCallback onProgress,
                                                std::shared_ptr<DownloadCancellation> cancellation)
{
    auto promise = std::make_shared<QPromise<QString>>();
    // Started before the future is taken, so the future reports running until finishDownload or
    // failDownload ends it.
    promise->start();
    QFuture<QString> future = promise->future();
    m_downloads.push_back({variant, std::move(onProgress), std::move(cancellation), promise});
    if (!holdDownloads) {
        if (downloadError)
            failDownload(m_downloads.size() - 1, *downloadError);
        else
            finishDownload(m_downloads.size() - 1);
    }
    QString folder = co_await future;
    co_return folder;
}

void FakeSpeechEngine::finishDownload(std::size_t index)
{
    PendingDownload &download = m_downloads.at(index);
    // The result is the variant under "/models/", so a variant v yields "/models/v".
    download.promise->addResult(QStringLiteral("/models/") + download.variant);
    download.promise->finish();
}

void FakeSpeechEngine::failDownload(std::size_t index, const QString &message)
{
    PendingDownload &download = m_downloads.at(index);
    // The exception is stored in the future that the pending download awaits.
    download.promise->setException(std::make_exception_ptr(SpeechEngineError(message)));
    download.promise->finish();
}

std::shared_ptr<SpeechModel> FakeSpeechEngine::load(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_loads << folder;
    // The folder is recorded even when the load then throws.
    if (loadError)
        throw SpeechEngineError(*loadError);
    // Each model gets the gate as it is at load time, so setting transcriptionGate later does not
    // affect models already loaded.
    return std::make_shared<FakeSpeechModel>(this, transcriptionGate);
}

QStringList FakeSpeechEngine::loads() const
{
    QMutexLocker lock(&m_mutex);
    return m_loads;
}

std::vector<SpeechDecodingOptions> FakeSpeechEngine::transcriptionOptions() const
{
    QMutexLocker lock(&m_mutex);
    return m_options;
}

QStringList FakeSpeechEngine::transcribedPaths() const
{
    QMutexLocker lock(&m_mutex);
    return m_paths;
}
