#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/HttpsExchange.h"
#include "llm/LLMError.h"
#include "llm/RetryWait.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

namespace scrivet {

// What an HTTPS call needs from the client that starts it.
struct HttpsCallSetup {
    QNetworkAccessManager *session = nullptr;
    QUrl baseURL;
    RetryWait wait;
    // The key for the "x-api-key" header; fails with `missingAPIKey`.
    QFuture<QString> apiKey;
};

// One Messages API call over HTTPS: resolves the key, builds the request
// once, sends it, and waits and sends it again while the answer is 429, 503
// or 529 (at most 3 times). The final answer goes to the subclass. Ends
// exactly once, then deletes itself.
class HttpsCall : public QObject {
    Q_OBJECT

protected:
    HttpsCall(HttpsCallSetup setup, AnthropicRequest request, QObject *parent);

    // Begins the call; subclasses call it once they are ready to be told.
    void start();
    // Stops the transfer or the wait and ends the call with `cancelled`.
    void cancel();
    // Ends the call: no more reports after this.
    void end();
    bool hasEnded() const { return m_ended; }

    virtual void responseArrived(int status) = 0;
    virtual void bodyArrived(const QByteArray &bytes) = 0;
    virtual void bodyEnded() = 0;
    // Reports the failure that ends the call; the subclass then calls end().
    virtual void failed(const LLMError &error) = 0;

    const AnthropicRequest &request() const { return m_request; }
    void fail(const LLMError &error);

private:
    void keyResolved();
    void send();
    void handleResponse(int status, const std::optional<QByteArray> &retryAfter);
    void waitEnded();
    void dropExchange();

    HttpsCallSetup m_setup;
    AnthropicRequest m_request;
    MessagesHttpRequest m_httpRequest;
    QPointer<HttpsExchange> m_exchange;
    QFutureWatcher<QString> m_keyWatcher;
    QFuture<void> m_wait;
    QFutureWatcher<void> m_waitWatcher;
    int m_retries = 0;
    bool m_cancelled = false;
    bool m_ended = false;
};

} // namespace scrivet
