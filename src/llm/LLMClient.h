#pragma once

#include "core/Preferences.h"
#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/AnthropicStreamEvent.h"
#include "llm/HttpsCall.h"
#include "llm/HttpsExchange.h"
#include "llm/KeychainService.h"
#include "llm/LLMError.h"
#include "llm/LLMRoute.h"
#include "llm/LLMStream.h"
#include "llm/RetryWait.h"

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace scrivet {

// The one gateway to the language model. Each call reads the route
// preference afresh: the exact value "api" sends it to the Messages API over
// HTTPS, anything else to the command-line route. Lives on the main thread.
class LLMClient final : public QObject {
    Q_OBJECT

public:
    using LLMError = scrivet::LLMError;

    LLMClient(QUrl baseURL, QNetworkAccessManager *session, KeychainService keychain,
              std::optional<QString> apiKeyOverride, RetryWait sleep, Preferences &preferences,
              QObject *parent = nullptr);
    ~LLMClient() override;

    // Installs the command-line route. Until one is installed, that route
    // reports the tool as not found.
    void setCommandLineRoute(std::unique_ptr<LLMRoute> route);

    // Both calls send a conversation that begins with an assistant turn with
    // a short user turn before it, as the Messages API requires on either
    // route.
    // A whole reply. Cancel the returned future itself (not a continuation of
    // it) to stop the transfer or the wait between retries.
    QFuture<AnthropicResponse> sendMessage(const AnthropicRequest &request);
    // A streamed reply, already under way when it is returned. Dropping it
    // stops the call. A reply that sends nothing at all for the stream
    // silence limit is stopped and ends with `stalled`, on either route and
    // whatever the request's `timeout`.
    std::unique_ptr<LLMStream> streamMessage(const AnthropicRequest &request);
    // Long enough for a model that thinks before it writes (the Messages API
    // pings every few seconds meanwhile), short enough that a hung reply
    // never keeps the writer waiting for the command-line tool's whole limit.
    static constexpr std::chrono::milliseconds defaultStreamSilenceLimit = std::chrono::seconds(120);
    void setStreamSilenceLimit(std::chrono::milliseconds limit) { m_streamSilenceLimit = limit; }
    // Succeeds when a one-turn request made with the candidate key succeeds;
    // fails with that request's error. Always goes over HTTPS, and the
    // candidate key is used for that one request only.
    QFuture<void> validateAPIKey(const QString &candidateKey, const QString &model);
    // The key for "x-api-key": a non-empty override, else the stored key;
    // fails with `missingAPIKey`. Keys are used exactly as stored.
    QFuture<QString> resolveAPIKey() const;

    const KeychainService &keychain() const { return m_keychain; }
    const std::optional<QString> &apiKeyOverride() const { return m_apiKeyOverride; }
    void setApiKeyOverride(std::optional<QString> key);

    // The Messages API request for `request`, sent with `apiKey`. Throws
    // LLMError `decodingFailed` when the body cannot be written.
    static MessagesHttpRequest makeURLRequest(const QUrl &baseURL, const AnthropicRequest &request,
                                              const QString &apiKey);
    // Passes a 2xx status; otherwise throws the LLMError the status maps to,
    // with the server's message. No status means the answer was not HTTP.
    static void checkHTTPResponse(const QByteArray &body, std::optional<int> status);
    // One server-sent event as a stream event, or absent when there is
    // nothing to deliver. Throws the LLMError of an "error" event.
    static std::optional<AnthropicStreamEvent> decodeStreamEvent(const std::optional<QString> &event,
                                                                 const std::optional<QString> &data);

signals:
    void apiKeyOverrideChanged();

private:
    HttpsCallSetup httpsSetup(QFuture<QString> apiKey) const;

    QUrl m_baseURL;
    QNetworkAccessManager *m_session;
    KeychainService m_keychain;
    std::optional<QString> m_apiKeyOverride;
    RetryWait m_sleep;
    Preferences &m_preferences;
    std::unique_ptr<LLMRoute> m_commandLineRoute;
    std::chrono::milliseconds m_streamSilenceLimit = defaultStreamSilenceLimit;
};

} // namespace scrivet
