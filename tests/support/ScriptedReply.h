#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// One answer the fake Messages API server gives: a status, headers and a body
// sent in pieces, each after its own delay, and how the answer ends.
struct ScriptedReply {
    struct Piece {
        QByteArray bytes;
        int delayMs = 0;
        // Waits, before its delay, until the test lets held pieces go
        // (FakeMessagesServer::releaseHeld).
        bool held = false;
    };
    enum class Ending {
        complete, // the body ends properly and the connection closes
        dropConnection, // the connection is cut after the last piece
        stayOpen, // nothing more is sent and the connection stays open
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<Piece> pieces;
    // Event streams use chunked transfer encoding, so a cut connection shows.
    bool chunked = false;
    Ending ending = Ending::complete;

    ScriptedReply &withHeader(QByteArray name, QByteArray value);
    ScriptedReply &endingWith(Ending how);

    // A body sent whole with a Content-Length.
    static ScriptedReply body(int status, QByteArray bytes, QByteArray contentType = "application/json");
    // A whole Messages API reply holding one text block.
    static ScriptedReply message(const QString &text, const QString &model = QStringLiteral("claude-opus-4-7"));
    // The Messages API's error body.
    static ScriptedReply error(int status, const QString &type, const QString &message);
    // An event stream sent in the given pieces, `delayMs` apart.
    static ScriptedReply eventStream(const QList<QByteArray> &pieces, int delayMs = 0);
};

// Server-sent event text of the Messages API, for building streams.
namespace StreamEvents {

QByteArray event(const QByteArray &name, const QByteArray &data);
QByteArray messageStart(const QString &model = QStringLiteral("claude-opus-4-7"));
QByteArray textDelta(const QString &text);
QByteArray messageDelta(const QString &stopReason, qint64 outputTokens);
QByteArray messageStop();
QByteArray error(const QString &type, const QString &message);
// A whole successful stream that delivers `deltas` in order.
QByteArray textStream(const QStringList &deltas);

} // namespace StreamEvents

} // namespace scrivet
