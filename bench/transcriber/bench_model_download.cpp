// Peak memory of a 1 GiB model download from a sender much faster than the consumer (a
// server thread on 127.0.0.1 against the hashing and writing on the main thread). Goal: the
// peak stays a few MB above the process's size before the download, whatever the file's size.
// Run: bench_model_download [MiB] (default 1024); prints the figures.
#include "services/speech/ModelDownloader.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr qint64 kBlockBytes = 1024 * 1024;

QByteArray block()
{
    QByteArray bytes(kBlockBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < kBlockBytes; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// The peak resident size of this process so far, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Answers every request with the whole file, as fast as the socket takes it.
class Sender : public QObject
{
public:
    Sender(qint64 blocks)
        : m_blocks(blocks)
        , m_block(block())
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void answer(QTcpSocket *socket)
    {
        socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_blocks * kBlockBytes) +
                      "\r\nConnection: close\r\n\r\n");
        auto sent = std::make_shared<qint64>(0);
        const auto more = [this, socket, sent] {
            // Keeps a few blocks queued, so the sender is never the slow side.
            while (*sent < m_blocks && socket->bytesToWrite() < 4 * kBlockBytes) {
                socket->write(m_block);
                ++*sent;
            }
            if (*sent == m_blocks && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    qint64 m_blocks;
    QByteArray m_block;
    QTcpServer m_server;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 blocks = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;

    QCryptographicHash sha1(QCryptographicHash::Sha1);
    const QByteArray content = block();
    for (qint64 i = 0; i < blocks; ++i)
        sha1.addData(content);

    // The sender lives on a thread of its own, so its socket work never waits for the main thread.
    QThread senderThread;
    senderThread.start();
    auto *anchor = new QObject;
    anchor->moveToThread(&senderThread);
    Sender *sender = nullptr;
    QMetaObject::invokeMethod(
        anchor, [&] { sender = new Sender(blocks); }, Qt::BlockingQueuedConnection);

    QTemporaryDir cache;
    ModelDownloader downloader;
    downloader.setEndpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(sender->port())));
    downloader.setCacheFolder(cache.path());
    downloader.setPublishedSha1({{QStringLiteral("ggml-small.bin"), sha1.result().toHex()}});

    const double before = peakMiB();
    QString error;
    auto attempt = [&]() -> QCoro::Task<> {
        try {
            QCoro::Task<QString> downloading = downloader.download(QStringLiteral("openai_whisper-small"));
            co_await downloading;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    };
    QCoro::waitFor(attempt());
    const double after = peakMiB();

    QMetaObject::invokeMethod(
        anchor,
        [sender, anchor] {
            delete sender;
            anchor->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    senderThread.quit();
    senderThread.wait();
    std::printf("download of %lld MiB: %s\n", static_cast<long long>(blocks),
                error.isEmpty() ? "complete and verified" : qPrintable(error));
    std::printf("peak resident memory: %.1f MiB before, %.1f MiB after (%.1f MiB added)\n", before, after,
                after - before);
    return error.isEmpty() ? 0 : 1;
}
