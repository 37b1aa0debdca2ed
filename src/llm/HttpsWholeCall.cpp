#include "llm/HttpsWholeCall.h"

#include "core/JsonRead.h"
#include "llm/MessagesApiRules_p.h"

namespace scrivet {

QFuture<AnthropicResponse> HttpsWholeCall::start(HttpsCallSetup setup, AnthropicRequest request, QObject *parent)
{
    auto *call = new HttpsWholeCall(std::move(setup), std::move(request), parent);
    QFuture<AnthropicResponse> future = call->m_promise.future();
    call->HttpsCall::start();
    return future;
}

HttpsWholeCall::HttpsWholeCall(HttpsCallSetup setup, AnthropicRequest request, QObject *parent)
    : HttpsCall(std::move(setup), std::move(request), parent)
{
    m_promise.start();
    connect(&m_cancelWatcher, &QFutureWatcherBase::canceled, this, &HttpsWholeCall::cancel);
    m_cancelWatcher.setFuture(m_promise.future());
}

HttpsWholeCall::~HttpsWholeCall()
{
    m_cancelWatcher.disconnect(this);
    if (!hasEnded())
        failed(LLMError::cancelled());
}

void HttpsWholeCall::responseArrived(int status)
{
    m_status = status;
}

void HttpsWholeCall::bodyArrived(const QByteArray &bytes)
{
    m_body += bytes;
}

void HttpsWholeCall::bodyEnded()
{
    try {
        detail::messagesApi::checkHTTPResponse(m_body, m_status);
        AnthropicResponse response = AnthropicResponse::fromJson(json::parse(m_body));
        m_cancelWatcher.disconnect(this);
        m_promise.addResult(std::move(response));
        m_promise.finish();
        end();
    } catch (const LLMError &error) {
        fail(error);
    } catch (const JsonError &error) {
        fail(LLMError::decodingFailed(error.detail()));
    }
}

void HttpsWholeCall::failed(const LLMError &error)
{
    m_cancelWatcher.disconnect(this);
    m_promise.setException(std::make_exception_ptr(error));
    m_promise.finish();
}

} // namespace scrivet
