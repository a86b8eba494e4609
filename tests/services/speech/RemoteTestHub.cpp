#include "RemoteTestHub.h"

#include "TestPaths.h"

#include <QFile>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <memory>

namespace {

const QString hubHost = QStringLiteral("hub.example");
constexpr int httpsPort = 443;

QByteArray fixture(const char *name)
{
    QFile file(QString::fromStdString(testpaths::data(std::string("speech/") + name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSslCertificate hubCertificate()
{
    return QSslCertificate(fixture("hub.example.crt"), QSsl::Pem);
}

// The hub's host goes through the proxy; everything else, the hub on 127.0.0.1 among it, does not.
class HubProxyFactory : public QNetworkProxyFactory
{
public:
    explicit HubProxyFactory(quint16 port)
        : m_proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port)
    {
    }

    // Only the host name is compared, so any port on the hub host goes to the proxy.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.peerHostName() == hubHost)
            return {m_proxy};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    QNetworkProxy m_proxy;
};

} // namespace

RemoteTestHub::RemoteTestHub(QUrl redirectTo, QObject *parent)
    : QTcpServer(parent)
    , m_redirectTo(std::move(redirectTo))
{
    // The port is chosen by the system and read just below for the proxy.
    listen(QHostAddress::LocalHost);
    // Application-wide, so it affects every network request in the process while this object
    // lives.
    QNetworkProxyFactory::setApplicationProxyFactory(new HubProxyFactory(serverPort()));
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(hubCertificate());
    // Sockets created after this pick up the added certificate from the default configuration.
    QSslConfiguration::setDefaultConfiguration(trusting);
}

RemoteTestHub::~RemoteTestHub()
{
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    QSslConfiguration usual = QSslConfiguration::defaultConfiguration();
    // Sets the CA list to the system certificates instead of restoring whatever list was there
    // before.
    usual.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(usual);
}

QUrl RemoteTestHub::endpoint()
{
    return QUrl(QStringLiteral("https://") + hubHost);
}

void RemoteTestHub::incomingConnection(qintptr descriptor)
{
    // Parented to the server, so a socket still open is deleted with it.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        // Partial reads accumulate until the blank line ending the header block arrives.
        if (!received->contains("\r\n\r\n"))
            return;
        // One handler serves both phases. Before encryption the bytes are the proxy's CONNECT
        // request, and after it they are the decrypted HTTP request.
        if (socket->isEncrypted())
            answer(socket, *received);
        else
            openTunnel(socket, *received);
    });
}

void RemoteTestHub::openTunnel(QSslSocket *socket, QByteArray &received)
{
    // Only the exact prefix "CONNECT hub.example:443 " opens a tunnel, and anything else gets 403
    // and is closed.
    const bool toTheHub =
        received.startsWith("CONNECT " + hubHost.toLatin1() + ':' + QByteArray::number(httpsPort) + ' ');
    // Cleared so that the request sent inside TLS starts from an empty buffer.
    received.clear();
    if (!toTheHub) {
        socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // The 200 reply is written in plain text before the handshake begins, as the client expects.
    socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    socket->setLocalCertificate(hubCertificate());
    socket->setPrivateKey(QSslKey(fixture("hub.example.key"), QSsl::Rsa, QSsl::Pem));
    socket->startServerEncryption();
}

void RemoteTestHub::answer(QSslSocket *socket, QByteArray &received)
{
    // Counts answered hub requests. CONNECT requests are not counted.
    ++m_requestCount;
    // Second word of the request line. "GET /a/b HTTP/1.1" gives "/a/b", and a line without it
    // gives an empty path.
    const QByteArray path = received.left(received.indexOf("\r\n")).split(' ').value(1);
    received.clear();
    const QByteArray target = m_redirectTo.toEncoded() + path;
    socket->write("HTTP/1.1 302 Found\r\nLocation: " + target +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}
