#pragma once

#include "ScriptedReply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <deque>

class QTcpSocket;

namespace scrivet {

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header, its name matched without regard to case; empty
    // when the request has none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QJsonObject jsonBody() const;
};

// A small HTTP/1.1 server on 127.0.0.1 that plays the Messages API in tests:
// it answers each request with the next scripted reply, in order, and keeps
// every request for assertions. A request with no reply left gets a 500.
// As the real service does, it refuses a Messages request whose first message
// is not the user's with a 400 ("messages: first message must use the "user"
// role"), keeping its scripted reply for the next request. Each answer
// closes its connection. Runs on the test's event loop.
class FakeMessagesServer final : public QObject {
    Q_OBJECT

public:
    explicit FakeMessagesServer(QObject *parent = nullptr);
    ~FakeMessagesServer() override;

    // "http://127.0.0.1:<port>", the client's base URL.
    QUrl baseURL() const;
    void enqueue(ScriptedReply reply);
    const QList<RecordedRequest> &requests() const { return m_requests; }
    // Replies scripted but not yet asked for.
    qsizetype pendingReplies() const { return static_cast<qsizetype>(m_replies.size()); }
    // Connections the server still holds open.
    qsizetype openConnections() const;

signals:
    void requestReceived();
    // The connection of an answer closed, by either side.
    void connectionClosed();

private:
    struct Connection;
    void accept();
    void readFrom(Connection *connection);
    bool takeRequest(Connection *connection);
    void answer(Connection *connection, const ScriptedReply &reply);
    void sendPiece(QPointer<QTcpSocket> socket, ScriptedReply reply, qsizetype index);
    void finishReply(QTcpSocket *socket, const ScriptedReply &reply);

    QTcpServer m_server;
    std::deque<ScriptedReply> m_replies;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
};

} // namespace scrivet
