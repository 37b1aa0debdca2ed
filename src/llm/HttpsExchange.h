#pragma once

#include "llm/LLMError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace scrivet {

// The parts of one Messages API request: the URL request with its headers,
// the JSON body, and the time-out that bounds a stalled transfer.
struct MessagesHttpRequest {
    QNetworkRequest request;
    QByteArray body;
    double timeoutSeconds = 60.0;
};

// One POST and its answer. Reports the status (with any "retry-after") once,
// before any of the body; then the body as it arrives; then its end. A
// transfer with no activity for the time-out fails with a network error.
// Redirects are never followed. Destroying it abandons the transfer quietly.
class HttpsExchange final : public QObject {
    Q_OBJECT

public:
    HttpsExchange(QNetworkAccessManager *session, const MessagesHttpRequest &request, QObject *parent = nullptr);
    ~HttpsExchange() override;

    // Stops the transfer; nothing more is reported.
    void abandon();

signals:
    void responded(int status, const std::optional<QByteArray> &retryAfter);
    void bodyReceived(const QByteArray &bytes);
    void completed();
    void failed(const LLMError &error);

private:
    void noteActivity();
    bool reportResponseIfReady();
    void readBody();
    void handleFinished();
    void handleTimeout();

    QPointer<QNetworkReply> m_reply;
    QTimer m_idleTimer;
    bool m_responded = false;
};

} // namespace scrivet
