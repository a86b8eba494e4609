#include "services/speech/ModelDownloader.h"

#include "model/AppPaths.h"
#include "model/RegularFile.h"
#include "services/speech/DownloadCancellation.h"
#include "services/speech/SpeechEngineError.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 10;
// A transfer that receives nothing for this long is given up.
constexpr int kStallTimeoutMs = 60 * 1000;
constexpr qint64 kProgressIntervalMs = 100;
// The largest published model (large-v3, about 3.1 GB) with room for a larger one to come:
// an announced size beyond this is an error or an attack, not a model.
constexpr qint64 kLargestPlausibleModelBytes = qint64(4) * 1024 * 1024 * 1024;
// What the network side holds for a reply that the disk has not taken yet: memory stays flat
// when the sender is faster than the disk.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
// Far below any real connection (a few kilobytes a second), so only a sender that trickles or
// never gets to the body fails it.
constexpr qint64 kDefaultMinimumWindowBytes = 256 * 1024;
constexpr int kDefaultRateWindowMs = 60 * 1000;
const QLatin1String kVariantPrefix("openai_whisper-");
const QLatin1String kVerifiedSuffix(".verified");

bool isOnThisComputer(const QUrl &url)
{
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 bytes").arg(bytes);
}

// X-Linked-Etag carries the SHA-256 of large files, quoted like any entity tag.
QByteArray sha256FromEntityTag(QByteArray tag)
{
    tag = tag.trimmed();
    if (tag.startsWith("W/"))
        tag = tag.mid(2);
    if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"'))
        tag = tag.mid(1, tag.size() - 2);
    tag = tag.toLower();
    if (tag.size() != 64)
        return {};
    for (char c : tag) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    }
    return tag;
}

} // namespace

struct ModelDownloader::Transfer
{
    QString fileName;
    QString folder;
    QSaveFile *file = nullptr;
    QCryptographicHash sha1{QCryptographicHash::Sha1};
    QCryptographicHash sha256{QCryptographicHash::Sha256};
    qint64 written = 0;
    bool linked = false;
    qint64 expectedSize = -1;
    QByteArray expectedSha256;
    QString error;
    DownloadProgressCallback onProgress;
    QElapsedTimer sinceReport;

    void report(bool force)
    {
        if (!onProgress || (!force && sinceReport.isValid() && sinceReport.elapsed() < kProgressIntervalMs))
            return;
        sinceReport.start();
        const qint64 total = std::max<qint64>(expectedSize, 0);
        onProgress({total > 0 ? double(written) / double(total) : 0.0, written, total});
    }

    // Refuses, before anything is written, a size that is not announced or cannot be a model.
    QString sizeProblem() const
    {
        if (expectedSize < 0) {
            return QStringLiteral(
                       "The model hub did not say how large %1 is, so the download cannot be checked; "
                       "nothing was downloaded.")
                .arg(fileName);
        }
        if (expectedSize > kLargestPlausibleModelBytes) {
            return QStringLiteral("The model hub announced %1 for %2, more than any speech model; "
                                  "nothing was downloaded.")
                .arg(sizeText(expectedSize), fileName);
        }
        return {};
    }

    // Writes the whole chunk, or sets `error` to why not, naming the folder.
    bool write(const QByteArray &data)
    {
        qint64 done = file->write(data);
        // A disk that fills up takes part of a chunk and reports nothing; writing the rest
        // makes the system say why.
        if (done >= 0 && done < data.size()) {
            const qint64 more = file->write(data.constData() + done, data.size() - done);
            if (more > 0)
                done += more;
        }
        if (done == data.size())
            return true;
        error = writeFailure();
        return false;
    }

    QString writeFailure() const
    {
        return QStringLiteral("Could not write the model file in \"%1\": %2.")
            .arg(folder, writeFailureReason());
    }

