/*
 * Drives one Messages API call from key to final answer. start() waits for the key, keyResolved()
 * builds the request once, and send() gives it to a fresh HttpsExchange whose signals come back
 * here. handleResponse() either passes the status on to the subclass or waits and goes round
 * through send() again. Failures and cancellation meet in fail(), which reports and then calls
 * end(); m_ended makes late callbacks return without effect.
 */
#include "llm/HttpsCall.h"

#include "llm/MessagesApiRules_p.h"
#include "llm/RetryPolicy.h"

namespace scrivet {

HttpsCall::HttpsCall(HttpsCallSetup setup, AnthropicRequest request, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_request(std::move(request))
{
}

void HttpsCall::start()
{
    connect(&m_keyWatcher, &QFutureWatcherBase::finished, this, &HttpsCall::keyResolved);
    m_keyWatcher.setFuture(m_setup.apiKey);
}

void HttpsCall::keyResolved()
{
    if (m_ended)
        return;
    QFuture<QString> key = m_keyWatcher.future();
    try {
        // A failed key future holds no result: waitForFinished() rethrows its exception, and a
        // merely cancelled one falls through to missingAPIKey.
        if (key.resultCount() == 0) {
            key.waitForFinished();
            throw LLMError::missingAPIKey();
        }
        m_httpRequest = detail::messagesApi::makeURLRequest(m_setup.baseURL, m_request, key.result());
    } catch (const LLMError &error) {
        fail(error);
        return;
    } catch (...) {
        fail(LLMError::missingAPIKey());
        return;
    }
    send();
}

void HttpsCall::send()
{
    m_exchange = new HttpsExchange(m_setup.session, m_httpRequest, this);
    connect(m_exchange, &HttpsExchange::responded, this, &HttpsCall::handleResponse);
    connect(m_exchange, &HttpsExchange::bodyReceived, this, &HttpsCall::bodyArrived);
    connect(m_exchange, &HttpsExchange::completed, this, &HttpsCall::bodyEnded);
    connect(m_exchange, &HttpsExchange::failed, this, &HttpsCall::fail);
}

void HttpsCall::handleResponse(int status, const std::optional<QByteArray> &retryAfter)
{
    const std::optional<double> wait = RetryPolicy::waitBeforeRetry(status, retryAfter, m_retries);
    if (!wait) {
        responseArrived(status);
        return;
    }
    // The refused answer's body is dropped before the wait, so none of it reaches the subclass.
    dropExchange();
    m_wait = m_setup.wait(*wait);
    // The watcher serves each retry; without the unique connection, a second wait would call
    // waitEnded() twice and send two requests.
    connect(&m_waitWatcher, &QFutureWatcherBase::finished, this, &HttpsCall::waitEnded, Qt::UniqueConnection);
    m_waitWatcher.setFuture(m_wait);
}

void HttpsCall::waitEnded()
{
    if (m_ended)
        return;
    if (m_cancelled || m_wait.isCanceled()) {
        fail(LLMError::cancelled());
        return;
    }
    ++m_retries;
    send();
}

void HttpsCall::cancel()
{
    if (m_ended)
        return;
    m_cancelled = true;
    dropExchange();
    if (m_wait.isRunning())
        m_wait.cancel();
    fail(LLMError::cancelled());
}

void HttpsCall::fail(const LLMError &error)
{
    if (m_ended)
        return;
    // hasEnded() is still false while failed() runs, because end() comes after the report.
    dropExchange();
    failed(error);
    end();
}

void HttpsCall::end()
{
    if (m_ended)
        return;
    m_ended = true;
    dropExchange();
    m_keyWatcher.disconnect(this);
    m_waitWatcher.disconnect(this);
    if (m_wait.isRunning())
        m_wait.cancel();
    deleteLater();
}

void HttpsCall::dropExchange()
{
    if (!m_exchange)
        return;
    // This can run inside one of the exchange's own signals, so the exchange is silenced now and
    // deleted later.
    m_exchange->abandon();
    m_exchange->disconnect(this);
    m_exchange->deleteLater();
    m_exchange = nullptr;
}

} // namespace scrivet
