#include "FakeMessagesServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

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
    } else if (m_replies.empty()) {
        reply = ScriptedReply::body(500, "no scripted reply left", "text/plain");
    } else {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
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
    QTimer::singleShot(piece.delayMs, this, [this, socket, reply, index, piece] {
        if (!socket)
            return;
        socket->write(reply.chunked ? chunk(piece.bytes) : piece.bytes);
        socket->flush();
        sendPiece(socket, reply, index + 1);
    });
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
