#include "ReferenceFiles.h"
#include "TestHub.h"
#include "WaitUntil.h"

#include "services/speech/DownloadCancellation.h"
#include "services/speech/ModelDownloader.h"
#include "TestPrinters.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kVariant = QStringLiteral("openai_whisper-small");
const QString kFileName = QStringLiteral("ggml-small.bin");

QByteArray referenceModel()
{
    return readFixture("ref-model.bin");
}

struct Outcome
{
    QString folder;
    QString error;
};

Outcome runDownload(ModelDownloader &downloader, const QString &variant,
                    DownloadProgressCallback onProgress = {},
                    std::shared_ptr<DownloadCancellation> cancellation = {})
{
    Outcome outcome;
    auto attempt = [](ModelDownloader &d, QString v, DownloadProgressCallback p,
                      std::shared_ptr<DownloadCancellation> c, Outcome &out) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> download = d.download(v, p, c);
            out.folder = co_await download;
        } catch (const std::exception &e) {
            out.error = QString::fromUtf8(e.what());
        }
    };
    QCoro::waitFor(attempt(downloader, variant, std::move(onProgress), std::move(cancellation), outcome));
    return outcome;
}

class ModelDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model = referenceModel();
        ASSERT_FALSE(m_model.isEmpty()) << "reference model not found";
        m_hub.serve(kFileName, m_model);
        m_downloader.setEndpoint(m_hub.endpoint());
        m_downloader.setCacheFolder(m_cache.path());
        // The served file is our reference model, so the published table is pointed at it.
        m_downloader.setPublishedSha1(
            {{kFileName, QCryptographicHash::hash(m_model, QCryptographicHash::Sha1).toHex()}});
    }

    QString modelFolder() const { return m_cache.path() + QLatin1Char('/') + kVariant; }
    QStringList folderEntries() const
    {
        return QDir(modelFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QByteArray m_model;
    QTemporaryDir m_cache;
    TestHub m_hub;
    ModelDownloader m_downloader;
};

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
    for (qsizetype i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].completedBytes, reports[i - 1].completedBytes);
    // The resolve address first, then the redirect's target.
    EXPECT_EQ(
        m_hub.requestedPaths(),
        QList<QByteArray>({"/ggerganov/whisper.cpp/resolve/main/ggml-small.bin", "/cdn/ggml-small.bin"}));
}

TEST_F(ModelDownloaderTest, FollowsAMovedRepositoryAndStillChecksTheHubsChecksum)
{
    m_hub.behaviour().repositoryMoved = true;
    m_hub.behaviour().linkedEtag = '"' + QByteArray(64, 'b') + '"';
    const Outcome outcome = runDownload(m_downloader, kVariant);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("does not match its published checksum")))
        << outcome.error.toStdString();
    EXPECT_EQ(m_hub.requestedPaths().size(), 3);
    EXPECT_EQ(folderEntries(), QStringList());

    m_hub.behaviour().linkedEtag.clear();
    EXPECT_EQ(runDownload(m_downloader, kVariant).error, QString());
    EXPECT_EQ(m_hub.requestedPaths().mid(3),
              QList<QByteArray>({"/ggerganov/whisper.cpp/resolve/main/ggml-small.bin",
                                 "/moved/ggerganov/whisper.cpp/resolve/main/ggml-small.bin",
                                 "/cdn/ggml-small.bin"}));
}

TEST_F(ModelDownloaderTest, VerifiedModelIsNotFetchedAgainUntilItChanges)
{
    ASSERT_EQ(runDownload(m_downloader, kVariant).error, QString());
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
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    EXPECT_EQ(runDownload(m_downloader, kVariant).error, QString());
    EXPECT_GT(m_hub.requestCount(), requests);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == m_model);
}

struct FailureRow
{
    const char *name;
    std::function<void(TestHub::Behaviour &, ModelDownloader &)> arrange;
    const char *message;
};

using testsupport::PrintTo;

class ModelDownloaderFailureTest : public ModelDownloaderTest,
                                   public ::testing::WithParamInterface<FailureRow>
{
};

