#pragma once

#include "services/speech/DownloadProgress.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class DownloadCancellation;
class QNetworkAccessManager;

// Fetches a Whisper model variant ("openai_whisper-small" ...) from the model hub's whisper.cpp
// repository into the model cache, one folder per variant. The file is written under a temporary
// name and only renamed into place once its size and checksums match, so nothing half-fetched
// or tampered with can pose as a model.
class ModelDownloader : public QObject
{
    Q_OBJECT

public:
    explicit ModelDownloader(QObject *parent = nullptr);
    ~ModelDownloader() override;

    // Default: $HF_ENDPOINT, else https://huggingface.co (as the hub's own tools do).
    QUrl endpoint() const;
    void setEndpoint(const QUrl &endpoint);

    // Default: GenericCacheLocation + "/Vellicot/models".
    QString cacheFolder() const;
    void setCacheFolder(const QString &folder);

    // SHA-1 (hex) of the published files by file name; the whisper.cpp table by default.
    QHash<QString, QByteArray> publishedSha1() const { return m_publishedSha1; }
    void setPublishedSha1(const QHash<QString, QByteArray> &sha1ByFileName);
    static QHash<QString, QByteArray> whisperCppPublishedSha1();

    // A download that receives fewer than `bytes` in any window of `windowMs` (the answer's
    // headers not counted) is stopped. Default: 256 KiB a minute.
    void setMinimumTransferRate(qint64 bytes, int windowMs);

    // "ggml-small.bin" for "openai_whisper-small"; empty for a variant the hub does not publish.
    static QString fileNameForVariant(const QString &variant);
    // https anywhere; plain http only to this computer.
    static bool isAllowedUrl(const QUrl &url);
    // Whether a redirect of a download from the hub at hubUrl may be followed to target: https
    // anywhere; plain http to this computer only from a hub on this computer.
    static bool isAllowedRedirect(const QUrl &hubUrl, const QUrl &target);

    // Yields the variant's local folder. Throws SpeechEngineError with a readable message.
    QCoro::Task<QString> download(QString variant, DownloadProgressCallback onProgress = {},
                                  std::shared_ptr<DownloadCancellation> cancellation = {});

private:
    struct Transfer;

    QCoro::Task<> fetch(QUrl url, Transfer &transfer, std::shared_ptr<DownloadCancellation> cancellation);
    bool isVerified(const QString &filePath) const;
    void recordVerified(const QString &filePath, const QByteArray &sha1, const QByteArray &sha256) const;

    QNetworkAccessManager *m_network;
    std::optional<QUrl> m_endpoint;
    QString m_cacheFolder;
    QHash<QString, QByteArray> m_publishedSha1;
    qint64 m_minimumWindowBytes;
    int m_rateWindowMs;
};
