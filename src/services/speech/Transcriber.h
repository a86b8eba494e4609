#pragma once

#include "model/TranscriberModelSize.h"
#include "services/speech/SpeechDecodingOptions.h"
#include "services/speech/SpeechEngine.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class DownloadCancellation;

// Owns the on-device speech engine: fetches and loads the chosen model once for all callers,
// publishes the loading state and the download progress, and turns a recording into text.
// Lives on the main thread; the engine's blocking work runs on worker threads.
class Transcriber final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Transcriber::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(TranscriberModelSize currentModel READ currentModel NOTIFY currentModelChanged)
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY downloadFractionChanged)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes NOTIFY downloadedBytesChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)

public:
    // The same cases as the stored setting "vellicot.transcriptionModel".
    using ModelSize = TranscriberModelSize;

    class Status
    {
    public:
        enum class Kind { unloaded, loading, ready, failed };

        Status() = default;
        static Status unloaded() { return Status(Kind::unloaded, {}); }
        static Status loading() { return Status(Kind::loading, {}); }
        static Status ready() { return Status(Kind::ready, {}); }
        static Status failed(const QString &message) { return Status(Kind::failed, message); }

        Kind kind() const { return m_kind; }
        bool is(Kind kind) const { return m_kind == kind; }
        // Only a failed status carries a message.
        QString message() const { return m_message; }

        friend bool operator==(const Status &, const Status &) = default;

    private:
        Status(Kind kind, const QString &message)
            : m_kind(kind)
            , m_message(message)
        {
        }

        Kind m_kind = Kind::unloaded;
        QString m_message;
    };

    // Runs our Whisper engine on models from the model hub.
    explicit Transcriber(QObject *parent = nullptr);
    explicit Transcriber(std::shared_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    ~Transcriber() override;

    Status status() const { return m_status; }
    ModelSize currentModel() const { return m_currentModel; }
    double downloadFraction() const { return m_downloadFraction; }
    qint64 downloadedBytes() const { return m_downloadedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    bool isDownloading() const { return m_isDownloading; }

    // Returns once the engine for `model` is ready, loading it if needed.
    QCoro::Task<> ensureModelLoaded(ModelSize model);
    // Drops the current engine and loads `model`.
    QCoro::Task<> switchModel(ModelSize model);
    // `language` is a code, "auto" or none; throws TranscriberError::Code::notReady without an engine.
    QCoro::Task<QString> transcribe(QUrl audioFile, std::optional<QString> language, bool translate);

    static SpeechDecodingOptions decodingOptions(const std::optional<QString> &language, bool translate);

Q_SIGNALS:
    void statusChanged();
    void currentModelChanged();
    void downloadFractionChanged();
    void downloadedBytesChanged();
    void totalBytesChanged();
    void isDownloadingChanged();

private:
    QCoro::Task<> runPreparation(ModelSize model, quint64 generation,
                                 std::shared_ptr<DownloadCancellation> cancellation, QPromise<void> promise);
    QCoro::Task<> prepareModel(ModelSize model, quint64 generation,
                               std::shared_ptr<DownloadCancellation> cancellation);
    QCoro::Task<QString> downloadModel(ModelSize model, quint64 generation,
                                       std::shared_ptr<DownloadCancellation> cancellation);
    QCoro::Task<std::shared_ptr<SpeechModel>> loadModel(QString folder);
    DownloadProgressCallback reportDownloadProgress(quint64 generation);
    void publishProgress(const DownloadProgress &progress);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    void setStatus(const Status &status);
    void setCurrentModel(ModelSize model);
    void setDownloadFraction(double fraction);
    void setDownloadedBytes(qint64 bytes);
    void setTotalBytes(qint64 bytes);
    void setIsDownloading(bool downloading);

    std::shared_ptr<SpeechEngine> m_engine;
    Status m_status;
    ModelSize m_currentModel = ModelSize::medium;
    double m_downloadFraction = 0;
    qint64 m_downloadedBytes = 0;
    qint64 m_totalBytes = 0;
    bool m_isDownloading = false;
    // Shared so a transcription still running keeps its engine alive across a switch.
    std::shared_ptr<SpeechModel> m_whisper;
    std::optional<QFuture<void>> m_preparationTask;
    std::shared_ptr<DownloadCancellation> m_cancellation;
    // Bumped whenever a preparation starts or is cancelled: a preparation that finds it changed
    // after an await is stale and must leave the published state to its replacement.
    quint64 m_generation = 0;
};
