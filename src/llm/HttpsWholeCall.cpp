/*
 * Collects a whole reply and settles a promise with the parsed answer or an error. bodyEnded()
 * reads a short body in place and a long one on the work pool; both give a Reading to deliver(),
 * which settles the promise on the call's own side. A watcher on the same promise turns the
 * caller's cancellation into cancel().
 */
#include "llm/HttpsWholeCall.h"

#include "core/JsonRead.h"
#include "core/WorkPool.h"
#include "llm/MessagesApiRules_p.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

// A body up to this size is read in place: its parse costs less than the
// hop to a worker thread and back.
constexpr qsizetype readAsideFrom = 64 * 1024;

} // namespace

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
    // Disconnected first, so that failing the promise below cannot call back into an object being
    // destroyed.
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
    // A body of 65,535 bytes is read here; one of 65,536 goes to a worker.
    if (m_body.size() < readAsideFrom) {
        deliver(read(std::exchange(m_body, {}), m_status));
        return;
    }
    connect(&m_readingWatcher, &QFutureWatcherBase::finished, this,
            [this] { deliver(m_readingWatcher.future().takeResult()); });
    // The task owns the body and a copy of the status and touches no member, so the call may be
    // deleted while it runs.
    m_readingWatcher.setFuture(QtConcurrent::run(
        workPool(), [body = std::exchange(m_body, {}), status = m_status] { return read(body, status); }));
}

HttpsWholeCall::Reading HttpsWholeCall::read(const QByteArray &body, int status)
{
    // Errors are returned as values, so both ways of reading reach deliver() alike instead of
    // throwing across the worker's future.
    try {
        detail::messagesApi::checkHTTPResponse(body, status);
        return AnthropicResponse::fromJson(json::parse(body));
    } catch (const LLMError &error) {
        return error;
    } catch (const JsonError &error) {
        return LLMError::decodingFailed(error.detail());
    }
}

void HttpsWholeCall::deliver(Reading reading)
{
    // Cancelled while the body was being read: the call has ended already.
    if (hasEnded())
        return;
    if (const LLMError *error = std::get_if<LLMError>(&reading)) {
        fail(*error);
        return;
    }
    m_cancelWatcher.disconnect(this);
    m_promise.addResult(std::get<AnthropicResponse>(std::move(reading)));
    m_promise.finish();
    end();
}

void HttpsWholeCall::failed(const LLMError &error)
{
    // Setting an exception also marks the future as cancelled, which would otherwise make the
    // watcher call cancel() for a failure already being reported.
    m_cancelWatcher.disconnect(this);
    m_promise.setException(std::make_exception_ptr(error));
    m_promise.finish();
}

} // namespace scrivet