    QString writeFailureReason() const
    {
        const QString systemReason = file->error() == QFileDevice::NoError ? QString() : file->errorString();
        const bool told = !systemReason.isEmpty() && systemReason != QLatin1String("Unknown error");
        const QStorageInfo storage(folder);
        const qint64 still = std::max<qint64>(expectedSize - written, 1);
        if (storage.isValid() && storage.bytesAvailable() < still)
            return told ? QStringLiteral("the disk is full (%1)").arg(systemReason)
                        : QStringLiteral("the disk is full");
        return told ? systemReason : QStringLiteral("the system did not say why");
    }

    QString cutOffMessage() const
    {
        return QStringLiteral("The model download was cut off after %1 of %2; nothing was kept.")
            .arg(sizeText(written), sizeText(expectedSize));
    }
};

ModelDownloader::ModelDownloader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_publishedSha1(whisperCppPublishedSha1())
    , m_minimumWindowBytes(kDefaultMinimumWindowBytes)
    , m_rateWindowMs(kDefaultRateWindowMs)
{
}

ModelDownloader::~ModelDownloader() = default;

QUrl ModelDownloader::endpoint() const
{
    if (m_endpoint)
        return *m_endpoint;
    const QString fromEnvironment = qEnvironmentVariable("HF_ENDPOINT").trimmed();
    return QUrl(fromEnvironment.isEmpty() ? QStringLiteral("https://huggingface.co") : fromEnvironment);
}

void ModelDownloader::setEndpoint(const QUrl &endpoint)
{
    m_endpoint = endpoint;
}

QString ModelDownloader::cacheFolder() const
{
    if (!m_cacheFolder.isEmpty())
        return m_cacheFolder;
    return AppPaths::modelCacheDirectory();
}

void ModelDownloader::setCacheFolder(const QString &folder)
{
    m_cacheFolder = folder;
}

void ModelDownloader::setMinimumTransferRate(qint64 bytes, int windowMs)
{
    m_minimumWindowBytes = bytes;
    m_rateWindowMs = windowMs;
}

void ModelDownloader::setPublishedSha1(const QHash<QString, QByteArray> &sha1ByFileName)
{
    m_publishedSha1 = sha1ByFileName;
}

QHash<QString, QByteArray> ModelDownloader::whisperCppPublishedSha1()
{
    return {
        {QStringLiteral("ggml-tiny.bin"), "bd577a113a864445d4c299885e0cb97d4ba92b5f"},
        {QStringLiteral("ggml-tiny.en.bin"), "c78c86eb1a8faa21b369bcd33207cc90d64ae9df"},
        {QStringLiteral("ggml-base.bin"), "465707469ff3a37a2b9b8d8f89f2f99de7299dac"},
        {QStringLiteral("ggml-base.en.bin"), "137c40403d78fd54d454da0f9bd998f78703390c"},
        {QStringLiteral("ggml-small.bin"), "55356645c2b361a969dfd0ef2c5a50d530afd8d5"},
        {QStringLiteral("ggml-small.en.bin"), "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022"},
        {QStringLiteral("ggml-medium.bin"), "fd9727b6e1217c2f614f9b698455c4ffd82463b4"},
        {QStringLiteral("ggml-medium.en.bin"), "8c30f0e44ce9560643ebd10bbe50cd20eafd3723"},
        {QStringLiteral("ggml-large-v1.bin"), "b1caaf735c4cc1429223d5a74f0f4d0b9b59a299"},
        {QStringLiteral("ggml-large-v2.bin"), "0f4c8e34f21cf1a914c59d8b3ce882345ad349d6"},
        {QStringLiteral("ggml-large-v2-q5_0.bin"), "00e39f2196344e901b3a2bd5814807a769bd1630"},
        {QStringLiteral("ggml-large-v3.bin"), "ad82bf6a9043ceed055076d0fd39f5f186ff8062"},
        {QStringLiteral("ggml-large-v3-q5_0.bin"), "e6e2ed78495d403bef4b7cff42ef4aaadcfea8de"},
        {QStringLiteral("ggml-large-v3-turbo.bin"), "4af2b29d7ec73d781377bfd1758ca957a807e941"},
        {QStringLiteral("ggml-large-v3-turbo-q5_0.bin"), "e050f7970618a659205450ad97eb95a18d69c9ee"},
    };
}

