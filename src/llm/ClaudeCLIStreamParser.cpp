/*
 * Splits the tool's output into lines, reads each as a JSON object and turns the ones that matter
 * into stream events. Bytes gather in a shared buffer until a line feed completes them, so a chunk
 * may end anywhere, even inside a character. A "stream_event" line gives text or message deltas; a
 * "result" line sets the stop flag and leaves either a stop event or a stored error. The caller
 * feeds chunks in order, then flushes the rest once.
 */
#include "llm/ClaudeCLIStreamParser.h"

#include "core/JsonRead.h"
#include "llm/ClaudeCLITransport_p.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace scrivet {

namespace {

std::optional<AnthropicStreamEvent> streamEvent(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == u"content_block_delta") {
        const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
        const QJsonValue text = delta.value(QStringLiteral("text"));
        // A delta of another kind, or one whose text is not a string, gives no event and is passed
        // over without an error.
        if (delta.value(QStringLiteral("type")).toString() == u"text_delta" && text.isString())
            return AnthropicStreamEvent::textDelta(text.toString());
        return std::nullopt;
    }
    if (type == u"message_delta") {
        return AnthropicStreamEvent::messageDelta(
            json::lenientString(event.value(QStringLiteral("delta")).toObject(), QStringLiteral("stop_reason")),
            json::lenientInteger(event.value(QStringLiteral("usage")).toObject(), QStringLiteral("output_tokens")));
    }
    return std::nullopt;
}

} // namespace

std::vector<AnthropicStreamEvent> ClaudeCLIStreamParser::consume(QByteArrayView chunk)
{
    m_buffer.append(chunk);
    std::vector<AnthropicStreamEvent> events;
    qsizetype start = 0;
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        // The view points into the buffer, so the buffer must stay unchanged until the loop ends.
        // With seven bytes, a line feed and three more bytes, this reads 0 to 6, start becomes 8,
        // and the three bytes remain.
        handleLine(QByteArrayView(m_buffer).sliced(start, end - start), events);
        start = end + 1;
    }
    m_buffer.remove(0, start);
    return events;
}

std::vector<AnthropicStreamEvent> ClaudeCLIStreamParser::finish()
{
    std::vector<AnthropicStreamEvent> events;
    if (!m_buffer.isEmpty())
        handleLine(m_buffer, events);
    m_buffer.clear();
    return events;
}

void ClaudeCLIStreamParser::handleLine(QByteArrayView line, std::vector<AnthropicStreamEvent> &events)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    // A blank line or one that is not a JSON object is skipped, so stray text does not end the
    // stream.
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    const QString kind = object.value(QStringLiteral("type")).toString();
    if (kind == u"stream_event") {
        if (std::optional<AnthropicStreamEvent> event = streamEvent(object.value(QStringLiteral("event")).toObject()))
            events.push_back(std::move(*event));
    } else if (kind == u"result") {
        m_sawStop = true;
        m_resultError = detail::claudeCLI::resultError(object);
        // An error gives no stop event; the run reads it through resultError() and fails the
        // stream with it.
        if (!m_resultError)
            events.push_back(AnthropicStreamEvent::messageStop(
                detail::claudeCLI::parseUsage(json::lenientObject(object, QStringLiteral("usage")))));
    }
}

} // namespace scrivet
