/*
 * Builds canned HTTP answers and the event text that fills streamed ones. The JSON builders
 * assemble a Json value, print it through compact and give the bytes to body, which makes them one
 * undelayed piece. eventStream takes finished bytes instead and turns each list entry into a piece
 * of a chunked reply. The StreamEvents functions return bytes alone, so a test can join or cut
 * them before passing them on. Nothing is sent here: a reply is a plain value that can still be
 * changed.
 */
#include "ScriptedReply.h"

#include "core/Json.h"

namespace scrivet {

namespace {

// Stays on one line because event writes a single data line, which a line break in the JSON would
// cut short.
QByteArray compact(const Json &value)
{
    return writeJson(value, {.sortedKeys = false, .prettyPrinted = false, .escapeSlashes = false});
}

} // namespace

// Appends without looking for the name, so a second content-type would stand beside the first. The
// reference returned for a temporary reply must be copied within the same expression.
ScriptedReply &ScriptedReply::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

ScriptedReply &ScriptedReply::endingWith(Ending how)
{
    ending = how;
    return *this;
}

ScriptedReply ScriptedReply::body(int status, QByteArray bytes, QByteArray contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append({"content-type", std::move(contentType)});
    // Even an empty body makes one piece.
    reply.pieces.append({std::move(bytes), 0});
    return reply;
}

ScriptedReply ScriptedReply::message(const QString &text, const QString &model)
{
    const Json block = Json::object({{"type", "text"}, {"text", text}});
    const Json usage = Json::object({{"input_tokens", 12}, {"output_tokens", 3}});
    const Json reply = Json::object({
        {"id", "msg_fake"},
        {"type", "message"},
        {"role", "assistant"},
        {"model", model},
        {"content", Json::array({block})},
        {"stop_reason", "end_turn"},
        {"stop_sequence", nullptr},
        {"usage", usage},
    });
    return body(200, compact(reply));
}

ScriptedReply ScriptedReply::error(int status, const QString &type, const QString &message)
{
    const Json payload = Json::object({
        {"type", "error"},
        {"error", Json::object({{"type", type}, {"message", message}})},
    });
    return body(status, compact(payload));
}

// Status stays at 200. The delay applies to the first piece too: three pieces at 20 ms take at
// least 60 ms.
ScriptedReply ScriptedReply::eventStream(const QList<QByteArray> &pieces, int delayMs)
{
    ScriptedReply reply;
    reply.headers.append({QByteArray("content-type"), QByteArray("text/event-stream")});
    reply.chunked = true;
    for (const QByteArray &bytes : pieces)
        reply.pieces.append({bytes, delayMs});
    return reply;
}

namespace StreamEvents {

// The blank line ends the event: "ping" and "{}" give "event: ping\ndata: {}\n\n".
QByteArray event(const QByteArray &name, const QByteArray &data)
{
    return "event: " + name + "\ndata: " + data + "\n\n";
}

QByteArray messageStart(const QString &model)
{
    const Json message = Json::object({
        {"id", "msg_fake"},
        {"type", "message"},
        {"role", "assistant"},
        {"model", model},
        {"content", Json::array()},
        {"usage", Json::object({{"input_tokens", 12}, {"output_tokens", 1}})},
    });
    return event("message_start", compact(Json::object({{"type", "message_start"}, {"message", message}})));
}

// Index 0 must match the block that textStream opens.
QByteArray textDelta(const QString &text)
{
    const Json delta = Json::object({{"type", "text_delta"}, {"text", text}});
    return event("content_block_delta",
                 compact(Json::object({{"type", "content_block_delta"}, {"index", 0}, {"delta", delta}})));
}

QByteArray messageDelta(const QString &stopReason, qint64 outputTokens)
{
    return event("message_delta",
                 compact(Json::object({
                     {"type", "message_delta"},
                     {"delta", Json::object({{"stop_reason", stopReason}})},
                     {"usage", Json::object({{"output_tokens", outputTokens}})},
                 })));
}

QByteArray messageStop()
{
    return event("message_stop", R"({"type":"message_stop"})");
}

QByteArray error(const QString &type, const QString &message)
{
    return event("error",
                 compact(Json::object({
                     {"type", "error"},
                     {"error", Json::object({{"type", type}, {"message", message}})},
                 })));
}

// An empty list still opens and closes the text block. The token counts are fixed, whatever the
// deltas hold.
QByteArray textStream(const QStringList &deltas)
{
    QByteArray stream = messageStart();
    stream += event("content_block_start",
                    R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
    for (const QString &delta : deltas)
        stream += textDelta(delta);
    stream += event("content_block_stop", R"({"type":"content_block_stop","index":0})");
    stream += messageDelta(QStringLiteral("end_turn"), 5);
    stream += messageStop();
    return stream;
}

} // namespace StreamEvents

} // namespace scrivet
