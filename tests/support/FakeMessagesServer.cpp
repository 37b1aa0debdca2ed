#include "FakeMessagesServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

namespace scrivet {

namespace {

constexpr qsizetype largestHeaderBlock = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray chunk(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

// The message the Messages API refuses a request with when the request
// breaks one of its rules; absent when it keeps them.
std::optional<QString> ruleBroken(const RecordedRequest &request)
{
    if (request.method != "POST" || !request.path.endsWith("/v1/messages"))
        return std::nullopt;
    const QJsonArray messages = request.jsonBody().value(QStringLiteral("messages")).toArray();
    if (!messages.isEmpty() && messages.first().toObject().value(QStringLiteral("role")).toString() != u"user")
        return QStringLiteral("messages: first message must use the \"user\" role");
    return std::nullopt;
}

// The text of a Messages API content value: a string, or an array of blocks
// whose text blocks are joined by blank lines.
QString contentText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    QStringList texts;
    for (const QJsonValue &block : content.toArray()) {
        const QJsonObject object = block.toObject();
        if (object.value(QStringLiteral("type")).toString() == u"text")
            texts << object.value(QStringLiteral("text")).toString();
    }
    return texts.join(QStringLiteral("\n\n"));
}

QString excerpt(const QString &text)
{
    constexpr qsizetype longest = 80;
    QString line = text.simplified();
    if (line.size() > longest)
        line = line.left(longest) + QStringLiteral("\u2026");
    return line;
}

} // namespace

struct FakeMessagesServer::Connection {
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    bool answered = false;
};

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QJsonObject RecordedRequest::jsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

QString RecordedRequest::systemText() const
{
    return contentText(jsonBody().value(QStringLiteral("system")));
}

QString RecordedRequest::lastMessageText() const
{
    const QJsonArray messages = jsonBody().value(QStringLiteral("messages")).toArray();
    if (messages.isEmpty())
        return {};
    return contentText(messages.last().toObject().value(QStringLiteral("content")));
}

QString RecordedRequest::summary() const
{
    QString line = QString::fromUtf8(method + ' ' + path);
    if (const QString system = systemText(); !system.isEmpty())
        line += QStringLiteral(" system: \"%1\"").arg(excerpt(system));
    if (const QString last = lastMessageText(); !last.isEmpty())
        line += QStringLiteral(" last message: \"%1\"").arg(excerpt(last));
    return line;
}

FakeMessagesServer::FakeMessagesServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeMessagesServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("The fake Messages API server could not listen on 127.0.0.1.");
}

FakeMessagesServer::~FakeMessagesServer()
{
    for (Connection *connection : std::as_const(m_connections)) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        delete connection;
    }
}

QUrl FakeMessagesServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakeMessagesServer::enqueue(ScriptedReply reply)
{
    m_replies.push_back(std::move(reply));
}

void FakeMessagesServer::answerWhen(QString phrase, ScriptedReply reply, int times)
{
    Q_ASSERT(times > 0 || times == always);
    m_phraseReplies.append({std::move(phrase), std::move(reply), times});
}

qsizetype FakeMessagesServer::pendingPhraseReplies() const
{
    return std::count_if(m_phraseReplies.cbegin(), m_phraseReplies.cend(),
                         [](const PhraseReply &entry) { return entry.timesLeft > 0; });
}

QString FakeMessagesServer::unansweredSummary() const
{
    QStringList lines;
    for (const RecordedRequest &request : m_unanswered)
        lines << request.summary();
    return lines.join(u'\n');
}

std::optional<ScriptedReply> FakeMessagesServer::replyFor(const RecordedRequest &request)
{
    if (!m_phraseReplies.isEmpty()) {
        const QString system = request.systemText();
        const QString last = request.lastMessageText();
        for (PhraseReply &entry : m_phraseReplies) {
            if (entry.timesLeft == 0 || !(system.contains(entry.phrase) || last.contains(entry.phrase)))
                continue;
            if (entry.timesLeft > 0)
                --entry.timesLeft;
            return entry.reply;
        }
    }
    if (m_replies.empty())
        return std::nullopt;
    ScriptedReply reply = std::move(m_replies.front());
    m_replies.pop_front();
    return reply;
}

qsizetype FakeMessagesServer::openConnections() const
{
    return m_connections.size();
}

void FakeMessagesServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection{socket, {}, false};
        socket->setParent(this);
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readFrom(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            m_connections.removeOne(connection);
            connection->socket->deleteLater();
            delete connection;
            emit connectionClosed();
        });
    }
}

void FakeMessagesServer::readFrom(Connection *connection)
{
    connection->buffer += connection->socket->readAll();
    if (connection->answered || !takeRequest(connection))
        return;
    connection->answered = true;
    ScriptedReply reply;
    if (const std::optional<QString> refusal = ruleBroken(m_requests.constLast())) {
        // The real service refuses such a request before anything else; the
        // scripted reply stays for the next request.
        reply = ScriptedReply::error(400, QStringLiteral("invalid_request_error"), *refusal);
    } else if (std::optional<ScriptedReply> scripted = replyFor(m_requests.constLast())) {
        reply = std::move(*scripted);
    } else {
        const RecordedRequest &request = m_requests.constLast();
        m_unanswered.append(request);
        qWarning("FakeMessagesServer: no scripted reply for %s", qUtf8Printable(request.summary()));
        reply = ScriptedReply::body(500, "no scripted reply left", "text/plain");
    }
    emit requestReceived();
    answer(connection, reply);
}

// Records the request once its head and body are complete.
bool FakeMessagesServer::takeRequest(Connection *connection)
{
    const QByteArray &buffer = connection->buffer;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > largestHeaderBlock)
            connection->socket->abort();
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() - (headEnd + 4) < length)
        return false;
    request.body = buffer.mid(headEnd + 4, length);
    m_requests.append(request);
    return true;
}

void FakeMessagesServer::answer(Connection *connection, const ScriptedReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.chunked) {
        head += "transfer-encoding: chunked\r\n";
    } else {
        qsizetype length = 0;
        for (const ScriptedReply::Piece &piece : reply.pieces)
            length += piece.bytes.size();
        head += "content-length: " + QByteArray::number(length) + "\r\n";
    }
    head += "connection: close\r\n\r\n";
    connection->socket->write(head);
    sendPiece(connection->socket, reply, 0);
}

void FakeMessagesServer::sendPiece(QPointer<QTcpSocket> socket, ScriptedReply reply, qsizetype index)
{
    if (!socket)
        return;
    if (index >= reply.pieces.size()) {
        finishReply(socket, reply);
        return;
    }
    const ScriptedReply::Piece piece = reply.pieces.at(index);
    const auto send = [this, socket, reply, index, piece] {
        QTimer::singleShot(piece.delayMs, this, [this, socket, reply, index, piece] {
            if (!socket)
                return;
            socket->write(reply.chunked ? chunk(piece.bytes) : piece.bytes);
            socket->flush();
            sendPiece(socket, reply, index + 1);
        });
    };
    if (piece.held)
        m_held.append(send);
    else
        send();
}

void FakeMessagesServer::releaseHeld()
{
    for (const std::function<void()> &send : std::exchange(m_held, {}))
        send();
}

void FakeMessagesServer::finishReply(QTcpSocket *socket, const ScriptedReply &reply)
{
    switch (reply.ending) {
    case ScriptedReply::Ending::complete:
        if (reply.chunked)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        break;
    case ScriptedReply::Ending::dropConnection:
        // Closing without the final chunk cuts the body short.
        socket->disconnectFromHost();
        break;
    case ScriptedReply::Ending::stayOpen: break;
    }
}

} // namespace scrivet
