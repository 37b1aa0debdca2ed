#include "llm/LLMClient.h"

#include "llm/AnthropicErrorPayload.h"
#include "llm/HttpsStreamCall.h"
#include "llm/HttpsWholeCall.h"
#include "llm/LLMTransport.h"
#include "llm/MappedFuture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace scrivet {

namespace {

const QString messagesPath = QStringLiteral("/v1/messages");
const QByteArray anthropicVersion = "2023-06-01";
const QString promptCachingBeta = QStringLiteral("prompt-caching-2024-07-31");
constexpr double defaultTimeoutSeconds = 60.0;
constexpr qint64 validationMaxTokens = 16;

LLMError commandLineRouteMissing()
{
    return LLMError::network(QStringLiteral(
        "Claude CLI not found. Install Claude Code, or switch Settings → Model calls to the Anthropic API."));
}

template <typename T>
QFuture<T> failedFuture(const LLMError &error)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(error));
}

// A header value must not be able to end its line and start another.
bool isSafeHeaderValue(const QString &value)
{
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QUrl messagesURL(const QUrl &baseURL)
{
    QUrl url = baseURL;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + messagesPath);
    return url;
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<qint64> integerMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

AnthropicResponse::Usage streamedUsage(const QJsonObject &usage)
{
    return {
        integerMember(usage, QStringLiteral("input_tokens")).value_or(0),
        integerMember(usage, QStringLiteral("output_tokens")).value_or(0),
        integerMember(usage, QStringLiteral("cache_creation_input_tokens")),
        integerMember(usage, QStringLiteral("cache_read_input_tokens")),
    };
}

[[noreturn]] void throwStreamError(const QJsonObject &object)
{
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    const QString type = stringMember(error, QStringLiteral("type")).value_or(QString());
    const QString message = stringMember(error, QStringLiteral("message")).value_or(QStringLiteral("stream error"));
    if (type == u"overloaded_error")
        throw LLMError::overloaded(message);
    if (type == u"rate_limit_error")
        throw LLMError::rateLimited(message);
    if (type == u"api_error")
        throw LLMError::server(500, message);
    throw LLMError::streamProtocol(type.isEmpty() ? message : type + QStringLiteral(": ") + message);
}

std::optional<AnthropicStreamEvent> decodeStreamObject(const QString &kind, const QJsonObject &object)
{
    if (kind == u"content_block_delta") {
        const QJsonObject delta = object.value(QStringLiteral("delta")).toObject();
        const std::optional<QString> text = stringMember(delta, QStringLiteral("text"));
        if (stringMember(delta, QStringLiteral("type")) == QStringLiteral("text_delta") && text)
            return AnthropicStreamEvent::textDelta(*text);
        return std::nullopt;
    }
    if (kind == u"message_delta") {
        return AnthropicStreamEvent::messageDelta(
            stringMember(object.value(QStringLiteral("delta")).toObject(), QStringLiteral("stop_reason")),
            integerMember(object.value(QStringLiteral("usage")).toObject(), QStringLiteral("output_tokens")));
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

LLMClient::LLMClient(QUrl baseURL, QNetworkAccessManager *session, KeychainService keychain,
                     std::optional<QString> apiKeyOverride, RetryWait sleep, Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_session(session)
    , m_keychain(std::move(keychain))
    , m_apiKeyOverride(std::move(apiKeyOverride))
    , m_sleep(std::move(sleep))
    , m_preferences(preferences)
{
}

LLMClient::~LLMClient() = default;

void LLMClient::setCommandLineRoute(std::unique_ptr<LLMRoute> route)
{
    m_commandLineRoute = std::move(route);
}

QFuture<AnthropicResponse> LLMClient::sendMessage(const AnthropicRequest &request)
{
    if (currentLLMTransport(m_preferences) == LLMTransport::api)
        return HttpsWholeCall::start(httpsSetup(resolveAPIKey()), request, this);
    if (m_commandLineRoute)
        return m_commandLineRoute->sendMessage(request);
    return failedFuture<AnthropicResponse>(commandLineRouteMissing());
}

std::unique_ptr<LLMStream> LLMClient::streamMessage(const AnthropicRequest &request)
{
    auto [stream, feed] = LLMStream::create();
    if (currentLLMTransport(m_preferences) == LLMTransport::api)
        HttpsStreamCall::start(httpsSetup(resolveAPIKey()), request, feed, this);
    else if (m_commandLineRoute)
        m_commandLineRoute->streamMessage(request, feed);
    else
        feed.fail(commandLineRouteMissing());
    return std::move(stream);
}

QFuture<void> LLMClient::validateAPIKey(const QString &candidateKey, const QString &model)
{
    if (candidateKey.isEmpty())
        return failedFuture<void>(LLMError::missingAPIKey());
    const AnthropicContentBlock system = AnthropicContentBlock::textBlock(
        QStringLiteral("You respond with exactly the word OK."),
        AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt});
    const AnthropicRequest request(model, validationMaxTokens, std::vector{system},
                                   {AnthropicMessage::userText(QStringLiteral("Reply OK."))});
    return mappedFuture(HttpsWholeCall::start(httpsSetup(QtFuture::makeReadyFuture(candidateKey)), request, this), this,
                        [](const AnthropicResponse &) {});
}

QFuture<QString> LLMClient::resolveAPIKey() const
{
    if (m_apiKeyOverride && !m_apiKeyOverride->isEmpty())
        return QtFuture::makeReadyFuture(*m_apiKeyOverride);
    return m_keychain.readWithLegacyFallback().then([](const std::optional<QString> &key) {
        if (!key || key->isEmpty())
            throw LLMError::missingAPIKey();
        return *key;
    });
}

void LLMClient::setApiKeyOverride(std::optional<QString> key)
{
    if (key == m_apiKeyOverride)
        return;
    m_apiKeyOverride = std::move(key);
    emit apiKeyOverrideChanged();
}

MessagesHttpRequest LLMClient::makeURLRequest(const QUrl &baseURL, const AnthropicRequest &request, const QString &apiKey)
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
        throw LLMError::decodingFailed(QStringLiteral("encode: ") + error.message);
    }
    return http;
}

void LLMClient::checkHTTPResponse(const QByteArray &body, std::optional<int> status)
{
    if (!status)
        throw LLMError::network(QStringLiteral("no HTTPURLResponse"));
    if (*status >= 200 && *status <= 299)
        return;
    QString message;
    if (const std::optional<AnthropicErrorPayload> payload = AnthropicErrorPayload::decode(body))
        message = payload->error.message;
    else if (body.isValidUtf8())
        message = QString::fromUtf8(body);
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

std::optional<AnthropicStreamEvent> LLMClient::decodeStreamEvent(const std::optional<QString> &event,
                                                                 const std::optional<QString> &data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data->toUtf8());
    if (!document.isObject()) {
        if (event == QStringLiteral("error"))
            throw LLMError::streamProtocol(*data);
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const std::optional<QString> kind = stringMember(object, QStringLiteral("type"));
    if (kind)
        return decodeStreamObject(*kind, object);
    if (event)
        return decodeStreamObject(*event, object);
    return std::nullopt;
}

HttpsCallSetup LLMClient::httpsSetup(QFuture<QString> apiKey) const
{
    return {m_session, m_baseURL, m_sleep, std::move(apiKey)};
}

} // namespace scrivet
