#include "ReferenceFiles.h"
#include "RemoteTestHub.h"
#include "Sanitizers.h"
#include "TestHub.h"
#include "WaitUntil.h"

#include "services/speech/DownloadCancellation.h"
#include "services/speech/ModelDownloader.h"
#include "TestPrinters.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

// These two are paired: the tests expect fileNameForVariant to map this variant to this file, and
// the hub serves the file under this name.
const QString kVariant = QStringLiteral("openai_whisper-small");
const QString kFileName = QStringLiteral("ggml-small.bin");

// SetUp asserts the result is not empty, so a missing fixture fails each fixture test up front
// instead of serving an empty file.
QByteArray referenceModel()
{
    return readFixture("ref-model.bin");
}

// runDownload sets folder when the download returns and error with the exception's text when it
// throws; the other field stays empty.
struct Outcome
{
    QString folder;
    QString error;
};

// The progress callback defaults to empty and the cancellation to none, so most tests pass only
// the downloader and the variant.
Outcome runDownload(ModelDownloader &downloader, const QString &variant,
                    DownloadProgressCallback onProgress = {},
                    std::shared_ptr<DownloadCancellation> cancellation = {})
{
    Outcome outcome;
    // The lambda captures nothing and takes its inputs as parameters, which a coroutine keeps in
    // its own frame; the two references stay valid because waitFor below blocks until the
    // coroutine ends.
    auto attempt = [](ModelDownloader &d, QString v, DownloadProgressCallback p,
                      std::shared_ptr<DownloadCancellation> c, Outcome &out) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> download = d.download(v, p, c);
            out.folder = co_await download;
        } catch (const std::exception &e) {
            // Tests match substrings of this text, so the downloader's exception messages are part
            // of what is tested.
            out.error = QString::fromUtf8(e.what());
        }
    };
    // QCoro::waitFor runs an event loop until the task finishes, which lets the hub's sockets on
    // this thread answer while the download waits.
    QCoro::waitFor(attempt(downloader, variant, std::move(onProgress), std::move(cancellation), outcome));
    return outcome;
}

// Each test gets a fresh temporary cache, a hub serving the reference model under kFileName, and a
// downloader pointed at both.
class ModelDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model = referenceModel();
        ASSERT_FALSE(m_model.isEmpty()) << "reference model not found";
        // The hub must know the file before its endpoint is handed on, since the first request may
        // be answered at once.
        m_hub.serve(kFileName, m_model);
        m_downloader.setEndpoint(m_hub.endpoint());
        m_downloader.setCacheFolder(m_cache.path());
        // The served file is our reference model, so the published table is pointed at it.
        m_downloader.setPublishedSha1(
            {{kFileName, QCryptographicHash::hash(m_model, QCryptographicHash::Sha1).toHex()}});
    }

    // The folder the downloader is expected to return and to fill: the cache path followed by the
    // variant.
    QString modelFolder() const { return m_cache.path() + QLatin1Char('/') + kVariant; }
    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a leftover partial or marker file is counted; a folder
        // that does not exist gives an empty list, which the failure tests accept.
        return QDir(modelFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the downloader goes before the hub it talks to
    // and the temporary cache folder is removed last.
    QByteArray m_model;
    QTemporaryDir m_cache;
    TestHub m_hub;
    ModelDownloader m_downloader;
};

// On success the folder holds exactly the model and its ".verified" marker, the bytes match the
// reference, and the last progress report shows a fraction of 1.0 with completed and total both
// equal to the model's size.
TEST_F(ModelDownloaderTest, FetchesVerifiesAndReportsProgressToTheEnd)
{
    QList<DownloadProgress> reports;
    const Outcome outcome =
        runDownload(m_downloader, kVariant, [&](const DownloadProgress &p) { reports << p; });

    ASSERT_EQ(outcome.error, QString());
    EXPECT_EQ(outcome.folder, modelFolder());
    QFile file(modelFolder() + QLatin1Char('/') + kFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == m_model);
    EXPECT_EQ(folderEntries(), QStringList({kFileName, kFileName + QStringLiteral(".verified")}));

    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().fraction, 1.0);
    EXPECT_EQ(reports.last().completedBytes, m_model.size());
    EXPECT_EQ(reports.last().totalBytes, m_model.size());
    // completedBytes may repeat across reports but must never go backwards.
    for (qsizetype i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].completedBytes, reports[i - 1].completedBytes);
    // The resolve address first, then the redirect's target.
    EXPECT_EQ(
        m_hub.requestedPaths(),
        QList<QByteArray>({"/ggerganov/whisper.cpp/resolve/main/ggml-small.bin", "/cdn/ggml-small.bin"}));
}

