#pragma once

#include "llm/AnthropicResponse.h"
#include "llm/HttpsCall.h"

#include <QPromise>

namespace scrivet {

// A whole reply over HTTPS. Cancelling its future stops the call.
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

    QPromise<AnthropicResponse> m_promise;
    QFutureWatcher<AnthropicResponse> m_cancelWatcher;
    int m_status = 0;
    QByteArray m_body;
};

} // namespace scrivet
