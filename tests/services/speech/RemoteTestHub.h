#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

// A model hub away from this computer, as the downloader sees it: "https://hub.example", which
// it reaches through an HTTP proxy on 127.0.0.1 that this object is as well. While it lives,
// the application's proxy factory sends that host alone to it, and the certificate it shows is
// trusted. It answers every request with a redirect to the same path under `redirectTo`.
class RemoteTestHub : public QTcpServer
{
    Q_OBJECT

public:
    explicit RemoteTestHub(QUrl redirectTo, QObject *parent = nullptr);
    ~RemoteTestHub() override;

    static QUrl endpoint();
    int requestCount() const { return m_requestCount; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // The proxy's part: the tunnel is asked for in plain text, then the hub speaks TLS in it.
    void openTunnel(QSslSocket *socket, QByteArray &received);
    void answer(QSslSocket *socket, QByteArray &received);

    QUrl m_redirectTo;
    int m_requestCount = 0;
};