// A moved repository adds a hop: resolve, then /moved/ resolve, then the CDN. The hub's SHA-256
// must still be checked after that hop.
TEST_F(ModelDownloaderTest, FollowsAMovedRepositoryAndStillChecksTheHubsChecksum)
{
    m_hub.behaviour().repositoryMoved = true;
    // A quoted 64-character value, the shape of a SHA-256 etag, that is not the model's hash.
    m_hub.behaviour().linkedEtag = '"' + QByteArray(64, 'b') + '"';
    const Outcome outcome = runDownload(m_downloader, kVariant);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("does not match its published checksum")))
        << outcome.error.toStdString();
    // Three requests means the refusal came after the body was fetched from the CDN, and the file
    // was still removed.
    EXPECT_EQ(m_hub.requestedPaths().size(), 3);
    EXPECT_EQ(folderEntries(), QStringList());

    // Clearing the field restores the hub's default, the served file's real SHA-256, so the same
    // moved route now succeeds.
    m_hub.behaviour().linkedEtag.clear();
    EXPECT_EQ(runDownload(m_downloader, kVariant).error, QString());
    // mid(3) skips the first run's three paths, leaving only the second run's route in order.
    EXPECT_EQ(m_hub.requestedPaths().mid(3),
              QList<QByteArray>({"/ggerganov/whisper.cpp/resolve/main/ggml-small.bin",
                                 "/moved/ggerganov/whisper.cpp/resolve/main/ggml-small.bin",
                                 "/cdn/ggml-small.bin"}));
}

// A verified model is returned from the cache with no request and a single progress report at 1.0;
// one appended byte is enough to make it fetched again.
TEST_F(ModelDownloaderTest, VerifiedModelIsNotFetchedAgainUntilItChanges)
{
    ASSERT_EQ(runDownload(m_downloader, kVariant).error, QString());
    // Snapshot after the first download, so the second run can be shown to add no requests.
    const int requests = m_hub.requestCount();

    QList<DownloadProgress> reports;
    const Outcome again =
        runDownload(m_downloader, kVariant, [&](const DownloadProgress &p) { reports << p; });
    EXPECT_EQ(again.error, QString());
    EXPECT_EQ(again.folder, modelFolder());
    EXPECT_EQ(m_hub.requestCount(), requests);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].fraction, 1.0);

    // A file changed since it was checked is no longer trusted.
    QFile file(modelFolder() + QLatin1Char('/') + kFileName);
    // Appending one byte changes the file's size and content while keeping its name and the marker
    // beside it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    EXPECT_EQ(runDownload(m_downloader, kVariant).error, QString());
    EXPECT_GT(m_hub.requestCount(), requests);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == m_model);
}

// One failure case: arrange reshapes the hub or the downloader before the run, and message is a
// substring the error must contain.
struct FailureRow
{
    // Becomes the instantiated test's suffix through the name generator at the end of the table.
    const char *name;
    std::function<void(TestHub::Behaviour &, ModelDownloader &)> arrange;
    const char *message;
    bool refusedBeforeWriting = false; // not one byte of the body is taken
};

using testsupport::PrintTo;

class ModelDownloaderFailureTest : public ModelDownloaderTest,
                                   public ::testing::WithParamInterface<FailureRow>
{
};

