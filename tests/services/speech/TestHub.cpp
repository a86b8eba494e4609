/*
 * Serves files over plain HTTP on loopback in the manner of a model hub. A resolve path answers
 * with headers giving the file's etag and size plus a redirect to a CDN path, and the CDN path
 * serves the bytes. A behaviour struct set by the test varies the answers: moving the repository,
 * overriding etag, size, status or target, and delivering the file slowly, endlessly, chunked,
 * close-delimited, stalled or cut short. Every request is counted and its path recorded.
 */
#include "TestHub.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
// File names registered through serve are looked up after this prefix.
const QByteArray kResolvePrefix = "/ggerganov/whisper.cpp/resolve/main/";
const QByteArray kCdnPrefix = "/cdn/";
} // namespace

TestHub::TestHub(QObject *parent)
    : QObject(parent)
{
    // Listens on any free loopback port, which endpoint reports.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection on each signal.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // One buffer per socket, freed in the disconnected handler.
            auto *request = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                delete request;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n"))
                    return;
                // Only the request line is used, and the other headers are ignored.
                const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
                request->clear();
                // A malformed line gives an empty path, which falls through to 404.
                answer(socket, line.value(1));
            });
        }
    });
}

QUrl TestHub::endpoint() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void TestHub::serve(const QString &fileName, const QByteArray &content)
{
    m_files.insert(fileName, content);
}

// Returns true when it wrote the whole answer itself. Returns false when answer must add its usual
// Content-Length ending. The checks run in a fixed order, so endless headers win over trickling,
// and both win over the length modes.
bool TestHub::answerFile(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    using Length = Behaviour::Length;
    // The head goes out without its closing blank line, followed by one padding header per tick,
    // so the headers never end.
    if (m_behaviour.endlessHeaderIntervalMs > 0) {
        socket->write(head);
        drip(socket, m_behaviour.endlessHeaderIntervalMs,
             [] { return QByteArray("X-Padding: aaaaaaaaaaaaaaaa\r\n"); });
        return true;
    }
    if (m_behaviour.trickleIntervalMs > 0) {
        // Declares the true length and then sends one byte of the body per tick, starting at
        // offset 0.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        auto sent = std::make_shared<qsizetype>(0);
        drip(socket, m_behaviour.trickleIntervalMs,
             [body, sent] { return body.mid((*sent)++ % body.size(), 1); });
        return true;
    }
    if (m_behaviour.length == Length::closeDelimited) {
        // No length header, so the body's end is marked only by closing the connection.
        socket->write(head + "Connection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return true;
    }
    if (m_behaviour.length == Length::chunked) {
        // A single chunk with its size in hex, for example 255 bytes as "ff", followed by the
        // zero-size last chunk.
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(body.size(), 16) +
                      "\r\n" + body + "\r\n0\r\n\r\n");
        socket->disconnectFromHost();
        return true;
    }
    if (!m_behaviour.contentLength.isEmpty()) {
        // Written exactly as given, so it can disagree with the real body size.
        socket->write(head + "Content-Length: " + m_behaviour.contentLength +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return true;
    }
    return false;
}

void TestHub::drip(QTcpSocket *socket, int intervalMs, std::function<QByteArray()> next)
{
    // Parented to the socket, so the timer goes away when the socket is deleted.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, next] {
        // Writes are skipped once the socket has left the connected state.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(next());
    });
    timer->start(intervalMs);
}

void TestHub::answer(QTcpSocket *socket, QByteArray path)
{
    ++m_requestCount;
    m_paths << path;
    QByteArray head;
    QByteArray body;
    const bool moved = path.startsWith("/moved/");
    if (moved)
        path = path.mid(6);
    // Only requests that have not yet been moved get the 307, so the follow-up to "/moved" plus
    // the path is served normally.
    if (m_behaviour.repositoryMoved && !moved && path.startsWith(kResolvePrefix)) {
        head = "HTTP/1.1 307 Temporary Redirect\r\nLocation: /moved" + path + "\r\n";
    } else if (path.startsWith(kResolvePrefix) &&
               m_files.contains(QString::fromUtf8(path.mid(kResolvePrefix.size())))) {
        const QString name = QString::fromUtf8(path.mid(kResolvePrefix.size()));
        const QByteArray &content = m_files[name];
        // The default etag is the quoted hex SHA-256 of the content.
        const QByteArray etag = m_behaviour.linkedEtag.isEmpty()
            ? '"' + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + '"'
            : m_behaviour.linkedEtag;
        const QByteArray size =
            m_behaviour.linkedSize.isEmpty() ? QByteArray::number(content.size()) : m_behaviour.linkedSize;
        const QByteArray target =
            m_behaviour.redirectTo.isEmpty() ? kCdnPrefix + name.toUtf8() : m_behaviour.redirectTo;
        const int status = m_behaviour.resolveStatus;
        // Status 302 gets "Found" and a Location header. Any other status gets "Error", no
        // Location, and the body "no such thing".
        head = "HTTP/1.1 " + QByteArray::number(status) + (status == 302 ? " Found" : " Error") +
            "\r\nX-Linked-Etag: " + etag +
            (m_behaviour.omitLinkedSize ? QByteArray() : "\r\nX-Linked-Size: " + size) +
            (status == 302 ? "\r\nLocation: " + target : QByteArray()) + "\r\n";
        body = status == 302 ? QByteArray() : QByteArray("no such thing");
    } else if (path.startsWith(kCdnPrefix) &&
               m_files.contains(QString::fromUtf8(path.mid(kCdnPrefix.size())))) {
        body = m_files[QString::fromUtf8(path.mid(kCdnPrefix.size()))];
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // answerFile may write the whole reply. If not, the CDN answer falls through to the common
        // ending below.
        if (answerFile(socket, head, body))
            return;
    } else {
        head = "HTTP/1.1 404 Not Found\r\n";
        body = "Entry not found";
    }
    // Every other case declares the exact body length and asks to close.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // Also applies to resolve and 404 bodies. With stallAfter 10 and a 100-byte body, 10 bytes are
    // sent and the connection stays open.
    if (m_behaviour.stallAfter >= 0 && body.size() > m_behaviour.stallAfter) {
        socket->write(body.left(m_behaviour.stallAfter));
        return;
    }
    // As with stalling but closed afterwards. A limit at or above the body size sends the whole
    // body.
    if (m_behaviour.cutAfter >= 0 && body.size() > m_behaviour.cutAfter) {
        socket->write(body.left(m_behaviour.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    socket->write(body);
    socket->disconnectFromHost();
}
