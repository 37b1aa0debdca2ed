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
#include <functional>
#include <optional>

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
    // The text of the Messages request's system prompt, its blocks joined
    // by blank lines; empty when it has none.
    QString systemText() const;
    // The text of the request's last message, its text blocks joined by
    // blank lines; empty when it has none.
    QString lastMessageText() const;
    // One line naming the request: its method, path, and the start of its
    // system prompt and last message.
    QString summary() const;
};

// A small HTTP/1.1 server on 127.0.0.1 that plays the Messages API in tests:
// it answers each request with the next scripted reply, in order, and keeps
// every request for assertions. Replies may also be chosen by a phrase of
// the request (its system prompt or last message), so calls that arrive in
// no fixed order each get their own: a phrase reply, when one matches, goes
// before the ordered queue. A request nothing answers gets a 500 and is kept
// in `unanswered()`, for the test to check and name in its failure.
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

    // `times` for a phrase reply that never runs out.
    static constexpr int always = -1;
    // Answers the next `times` requests (every one, with `always`) whose
    // system prompt or last message contains `phrase` (letter case
    // respected) with `reply`. Phrase replies are tried in the order they
    // were added; one used up gives way to the next that matches.
    void answerWhen(QString phrase, ScriptedReply reply, int times = 1);
    // Phrase replies with uses left, `always` ones aside.
    qsizetype pendingPhraseReplies() const;
    // The requests nothing answered, each given a 500, in arrival order.
    const QList<RecordedRequest> &unanswered() const { return m_unanswered; }
    // The unanswered requests one per line, for a failure message; empty
    // when every request was answered.
    QString unansweredSummary() const;
    const QList<RecordedRequest> &requests() const { return m_requests; }
    // Replies scripted but not yet asked for.
    qsizetype pendingReplies() const { return static_cast<qsizetype>(m_replies.size()); }
    // Connections the server still holds open.
    qsizetype openConnections() const;
    // Lets every held piece waiting its turn go, each after its delay; the
    // replies then go on to their next held piece.
    void releaseHeld();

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

    struct PhraseReply {
        QString phrase;
        ScriptedReply reply;
        int timesLeft;
    };
    // The reply for `request`: a phrase reply's, else the queue's next; none
    // when nothing answers it.
    std::optional<ScriptedReply> replyFor(const RecordedRequest &request);

    QTcpServer m_server;
    std::deque<ScriptedReply> m_replies;
    QList<PhraseReply> m_phraseReplies;
    QList<RecordedRequest> m_unanswered;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
    // The sends of the held pieces waiting their turn.
    QList<std::function<void()>> m_held;
};

} // namespace scrivet