// Each row must fail with its message, return no folder, and leave the model folder empty,
// whatever stage it broke at.
TEST_P(ModelDownloaderFailureTest, FailsClearlyAndLeavesNoModelFile)
{
    // arrange runs after SetUp, so a row can override the fixture's endpoint or published table.
    GetParam().arrange(m_hub.behaviour(), m_downloader);
    // Holds only the latest report; it stays 0 when no report ever counted a byte.
    qint64 taken = 0;
    const Outcome outcome =
        runDownload(m_downloader, kVariant, [&](const DownloadProgress &p) { taken = p.completedBytes; });

    EXPECT_TRUE(outcome.folder.isEmpty());
    if (GetParam().refusedBeforeWriting) {
        EXPECT_EQ(taken, 0);
    }
    EXPECT_TRUE(outcome.error.contains(QLatin1String(GetParam().message))) << outcome.error.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, ModelDownloaderFailureTest,
    ::testing::Values(
        FailureRow{
            "Sha256Mismatch",
            [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedEtag = '"' + QByteArray(64, 'a') + '"'; },
            "does not match its published checksum"},
        FailureRow{"Sha1Mismatch",
                   [](TestHub::Behaviour &, ModelDownloader &d) {
                       // Swaps back to the built-in published SHA-1 table; the served reference
                       // model is not the file that table describes, while the hub's own SHA-256
                       // still matches it, so only the table's check can fail.
                       d.setPublishedSha1(ModelDownloader::whisperCppPublishedSha1());
                   },
                   "does not match its published checksum"},
        FailureRow{"SizeMismatch",
                   [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedSize = "99999999"; },
                   "of 99999999 bytes"},
        FailureRow{"MoreThanAnnounced",
                   [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedSize = "1000"; },
                   "more than the announced 1000 bytes"},
        FailureRow{"CutConnection", [](TestHub::Behaviour &b, ModelDownloader &) { b.cutAfter = 100000; },
                   "was cut off after 100000 bytes"},
        FailureRow{"HttpError", [](TestHub::Behaviour &b, ModelDownloader &) { b.resolveStatus = 404; },
                   "answered HTTP 404"},
        FailureRow{"RedirectToPlainHttpElsewhere",
                   [](TestHub::Behaviour &b, ModelDownloader &) {
                       // Plain http on another host: refused as a redirect target even from a hub
                       // on this computer, as the redirect rules table also shows.
                       b.redirectTo = "http://example.com/ggml-small.bin";
                   },
                   "which is not allowed"},
        FailureRow{"UnannouncedSizeCloseDelimited",
                   [](TestHub::Behaviour &b, ModelDownloader &) {
                       // With no linked size and a body that ends only when the connection closes,
                       // nothing states how large the file is, so it is refused before any byte is
                       // taken.
                       b.omitLinkedSize = true;
                       b.length = TestHub::Behaviour::Length::closeDelimited;
                   },
                   "did not say how large ggml-small.bin is", true},
        FailureRow{"UnannouncedSizeChunked",
                   [](TestHub::Behaviour &b, ModelDownloader &) {
                       // Chunked transfer also states no total, so this ends the same way as the
                       // close-delimited case.
                       b.omitLinkedSize = true;
                       b.length = TestHub::Behaviour::Length::chunked;
                   },
                   "did not say how large ggml-small.bin is", true},
        FailureRow{"ImplausibleLinkedSize",
                   [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedSize = "99999999999999"; },
                   "announced 99999999999999 bytes for ggml-small.bin, more than any speech model", true},
        FailureRow{"ImplausibleContentLength",
                   [](TestHub::Behaviour &b, ModelDownloader &) {
                       // The linked size is omitted so Content-Length is the only size given; its
                       // implausible value must be caught too, still before any byte.
                       b.omitLinkedSize = true;
                       b.contentLength = "99999999999999";
                   },
                   "more than any speech model", true},
        // A window long enough for the headers to arrive on a busy machine: the body's 50 bytes
        // a second still fall far short of it.
        FailureRow{"TrickledBody",
                   [](TestHub::Behaviour &b, ModelDownloader &d) {
                       // A byte every 20 ms is 50 bytes a second, far below the 1000 required over
                       // the 3000 ms window.
                       b.trickleIntervalMs = 20;
                       d.setMinimumTransferRate(1000, 3000);
                   },
                   "was too slow"},
        FailureRow{"EndlessHeaders",
                   [](TestHub::Behaviour &b, ModelDownloader &d) {
                       // A header line every 5 ms keeps the connection busy while the body never
                       // begins; the 400 ms limit, shown as 0.4 seconds in the message, ends the
                       // wait.
                       b.endlessHeaderIntervalMs = 5;
                       d.setMinimumTransferRate(1000, 400);
                   },
                   "did not start sending ggml-small.bin within 0.4 seconds", true},
        FailureRow{"PlainHttpHub",
                   [](TestHub::Behaviour &, ModelDownloader &d) {
                       // A plain http hub on another host is refused as the endpoint itself.
                       d.setEndpoint(QUrl(QStringLiteral("http://example.com")));
                   },
                   "must use https"}),
    [](const ::testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

// Plain http to this computer is for a hub on this computer (a mirror the user runs there): a
// hub elsewhere that sends the download to a server on this computer is not followed there.
TEST_F(ModelDownloaderTest, AHubElsewhereIsNotFollowedToPlainHttpOnThisComputer)
{
    // The remote hub's one request is answered with a redirect to the local hub's plain http
    // resolve address; the test expects that address named in the error and never requested.
    RemoteTestHub remote(m_hub.endpoint());
    m_downloader.setEndpoint(RemoteTestHub::endpoint());
    const Outcome outcome = runDownload(m_downloader, kVariant);

    EXPECT_TRUE(
        outcome.error.contains(QStringLiteral("redirected the download to %1")
                                   .arg(m_hub.endpoint().toString() +
                                        QStringLiteral("/ggerganov/whisper.cpp/resolve/main/") + kFileName)))
        << outcome.error.toStdString();
    EXPECT_TRUE(outcome.error.contains(QLatin1String("which is not allowed"))) << outcome.error.toStdString();
    EXPECT_EQ(remote.requestCount(), 1);
    // No request reaches the local hub, so the refusal happens before the redirect is followed.
    EXPECT_EQ(m_hub.requestCount(), 0);
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(ModelDownloaderTest, CancelledTransferStopsAndLeavesNoModelFile)
{
    // The hub stops sending after 200000 bytes but keeps the connection open, so the transfer
    // hangs until cancelled.
    m_hub.behaviour().stallAfter = 200000;
    auto cancellation = std::make_shared<DownloadCancellation>();
    // Shared with the download, which outlives this test's frame when a wait below gives up.
    struct Attempt
    {
        Outcome outcome;
        bool finished = false;
        qint64 received = 0;
    };
    // The coroutine writes only through this pointer; it keeps the state alive if the task
    // outlives the test.
    auto state = std::make_shared<Attempt>();
    auto attempt = [](ModelDownloader &d, std::shared_ptr<DownloadCancellation> c,
                      std::shared_ptr<Attempt> out) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> download = d.download(
                kVariant, [out](const DownloadProgress &p) { out->received = p.completedBytes; }, c);
            out->outcome.folder = co_await download;
        } catch (const std::exception &e) {
            out->outcome.error = QString::fromUtf8(e.what());
        }
        out->finished = true;
    };
    auto task = attempt(m_downloader, cancellation, state);
    // Cancelled while the transfer hangs half-way.
    ASSERT_TRUE(waitUntil([&] { return state->received > 0; }));
    cancellation->cancel();
    ASSERT_TRUE(waitUntil([&] { return state->finished; }));
    const Outcome &outcome = state->outcome;
    // Cancellation must produce exactly this text, not a network or timeout error.
    EXPECT_EQ(outcome.error, QStringLiteral("The model download was cancelled."));
    EXPECT_EQ(folderEntries(), QStringList());
}

// A disk that fills up mid-download used to read "Could not write the model file: Unknown
// error". A file-size limit stands in for the full disk: the system refuses the write the same
// way, taking part of a chunk first.
TEST_F(ModelDownloaderTest, WriteFailureSaysWhyAndNamesTheFolder)
{
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal ending
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Half the model's size, so the transfer fails part-way and after some bytes are already on
    // disk; the hard limit is kept.
    const rlimit lowered{rlim_t(m_model.size() / 2), previous.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // The limit is restored right after the run, before any check, so later tests write normally.
    const Outcome outcome = runDownload(m_downloader, kVariant);
    ::setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_TRUE(outcome.error.contains(modelFolder())) << outcome.error.toStdString();
    // "File too large" is the system's text for EFBIG; the error must carry it along with the
    // folder's path.
    EXPECT_TRUE(outcome.error.contains(QLatin1String("File too large"))) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.error.contains(QLatin1String("Unknown error"))) << outcome.error.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(ModelDownloaderTest, EndpointFollowsHfEndpoint)
{
    ModelDownloader fresh;
    // Unset first so the default, the public hub at huggingface.co, is what endpoint() reports.
    qunsetenv("HF_ENDPOINT");
    EXPECT_EQ(fresh.endpoint(), QUrl(QStringLiteral("https://huggingface.co")));

    // The trailing slash is deliberate: the run must still reach the hub's paths with exactly two
    // requests, resolve and CDN.
    qputenv("HF_ENDPOINT", m_hub.endpoint().toString().toUtf8() + "/");
    // fresh was built before the variable was set, so this run expects it to be read after
    // construction.
    fresh.setCacheFolder(m_cache.path());
    fresh.setPublishedSha1(m_downloader.publishedSha1());
    const Outcome outcome = runDownload(fresh, kVariant);
    // Unset straight away so no other test sees this endpoint.
    qunsetenv("HF_ENDPOINT");
    EXPECT_EQ(outcome.error, QString());
    EXPECT_EQ(m_hub.requestCount(), 2);
}

// Serves one large file from a thread of its own as fast as the socket takes it, so the
// downloader on the main thread is the slow side.
class FastSender : public QObject
{
public:
    // The file is sent in 1 MiB blocks of 'm'.
    static constexpr qint64 blockBytes = 1024 * 1024;

    explicit FastSender(qint64 blocks)
        : m_blocks(blocks)
        , m_block(blockBytes, 'm')
    {
        // Listening without a port lets the system pick a free one, read back through port().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Hashes the same block blocks times, matching the streamed bytes without building the whole
    // file in memory.
    QByteArray sha1() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (qint64 i = 0; i < m_blocks; ++i)
            hash.addData(m_block);
        return hash.result().toHex();
    }

private:
    // Answers with a stated Content-Length and Connection: close, then streams the blocks from the
    // bytesWritten signal.
    void answer(QTcpSocket *socket)
    {
        socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_blocks * blockBytes) +
                      "\r\nConnection: close\r\n\r\n");
        // Shared by each run of the lambda below, counting blocks queued so far.
        auto sent = std::make_shared<qint64>(0);
        const auto more = [this, socket, sent] {
            // A block is added while less than 4 MiB waits, so at most just under 5 MiB is queued:
            // with 3.5 MiB waiting one more block makes 4.5 MiB and the loop stops.
            while (*sent < m_blocks && socket->bytesToWrite() < 4 * blockBytes) {
                socket->write(m_block);
                ++*sent;
            }
            // The connection is closed only once every block is queued and flushed, so the body is
            // never cut short.
            if (*sent == m_blocks && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        // Each bytesWritten refills the queue, so the sender keeps pace with the reader and no
        // faster.
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    qint64 m_blocks;
    QByteArray m_block;
    QTcpServer m_server;
};

// Reads a line of /proc/self/status such as "VmRSS:   123456 kB" and returns its number, 123456
// here, in KiB; -1 when the file cannot be opened or the field is absent.
qint64 procStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The network side used to read everything the sender offered into memory while the disk
// and the checksums lagged behind: memory followed the download.
TEST(ModelDownloaderMemory, AFastSenderDoesNotFillMemory)
{
    // AddressSanitizer keeps freed memory, so the peak says nothing about the downloader.
    if (testsupport::builtWithAddressSanitizer)
        GTEST_SKIP() << "built with AddressSanitizer: it keeps freed memory in quarantine, so the peak "
                        "resident size says nothing here";
    // 192 blocks of 1 MiB: a 192 MiB download.
    constexpr qint64 blocks = 192;
    QThread senderThread;
    senderThread.start();
    auto *anchor = new QObject;
    // The anchor lives on the sender thread, so lambdas queued to it run there and FastSender and
    // its sockets are created there.
    anchor->moveToThread(&senderThread);
    FastSender *sender = nullptr;
    // The blocking call returns only after sender is set, so port() and sha1() below read a built
    // object.
    QMetaObject::invokeMethod(
        anchor, [&] { sender = new FastSender(blocks); }, Qt::BlockingQueuedConnection);

    QTemporaryDir cache;
    ModelDownloader downloader;
    downloader.setEndpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(sender->port())));
    downloader.setCacheFolder(cache.path());
    downloader.setPublishedSha1({{kFileName, sender->sha1()}});
    // Restarts the peak resident size at the current one.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Without this reset the peak could come from earlier tests in the same process, so the test
    // skips instead.
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    }
    clearRefs.close();
    const qint64 before = procStatusKiB("VmRSS:");
    const Outcome outcome = runDownload(downloader, kVariant);
    const qint64 peak = procStatusKiB("VmHWM:");

    // The sender is deleted on its own thread, and the call blocks until that is done, before the
    // thread stops.
    QMetaObject::invokeMethod(
        anchor,
        [sender, anchor] {
            delete sender;
            anchor->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    senderThread.quit();
    senderThread.wait();
    EXPECT_EQ(outcome.error, QString());
    // Both values are in KiB, so 48 * 1024 is 48 MiB, a quarter of the download.
    EXPECT_LT(peak - before, 48 * 1024) << "peak grew by " << (peak - before) / 1024 << " MiB";
}

TEST(ModelDownloaderNames, OnlyPublishedVariantsMapToFiles)
{
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-small")),
              QStringLiteral("ggml-small.bin"));
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-medium")),
              QStringLiteral("ggml-medium.bin"));
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-large-v3")),
              QStringLiteral("ggml-large-v3.bin"));
    // Path-like names, a bare prefix, and names without it all map to no file.
    for (const char *name : {"openai_whisper-../../x", "whisper-small", "openai_whisper-", "small"})
        EXPECT_EQ(ModelDownloader::fileNameForVariant(QString::fromLatin1(name)), QString()) << name;

    ModelDownloader downloader;
    // The unknown variant must fail with a message naming it, with no hub configured for this
    // downloader.
    const Outcome outcome = runDownload(downloader, QStringLiteral("openai_whisper-../../x"));
    EXPECT_EQ(outcome.error, QStringLiteral("There is no speech model called \"openai_whisper-../../x\"."));
}

