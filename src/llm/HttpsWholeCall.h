#pragma once

#include "llm/AnthropicResponse.h"
#include "llm/HttpsCall.h"

#include <QFutureWatcher>
#include <QPromise>
#include <variant>

namespace scrivet {

// A whole reply over HTTPS. Cancelling its future stops the call. A long
// reply is read on a worker thread, so the main thread never parses megabytes
// of JSON; the call stays open, and can be cancelled or deleted, until it is
// read, and a reading that ends after that is dropped.
class HttpsWholeCall final : public HttpsCall {
    Q_OBJECT

public:
    // Starts at once; the call belongs to `parent` until it ends.
    static QFuture<AnthropicResponse> start(HttpsCallSetup setup, AnthropicRequest request, QObject *parent);

private:
    HttpsWholeCall(HttpsCallSetup setup, AnthropicRequest request, QObject *parent);
    ~HttpsWholeCall() override;

    void responseArrived(int status) override;
    void bodyArrived(const QByteArray &bytes) override;
    void bodyEnded() override;
    void failed(const LLMError &error) override;

    // The answer read from the body, or the error it ends with.
    using Reading = std::variant<AnthropicResponse, LLMError>;
    static Reading read(const QByteArray &body, int status);
    void deliver(Reading reading);

    QPromise<AnthropicResponse> m_promise;
    QFutureWatcher<AnthropicResponse> m_cancelWatcher;
    int m_status = 0;
    QByteArray m_body;
    QFutureWatcher<Reading> m_readingWatcher;
};

} // namespace scrivet
