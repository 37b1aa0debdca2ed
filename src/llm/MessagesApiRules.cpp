/*
 * Turns an AnthropicRequest into an HTTP request, and the answer into stream events or LLMError
 * exceptions. makeURLRequest builds address, headers and body; checkHTTPResponse sorts failures
 * reported by status, and decodeStreamEvent those that arrive inside a stream that began with
 * success. openingWithUser is not called by makeURLRequest, so a caller that wants the adjusted
 * conversation applies it first. No state is kept between calls.
 */
#include "llm/MessagesApiRules_p.h"

#include "core/JsonRead.h"
#include "llm/AnthropicErrorPayload.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace scrivet::detail::messagesApi {

namespace {

const QString messagesPath = QStringLiteral("/v1/messages");
const QByteArray anthropicVersion = "2023-06-01";
const QString promptCachingBeta = QStringLiteral("prompt-caching-2024-07-31");
constexpr double defaultTimeoutSeconds = 60.0;
// A header value must not be able to end its line and start another.
bool isSafeHeaderValue(const QString &value)
{
    return std::none_of(value.cbegin(), value.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Appends the endpoint to the base path after dropping trailing slashes: "/proxy/" becomes
// "/proxy/v1/messages", and an empty path "/v1/messages". A query in the base URL stays.
QUrl messagesURL(const QUrl &baseURL)
{
    QUrl url = baseURL;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + messagesPath);
    return url;
}

AnthropicResponse::Usage streamedUsage(const QJsonObject &usage)
{
    // Missing token totals count as 0, while missing cache counts stay absent, so "not reported"
    // can be told from "none".
    return {
        json::lenientInteger(usage, QStringLiteral("input_tokens")).value_or(0),
        json::lenientInteger(usage, QStringLiteral("output_tokens")).value_or(0),
        json::lenientInteger(usage, QStringLiteral("cache_creation_input_tokens")),
        json::lenientInteger(usage, QStringLiteral("cache_read_input_tokens")),
    };
}

[[noreturn]] void throwStreamError(const QJsonObject &object)
{
    // A missing error object reads as an empty one, which ends in streamProtocol with the text
    // "stream error".
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    const QString type = json::lenientString(error, QStringLiteral("type")).value_or(QString());
    const QString message =
        json::lenientString(error, QStringLiteral("message")).value_or(QStringLiteral("stream error"));
    if (type == u"overloaded_error")
        throw LLMError::overloaded(message);
    if (type == u"rate_limit_error")
        throw LLMError::rateLimited(message);
    // The HTTP status was already a success when the stream began, so 500 is supplied to fit the
    // server error.
    if (type == u"api_error")
        throw LLMError::server(500, message);
    // An unmapped type is kept in the text, as in "invalid_request_error: bad input".
    throw LLMError::streamProtocol(type.isEmpty() ? message : type + QStringLiteral(": ") + message);
}

std::optional<AnthropicStreamEvent> decodeStreamObject(const QString &kind, const QJsonObject &object)
{
    if (kind == u"content_block_delta") {
        const QJsonObject delta = object.value(QStringLiteral("delta")).toObject();
        const std::optional<QString> text = json::lenientString(delta, QStringLiteral("text"));
        // Both conditions must hold: deltas of other types yield nothing, and neither does a
        // text_delta without text.
        if (json::lenientString(delta, QStringLiteral("type")) == QStringLiteral("text_delta") && text)
            return AnthropicStreamEvent::textDelta(*text);
        return std::nullopt;
    }
    if (kind == u"message_delta") {
        return AnthropicStreamEvent::messageDelta(
            json::lenientString(object.value(QStringLiteral("delta")).toObject(), QStringLiteral("stop_reason")),
            json::lenientInteger(object.value(QStringLiteral("usage")).toObject(), QStringLiteral("output_tokens")));
    }
    if (kind == u"message_stop") {
        const QJsonValue usage = object.value(QStringLiteral("usage"));
        if (usage.isObject())
            return AnthropicStreamEvent::messageStop(streamedUsage(usage.toObject()));
        return AnthropicStreamEvent::messageStop();
    }
    if (kind == u"error")
        throwStreamError(object);
    return std::nullopt;
}

} // namespace

QString conversationOpening()
{
    return QStringLiteral("(The conversation begins.)");
}

AnthropicRequest openingWithUser(const AnthropicRequest &request)
{
    const std::vector<AnthropicMessage> &messages = request.messages();
    if (messages.empty() || messages.front().role == AnthropicMessage::Role::user)
        return request;
    std::vector<AnthropicMessage> opened;
    opened.reserve(messages.size() + 1);
    opened.push_back(AnthropicMessage::userText(conversationOpening()));
    opened.insert(opened.end(), messages.begin(), messages.end());
    AnthropicRequest result(request.model(), request.maxTokens(), request.system(), std::move(opened));
    // The constructor call sets four parts and the rest is copied by hand. A field later added to
    // AnthropicRequest must be copied here too, or it is lost just for conversations that open
    // with the assistant.
    result.stream = request.stream;
    result.thinking = request.thinking;
    result.outputConfig = request.outputConfig;
    result.fallbacks = request.fallbacks;
    result.betas = request.betas;
    result.timeout = request.timeout;
    return result;
}

MessagesHttpRequest makeURLRequest(const QUrl &baseURL, const AnthropicRequest &request, const QString &apiKey)
{
    if (!isSafeHeaderValue(apiKey))
        throw LLMError::unauthorized(QStringLiteral("The API key contains a line break or another control character."));
    MessagesHttpRequest http;
    http.request.setUrl(messagesURL(baseURL));
    http.request.setRawHeader("content-type", "application/json");
    http.request.setRawHeader("anthropic-version", anthropicVersion);
    http.request.setRawHeader("anthropic-beta", (QStringList{promptCachingBeta} + request.betas).join(u',').toUtf8());
    http.timeoutSeconds = request.timeout.value_or(defaultTimeoutSeconds);
    http.request.setRawHeader("x-api-key", apiKey.toUtf8());
    try {
        http.body = request.encoded();
    } catch (const JsonError &error) {
        throw LLMError::decodingFailed(QStringLiteral("encode: ") + error.detail());
    }
    return http;
}

void checkHTTPResponse(const QByteArray &body, std::optional<int> status)
{
    if (!status)
        throw LLMError::network(QStringLiteral("no HTTPURLResponse"));
    if (*status >= 200 && *status <= 299)
        return;
    QString message;
    // Prefers the message of an API error payload, then the body as text; a body that is neither
    // leaves the message empty.
    if (const std::optional<AnthropicErrorPayload> payload = AnthropicErrorPayload::decode(body))
        message = payload->error.message;
    else if (body.isValidUtf8())
        message = QString::fromUtf8(body);
    // Single statuses are tested before the 400 to 499 range, which contains 401, 403 and 429 and
    // would otherwise report them as bad requests. What falls through, such as 500 or 302, becomes
    // a server error.
    if (*status == 401 || *status == 403)
        throw LLMError::unauthorized(message);
    if (*status == 429)
        throw LLMError::rateLimited(message);
    if (*status == 503 || *status == 529)
        throw LLMError::overloaded(message);
    if (*status >= 400 && *status <= 499)
        throw LLMError::badRequest(message);
    throw LLMError::server(*status, message);
}

std::optional<AnthropicStreamEvent> decodeStreamEvent(const std::optional<QString> &event,
                                                      const std::optional<QString> &data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data->toUtf8());
    if (!document.isObject()) {
        // An error event may carry plain text instead of JSON, and that text becomes the message;
        // other data that is not an object is skipped.
        if (event == QStringLiteral("error"))
            throw LLMError::streamProtocol(*data);
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const std::optional<QString> kind = json::lenientString(object, QStringLiteral("type"));
    // The type inside the JSON wins over the event name, which is used only when the type is
    // absent.
    if (kind)
        return decodeStreamObject(*kind, object);
    if (event)
        return decodeStreamObject(*event, object);
    return std::nullopt;
}

} // namespace scrivet::detail::messagesApi