QString ModelDownloader::fileNameForVariant(const QString &variant)
{
    // Only the published files: the name becomes part of a path and a URL.
    if (!variant.startsWith(kVariantPrefix))
        return {};
    const QString fileName = QStringLiteral("ggml-%1.bin").arg(variant.mid(kVariantPrefix.size()));
    return whisperCppPublishedSha1().contains(fileName) ? fileName : QString();
}

bool ModelDownloader::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isOnThisComputer(url);
}

bool ModelDownloader::isAllowedRedirect(const QUrl &hubUrl, const QUrl &target)
{
    // A hub elsewhere has no business with a server on this computer, which may be anything
    // the user runs there.
    if (!isAllowedUrl(target))
        return false;
    return target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
        isOnThisComputer(hubUrl);
}

QCoro::Task<QString> ModelDownloader::download(QString variant, DownloadProgressCallback onProgress,
                                               std::shared_ptr<DownloadCancellation> cancellation)
{
    const QString fileName = fileNameForVariant(variant);
    if (fileName.isEmpty())
        throw SpeechEngineError(QStringLiteral("There is no speech model called \"%1\".").arg(variant));

    const QString folder = cacheFolder() + QLatin1Char('/') + variant;
    const QString filePath = folder + QLatin1Char('/') + fileName;
    if (isVerified(filePath)) {
        const qint64 size = QFileInfo(filePath).size();
        if (onProgress)
            onProgress({1.0, size, size});
        co_return folder;
    }

    QUrl url = endpoint();
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/ggerganov/whisper.cpp/resolve/main/") + fileName);
    if (!isAllowedUrl(url)) {
        throw SpeechEngineError(QStringLiteral("The model hub address %1 is not allowed: it must use https "
                                               "(plain http is accepted only for this computer).")
                                    .arg(url.toDisplayString()));
    }

    if (!QDir().mkpath(folder))
        throw SpeechEngineError(QStringLiteral("Could not create the model folder %1.").arg(folder));
    // Written under a temporary name and discarded unless committed below.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        throw SpeechEngineError(
            QStringLiteral("Could not write the model file %1: %2").arg(filePath, file.errorString()));
    }

    Transfer transfer;
    transfer.fileName = fileName;
    transfer.folder = folder;
    transfer.file = &file;
    transfer.onProgress = std::move(onProgress);
    QCoro::Task<> fetching = fetch(url, transfer, std::move(cancellation));
    co_await fetching;

    if (const QString problem = transfer.sizeProblem(); !problem.isEmpty())
        throw SpeechEngineError(problem);
    // Whether the connection broke or simply ended early depends on the server; either way
    // the file is short.
    if (transfer.written != transfer.expectedSize)
        throw SpeechEngineError(transfer.cutOffMessage());
    const QByteArray sha256 = transfer.sha256.result().toHex();
    const QByteArray sha1 = transfer.sha1.result().toHex();
    const QByteArray publishedSha1 = m_publishedSha1.value(fileName).toLower();
    if ((!transfer.expectedSha256.isEmpty() && sha256 != transfer.expectedSha256) ||
        (!publishedSha1.isEmpty() && sha1 != publishedSha1)) {
        // Every byte arrived, so the connection is not to blame: what was served is another file
        // (a mirror that serves its own, or something on the way that changed it).
        throw SpeechEngineError(
            QStringLiteral("The downloaded model file %1 is not the published one: it does not match its "
                           "published checksum, so it was discarded.")
                .arg(fileName),
            QStringLiteral(
                "If HF_ENDPOINT names a mirror, it must serve the model hub's own files; try again, "
                "or without the mirror."));
    }
    if (!file.commit())
        throw SpeechEngineError(transfer.writeFailure());
    recordVerified(filePath, sha1, sha256);
    transfer.report(true);
    co_return folder;
}

