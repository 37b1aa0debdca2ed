/*
 * Sends model requests over one of two routes and finds the API key that the HTTPS route needs.
 * Whole and streamed calls first adjust the conversation, then read the transport preference and
 * hand the request to an HTTPS call or to the installed route. With no route installed, the
 * failure travels inside the returned future or stream instead of being thrown at the caller. The
 * key is passed on as a future, so starting a call does not wait here for the keychain.
 */
#include "llm/LLMClient.h"

#include "llm/HttpsStreamCall.h"
#include "llm/HttpsWholeCall.h"
#include "llm/LLMTransport.h"
#include "llm/MappedFuture.h"
#include "llm/MessagesApiRules_p.h"

namespace scrivet {

namespace {

// Enough for the two-letter reply the validation prompt asks for.
constexpr qint64 validationMaxTokens = 16;

LLMError commandLineRouteMissing()
{
    return LLMError::toolMissing();
}

template <typename T>
QFuture<T> failedFuture(const LLMError &error)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(error));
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
    // A route installed earlier is destroyed here, and passing null brings back the tool-missing
    // failure.
    m_commandLineRoute = std::move(route);
}

QFuture<AnthropicResponse> LLMClient::sendMessage(const AnthropicRequest &given)
{
    const AnthropicRequest request = detail::messagesApi::openingWithUser(given);
    if (currentLLMTransport(m_preferences) == LLMTransport::api)
        return HttpsWholeCall::start(httpsSetup(resolveAPIKey()), request, this);
    if (m_commandLineRoute)
        return m_commandLineRoute->sendMessage(request);
    return failedFuture<AnthropicResponse>(commandLineRouteMissing());
}

std::unique_ptr<LLMStream> LLMClient::streamMessage(const AnthropicRequest &given)
{
    const AnthropicRequest request = detail::messagesApi::openingWithUser(given);
    // The stream exists before a route is chosen, so even the missing-route failure reaches the
    // caller through it. Its signals are queued, which leaves the caller time to connect after
    // this returns.
    auto [stream, feed] = LLMStream::create(m_streamSilenceLimit);
    if (currentLLMTransport(m_preferences) == LLMTransport::api)
        HttpsStreamCall::start(httpsSetup(resolveAPIKey()), request, feed, this);
    else if (m_commandLineRoute)
        m_commandLineRoute->streamMessage(request, feed);
    else
        feed.fail(commandLineRouteMissing());
    // A structured binding is not moved implicitly on return, and a unique_ptr cannot be copied.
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
    // The reply's text is not checked: any successful response settles the result, and cancelling
    // that result also cancels the request.
    return mappedFuture(HttpsWholeCall::start(httpsSetup(QtFuture::makeReadyFuture(candidateKey)), request, this), this,
                        [](const AnthropicResponse &) {});
}

QFuture<QString> LLMClient::resolveAPIKey() const
{
    // An override that is present but empty counts as no override and falls through to the stored
    // key.
    if (m_apiKeyOverride && !m_apiKeyOverride->isEmpty())
        return QtFuture::makeReadyFuture(*m_apiKeyOverride);
    // The continuation captures nothing, so it does not depend on this client still existing. A
    // failed read skips it and passes its own error on.
    return m_keychain.readWithLegacyFallback().then([](const std::optional<QString> &key) {
        if (!key || key->isEmpty())
            throw LLMError::missingAPIKey();
        return *key;
    });
}

void LLMClient::setApiKeyOverride(std::optional<QString> key)
{
    // An absent override and an empty one compare as different, so switching between them still
    // emits the signal.
    if (key == m_apiKeyOverride)
        return;
    m_apiKeyOverride = std::move(key);
    emit apiKeyOverrideChanged();
}

MessagesHttpRequest LLMClient::makeURLRequest(const QUrl &baseURL, const AnthropicRequest &request,
                                              const QString &apiKey)
{
    return detail::messagesApi::makeURLRequest(baseURL, request, apiKey);
}

void LLMClient::checkHTTPResponse(const QByteArray &body, std::optional<int> status)
{
    detail::messagesApi::checkHTTPResponse(body, status);
}

std::optional<AnthropicStreamEvent> LLMClient::decodeStreamEvent(const std::optional<QString> &event,
                                                                 const std::optional<QString> &data)
{
    return detail::messagesApi::decodeStreamEvent(event, data);
}

HttpsCallSetup LLMClient::httpsSetup(QFuture<QString> apiKey) const
{
    return {m_session, m_baseURL, m_sleep, std::move(apiKey)};
}

} // namespace scrivet
