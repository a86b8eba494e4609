#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

// A small model hub on 127.0.0.1: the resolve address answers with a redirect carrying the
// file's size and SHA-256, as the real hub does, and the redirect target serves the bytes.
class TestHub : public QObject
{
    Q_OBJECT

public:
    struct Behaviour
    {
        QByteArray linkedEtag;        // default: the served file's SHA-256, quoted
        QByteArray linkedSize;        // default: the served file's size
        int resolveStatus = 302;      // another value answers the resolve address with that status
        QByteArray redirectTo;        // default: this hub's /cdn/ address
        qint64 cutAfter = -1;         // close the connection after this many body bytes
        qint64 stallAfter = -1;       // stop sending (but keep the connection) after this many
        bool repositoryMoved = false; // the resolve address first redirects to /moved/...
        bool omitLinkedSize = false;  // the resolve answer says nothing of the size
        enum class Length { stated, closeDelimited, chunked } length = Length::stated; // of the file's body
        QByteArray contentLength;        // default: the body's size
        int trickleIntervalMs = 0;       // send the file's body a byte at a time, this often
        int endlessHeaderIntervalMs = 0; // answer the file with a header line this often, for ever
    };

    explicit TestHub(QObject *parent = nullptr);

    QUrl endpoint() const;
    void serve(const QString &fileName, const QByteArray &content);
    Behaviour &behaviour() { return m_behaviour; }
    int requestCount() const { return m_requestCount; }
    QList<QByteArray> requestedPaths() const { return m_paths; }

private:
    void answer(QTcpSocket *socket, QByteArray path);
    // The file's answer when a behaviour changes how it is sent; false to send it plainly.
    bool answerFile(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);
    // Keeps writing to the socket from a timer until it closes.
    void drip(QTcpSocket *socket, int intervalMs, std::function<QByteArray()> next);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    Behaviour m_behaviour;
    int m_requestCount = 0;
    QList<QByteArray> m_paths;
};
