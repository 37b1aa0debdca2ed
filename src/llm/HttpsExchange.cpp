/*
 * Carries one POST through QNetworkAccessManager and turns the reply's signals into a fixed
 * sequence: status, body pieces, then completed or failed. Each path to the body goes through
 * reportResponseIfReady(), which keeps the status first. A single-shot idle timer, restarted by
 * activity, bounds a stalled transfer. Receivers may abandon or delete the exchange from inside a
 * signal, so the code checks itself and m_reply again after emitting. abandon() is the common way
 * out and clears m_reply.
 */
#include "llm/HttpsExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cmath>

namespace scrivet {

namespace {

// Error codes that stand for an HTTP status the answer carries, rather than
// a failure of the transfer itself. Qt files a 400 answer under its protocol
// errors (ProtocolInvalidOperationError) and a 407 under its proxy errors
// (ProxyAuthenticationRequiredError), so those are named here on their own.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt's content errors lie in the 200s and its server errors in the 400s: a 404 answer is code
    // 203 and a 503 answer is code 403, so both count as status errors.
    const int code = static_cast<int>(error);
    return (code >= 200 && code < 300) || (code >= 400 && code < 500) ||
        error == QNetworkReply::ProtocolInvalidOperationError ||
        error == QNetworkReply::ProxyAuthenticationRequiredError;
}

} // namespace

HttpsExchange::HttpsExchange(QNetworkAccessManager *session, const MessagesHttpRequest &request, QObject *parent)
    : QObject(parent)
{
    QNetworkRequest networkRequest = request.request;
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Zero turns off Qt's own transfer time-out, leaving m_idleTimer in charge.
    networkRequest.setTransferTimeout(0);
    m_reply = session->post(networkRequest, request.body);

    m_idleTimer.setSingleShot(true);
    // The upper clamp gives 2,000,000,000 ms, which still fits an int; the default 60.0 gives
    // 60,000.
    m_idleTimer.setInterval(static_cast<int>(std::llround(std::clamp(request.timeoutSeconds, 0.0, 2.0e6) * 1000.0)));
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpsExchange::handleTimeout);
    m_idleTimer.start();

    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpsExchange::noteActivity);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        noteActivity();
        reportResponseIfReady();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpsExchange::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &HttpsExchange::handleFinished);
}

HttpsExchange::~HttpsExchange()
{
    abandon();
}

void HttpsExchange::noteActivity()
{
    // A stopped timer stays stopped, so late activity cannot revive a time-out.
    if (m_idleTimer.isActive())
        m_idleTimer.start();
}

bool HttpsExchange::reportResponseIfReady()
{
    if (m_responded)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    m_responded = true;
    std::optional<QByteArray> retryAfter;
    if (m_reply->hasRawHeader("retry-after"))
        retryAfter = m_reply->rawHeader("retry-after");
    // A receiver may drop this object while handling the status. False then tells the caller to
    // leave the body alone.
    const QPointer<HttpsExchange> alive(this);
    emit responded(status.toInt(), retryAfter);
    return alive && m_reply;
}

void HttpsExchange::readBody()
{
    noteActivity();
    // Without a status yet, the bytes stay in the reply and a later readBody() collects them.
    if (!reportResponseIfReady())
        return;
    const QByteArray bytes = m_reply->readAll();
    if (!bytes.isEmpty())
        emit bodyReceived(bytes);
}

void HttpsExchange::handleFinished()
{
    m_idleTimer.stop();
    const QPointer<HttpsExchange> alive(this);
    // The reply can finish before its status was reported. If there is a status, it and any
    // remaining body go out now; if not, the transfer itself failed.
    if (!m_responded) {
        if (reportResponseIfReady()) {
            readBody();
        } else if (alive && m_reply) {
            // The error and its text are copied first, because abandon() clears m_reply.
            const QNetworkReply::NetworkError error = m_reply->error();
            const QString text = m_reply->errorString();
            abandon();
            if (error == QNetworkReply::OperationCanceledError)
                emit failed(LLMError::cancelled());
            else
                emit failed(
                    LLMError::network(error == QNetworkReply::NoError ? QStringLiteral("no HTTPURLResponse") : text));
            return;
        }
    } else {
        readBody();
    }
    if (!alive || !m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString text = m_reply->errorString();
    abandon();
    // An HTTP error status still completes normally: the receiver already has the status and
    // judges it.
    if (error == QNetworkReply::NoError || isStatusError(error))
        emit completed();
    else if (error == QNetworkReply::OperationCanceledError)
        emit failed(LLMError::cancelled());
    else
        emit failed(LLMError::network(text));
}

void HttpsExchange::handleTimeout()
{
    abandon();
    emit failed(LLMError::network(QStringLiteral("The request timed out.")));
}

void HttpsExchange::abandon()
{
    m_idleTimer.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    // Deleting the reply ends its transfer; aborting one whose HTTP error
    // status is still on its way would report a second error.
    reply->deleteLater();
}

} // namespace scrivet