TEST_P(ModelDownloaderFailureTest, FailsClearlyAndLeavesNoModelFile)
{
    GetParam().arrange(m_hub.behaviour(), m_downloader);
    const Outcome outcome = runDownload(m_downloader, kVariant);

    EXPECT_TRUE(outcome.folder.isEmpty());
    EXPECT_TRUE(outcome.error.contains(QLatin1String(GetParam().message))) << outcome.error.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, ModelDownloaderFailureTest,
    ::testing::Values(FailureRow{"Sha256Mismatch",
                                 [](TestHub::Behaviour &b, ModelDownloader &) {
                                     b.linkedEtag = '"' + QByteArray(64, 'a') + '"';
                                 },
                                 "does not match its published checksum"},
                      FailureRow{"Sha1Mismatch",
                                 [](TestHub::Behaviour &, ModelDownloader &d) {
                                     d.setPublishedSha1(ModelDownloader::whisperCppPublishedSha1());
                                 },
                                 "does not match its published checksum"},
                      FailureRow{"SizeMismatch",
                                 [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedSize = "99999999"; },
                                 "of 99999999 bytes"},
                      FailureRow{"MoreThanAnnounced",
                                 [](TestHub::Behaviour &b, ModelDownloader &) { b.linkedSize = "1000"; },
                                 "more than the announced 1000 bytes"},
                      FailureRow{"CutConnection",
                                 [](TestHub::Behaviour &b, ModelDownloader &) { b.cutAfter = 100000; },
                                 "was cut off after 100000 bytes"},
                      FailureRow{"HttpError",
                                 [](TestHub::Behaviour &b, ModelDownloader &) { b.resolveStatus = 404; },
                                 "answered HTTP 404"},
                      FailureRow{"RedirectToPlainHttpElsewhere",
                                 [](TestHub::Behaviour &b, ModelDownloader &) {
                                     b.redirectTo = "http://example.com/ggml-small.bin";
                                 },
                                 "which is not allowed"},
                      FailureRow{"PlainHttpHub",
                                 [](TestHub::Behaviour &, ModelDownloader &d) {
                                     d.setEndpoint(QUrl(QStringLiteral("http://example.com")));
                                 },
                                 "must use https"}),
    [](const ::testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

TEST_F(ModelDownloaderTest, CancelledTransferStopsAndLeavesNoModelFile)
{
    m_hub.behaviour().stallAfter = 200000;
    auto cancellation = std::make_shared<DownloadCancellation>();
    Outcome outcome;
    bool finished = false;
    qint64 received = 0;
    auto attempt = [](ModelDownloader &d, DownloadProgressCallback p, std::shared_ptr<DownloadCancellation> c,
                      Outcome &out, bool &done) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> download = d.download(kVariant, p, c);
            out.folder = co_await download;
        } catch (const std::exception &e) {
            out.error = QString::fromUtf8(e.what());
        }
        done = true;
    };
    auto task = attempt(
        m_downloader, [&](const DownloadProgress &p) { received = p.completedBytes; }, cancellation, outcome,
        finished);
    // Cancelled while the transfer hangs half-way.
    ASSERT_TRUE(waitUntil([&] { return received > 0; }));
    cancellation->cancel();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(outcome.error, QStringLiteral("The model download was cancelled."));
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(ModelDownloaderTest, EndpointFollowsHfEndpoint)
{
    ModelDownloader fresh;
    qunsetenv("HF_ENDPOINT");
    EXPECT_EQ(fresh.endpoint(), QUrl(QStringLiteral("https://huggingface.co")));

    qputenv("HF_ENDPOINT", m_hub.endpoint().toString().toUtf8() + "/");
    fresh.setCacheFolder(m_cache.path());
    fresh.setPublishedSha1(m_downloader.publishedSha1());
    const Outcome outcome = runDownload(fresh, kVariant);
    qunsetenv("HF_ENDPOINT");
    EXPECT_EQ(outcome.error, QString());
    EXPECT_EQ(m_hub.requestCount(), 2);
}

TEST(ModelDownloaderNames, OnlyPublishedVariantsMapToFiles)
{
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-small")),
              QStringLiteral("ggml-small.bin"));
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-medium")),
              QStringLiteral("ggml-medium.bin"));
    EXPECT_EQ(ModelDownloader::fileNameForVariant(QStringLiteral("openai_whisper-large-v3")),
              QStringLiteral("ggml-large-v3.bin"));
    for (const char *name : {"openai_whisper-../../x", "whisper-small", "openai_whisper-", "small"})
        EXPECT_EQ(ModelDownloader::fileNameForVariant(QString::fromLatin1(name)), QString()) << name;

    ModelDownloader downloader;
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

} // namespace