QCoro::Task<> ModelDownloader::fetch(QUrl url, Transfer &transfer,
                                     std::shared_ptr<DownloadCancellation> cancellation)
{
    const auto cancelledError = [] {
        return SpeechEngineError(QStringLiteral("The model download was cancelled."));
    };
    const QUrl hubUrl = url;

    for (int hop = 0;; ++hop) {
        if (hop > kMaxRedirects)
            throw SpeechEngineError(QStringLiteral("The model hub redirected the download too many times."));
        if (cancellation && cancellation->isCancelled())
            throw cancelledError();

        QNetworkRequest request(url);
        // Every hop is checked against the same scheme rule as the first address.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kStallTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vellicot"));
        // The announced sizes and checksums are those of the bytes as stored.
        request.setRawHeader("Accept-Encoding", "identity");

        QNetworkReply *reply = m_network->get(request);
        reply->setReadBufferSize(kReadBufferBytes);
        QObject context;
        bool accepting = false;
        bool answered = false;
        qint64 receivedInWindow = 0;
        // Queued: aborting finishes the reply at once, which would resume this coroutine
        // inside a signal handler whose context it then destroys.
        const auto abortSoon = [reply] {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The hub states the stored file's size and SHA-256 on its resolve answer, before
            // handing over to its content store (a renamed repository adds a hop before it).
            if (!transfer.linked &&
                (reply->hasRawHeader("X-Linked-Size") || reply->hasRawHeader("X-Linked-Etag"))) {
                transfer.linked = true;
                bool ok = false;
                const qint64 linkedSize = reply->rawHeader("X-Linked-Size").trimmed().toLongLong(&ok);
                if (ok && linkedSize >= 0)
                    transfer.expectedSize = linkedSize;
                transfer.expectedSha256 = sha256FromEntityTag(reply->rawHeader("X-Linked-Etag"));
            }
            answered = true;
            accepting = status == 200;
            if (accepting && transfer.expectedSize < 0) {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid())
                    transfer.expectedSize = length.toLongLong();
            }
            if (accepting && transfer.error.isEmpty()) {
                transfer.error = transfer.sizeProblem();
                if (!transfer.error.isEmpty())
                    abortSoon();
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &context, [&] {
            const QByteArray data = reply->readAll();
            receivedInWindow += data.size();
            if (!accepting || !transfer.error.isEmpty())
                return;
            if (transfer.written + data.size() > transfer.expectedSize) {
                transfer.error = QStringLiteral("The model hub sent more than the announced %1 for %2.")
                                     .arg(sizeText(transfer.expectedSize), transfer.fileName);
                abortSoon();
                return;
            }
            if (!transfer.write(data)) {
                abortSoon();
                return;
            }
            transfer.sha1.addData(data);
            transfer.sha256.addData(data);
            transfer.written += data.size();
            transfer.report(transfer.written == transfer.expectedSize);
        });
        if (cancellation)
            QObject::connect(cancellation.get(), &DownloadCancellation::cancelled, &context, abortSoon);
        // The stall timeout restarts with every byte, so a sender trickling a byte at a time, or
        // sending headers without end, would keep the download open for ever.
        QTimer rateWindow;
        rateWindow.setInterval(m_rateWindowMs);
        QObject::connect(&rateWindow, &QTimer::timeout, &context, [&] {
            if (receivedInWindow >= m_minimumWindowBytes || !transfer.error.isEmpty()) {
                receivedInWindow = 0;
                return;
            }
            const QString seconds = QString::number(m_rateWindowMs / 1000.0);
            if (!answered) {
                // No answer, or headers without end.
                transfer.error = QStringLiteral("The model hub did not start sending %1 within %2 seconds; "
                                                "the download was stopped.")
                                     .arg(transfer.fileName, seconds);
            } else if (receivedInWindow == 0) {
                transfer.error = QStringLiteral("The model download stalled: nothing arrived for %1 seconds.")
                                     .arg(seconds);
            } else {
                transfer.error =
                    QStringLiteral("The model download was too slow (%1 in %2 seconds) and was stopped.")
                        .arg(sizeText(receivedInWindow), seconds);
            }
            abortSoon();
        });
        rateWindow.start();

        co_await reply;
        rateWindow.stop();
        QObject::disconnect(reply, nullptr, &context, nullptr);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
            reply, [](QNetworkReply *r) { r->deleteLater(); });

        if (cancellation && cancellation->isCancelled())
            throw cancelledError();
        if (!transfer.error.isEmpty())
            throw SpeechEngineError(transfer.error);

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400 && status != 304) {
            const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location").trimmed());
            if (location.isEmpty())
                throw SpeechEngineError(QStringLiteral("The model hub sent a redirect without a target."));
            const QUrl next = url.resolved(location);
            if (!isAllowedRedirect(hubUrl, next)) {
                throw SpeechEngineError(
                    QStringLiteral("The model hub redirected the download to %1, which is not allowed: "
                                   "it must use https.")
                        .arg(next.toDisplayString(QUrl::RemoveQuery)));
            }
            url = next;
            continue;
        }
        if (status == 200) {
            if (reply->error() == QNetworkReply::NoError)
                co_return;
            if (transfer.expectedSize >= 0 && transfer.written < transfer.expectedSize)
                throw SpeechEngineError(transfer.cutOffMessage());
        }
        if (status != 0 && status != 200) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            throw SpeechEngineError(QStringLiteral("The model hub answered HTTP %1 %2 for %3.")
                                        .arg(QString::number(status), reason, transfer.fileName)
                                        .simplified());
        }
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw SpeechEngineError(QStringLiteral("The model download stalled and was stopped."));
        throw SpeechEngineError(QStringLiteral("The model download failed: %1").arg(reply->errorString()));
    }
}

