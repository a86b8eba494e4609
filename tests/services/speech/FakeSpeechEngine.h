#pragma once

#include "services/speech/SpeechEngine.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DownloadCancellation;

// Stands in for the speech engine. Downloads can be held open and finished by the test, so a
// preparation can be caught while it runs; loads and transcriptions run on the worker threads
// the driver puts them on, so their records are locked.
class FakeSpeechEngine : public SpeechEngine
{
public:
    struct PendingDownload
    {
        QString variant;
        DownloadProgressCallback onProgress;
        std::shared_ptr<DownloadCancellation> cancellation;
        std::shared_ptr<QPromise<QString>> promise;
    };

    QCoro::Task<QString> download(QString variant, DownloadProgressCallback onProgress,
                                  std::shared_ptr<DownloadCancellation> cancellation) override;
    std::shared_ptr<SpeechModel> load(const QString &folder) override;

    // Holds every later download until finishDownload/failDownload.
    bool holdDownloads = false;
    std::optional<QString> downloadError;
    std::optional<QString> loadError;
    // What every loaded model returns, one text per window.
    QStringList windowTexts;
    // When set, a transcription waits for one release before it returns.
    std::shared_ptr<QSemaphore> transcriptionGate;

    std::vector<PendingDownload> &downloads() { return m_downloads; }
    void finishDownload(std::size_t index);
    void failDownload(std::size_t index, const QString &message);

    QStringList loads() const;
    std::vector<SpeechDecodingOptions> transcriptionOptions() const;
    QStringList transcribedPaths() const;

private:
    friend class FakeSpeechModel;

    std::vector<PendingDownload> m_downloads;
    mutable QMutex m_mutex;
    QStringList m_loads;
    std::vector<SpeechDecodingOptions> m_options;
    QStringList m_paths;
};
