/*
 * Serves a canned HTTP answer on the loopback address for the update check's tests: a test builds
 * a feed with appcast and item, sets status, body or answers, then points the check at url(). Each
 * request is counted in requests; with answers false it gets no reply.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An appcast feed served over HTTP on the loopback address, for the update check's tests.
namespace feedserver {

inline QByteArray appcast(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Vellicot</title>" +
        items + "</channel></rss>";
}

inline QByteArray item(const QByteArray &version, const QByteArray &link)
{
    // Only the title, short version string and link change with the arguments; the enclosure is
    // fixed.
    return "<item><title>Version " + version + "</title><sparkle:shortVersionString>" + version +
        "</sparkle:shortVersionString><link>" + link +
        "</link><enclosure url=\"https://downloads.example.org/v.tar.gz\" length=\"1\" "
        "type=\"application/octet-stream\"/></item>";
}

// A one-answer web server on the loopback address.
class FeedServer : public QObject
{
public:
    QByteArray status = "200 OK";
    QByteArray body;
    bool answers = true;
    int requests = 0;

    FeedServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request counts once a read holds the blank line that ends its headers; a
                    // request body is not awaited.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    if (!answers)
                        return;
                    socket->write("HTTP/1.1 " + status +
                                  "\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Along with Connection: close, this ends each socket after one answer, and
                    // disconnected then deletes it.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const
    {
        // listen took no port, so the system picked a free one; serverPort reports it.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server.serverPort()));
    }

    QTcpServer server;
};

} // namespace feedserver