bool ModelDownloader::isVerified(const QString &filePath) const
{
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    // A few dozen bytes when this program wrote it.
    constexpr qint64 largestRecordBytes = 64 * 1024;
    const std::optional<QByteArray> record =
        RegularFile::read(filePath + kVerifiedSuffix, largestRecordBytes);
    if (!record)
        return false;
    const QJsonObject json = QJsonDocument::fromJson(*record).object();
    const QByteArray publishedSha1 = m_publishedSha1.value(info.fileName()).toLower();
    // Trusted while the file is untouched since it was checked, so 1.5 GB is not hashed at every start.
    return json.value(QLatin1String("size")).toInteger(-1) == info.size() &&
        json.value(QLatin1String("modified")).toInteger(-1) == info.lastModified().toMSecsSinceEpoch() &&
        (publishedSha1.isEmpty() || json.value(QLatin1String("sha1")).toString().toLatin1() == publishedSha1);
}

void ModelDownloader::recordVerified(const QString &filePath, const QByteArray &sha1,
                                     const QByteArray &sha256) const
{
    const QFileInfo info(filePath);
    QJsonObject json;
    json.insert(QLatin1String("size"), info.size());
    json.insert(QLatin1String("modified"), info.lastModified().toMSecsSinceEpoch());
    json.insert(QLatin1String("sha256"), QString::fromLatin1(sha256));
    json.insert(QLatin1String("sha1"), QString::fromLatin1(sha1));
    QSaveFile record(filePath + kVerifiedSuffix);
    // Without the record the file is only fetched again next time; nothing is lost.
    if (record.open(QIODevice::WriteOnly)) {
        record.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
        record.commit();
    }
}