TEST(ModelDownloaderNames, HttpsIsRequiredExceptOnThisComputer)
{
    const struct
    {
        const char *url;
        bool allowed;
    } rows[] = {
        {"https://huggingface.co", true},
        {"https://hf-mirror.com/base", true},
        {"http://huggingface.co", false},
        {"http://127.0.0.1:8080", true},
        {"http://127.0.0.2", true},
        {"http://[::1]:9000", true},
        {"http://localhost:1234", true},
        {"http://192.168.1.10", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///tmp/ggml-small.bin", false},
        {"http://127.0.0.1.example.com", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ModelDownloader::isAllowedUrl(QUrl(QString::fromLatin1(row.url))), row.allowed) << row.url;
}

TEST(ModelDownloaderNames, ARedirectToPlainHttpIsFollowedOnlyFromAHubOnThisComputer)
{
    const struct
    {
        const char *hub;
        const char *target;
        bool allowed;
    } rows[] = {
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:9090/cdn/x", true},
        {"http://localhost:8080/x", "http://[::1]:9090/cdn/x", true},
        {"https://127.0.0.1/x", "http://127.0.0.1:9090/cdn/x", true},
        {"http://127.0.0.1:8080/x", "https://cdn.example/x", true},
        {"https://huggingface.co/x", "https://cdn-lfs.hf.co/x", true},
        {"https://huggingface.co/x", "http://127.0.0.1:9090/cdn/x", false},
        {"https://huggingface.co/x", "http://localhost/x", false},
        {"https://huggingface.co/x", "http://example.com/x", false},
        {"http://127.0.0.1:8080/x", "http://example.com/x", false},
        {"http://127.0.0.1:8080/x", "file:///tmp/x", false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ModelDownloader::isAllowedRedirect(QUrl(QString::fromLatin1(row.hub)),
                                                     QUrl(QString::fromLatin1(row.target))),
                  row.allowed)
            << row.hub << " to " << row.target;
    }
}

} // namespace
