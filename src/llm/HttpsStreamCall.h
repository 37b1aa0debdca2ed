#pragma once

#include "llm/HttpsCall.h"
#include "llm/LLMStream.h"
#include "llm/SSEParser.h"

namespace scrivet {

// A streamed reply over HTTPS: parses the event stream as the body arrives
// and feeds each decoded event to the caller's stream. The stream ends when
// the body ends; a body that ends without "message_stop" ends the stream
// without its stop event (the reply was cut), and a body without a single
// event is a reply that could not be read. A failure ends the stream with the
// events already delivered left standing.
class HttpsStreamCall final : public HttpsCall {
    Q_OBJECT

public:
    // Starts at once; the call belongs to `parent` until it ends.
    static void start(HttpsCallSetup setup, AnthropicRequest request, LLMStreamFeed feed, QObject *parent);

private:
    HttpsStreamCall(HttpsCallSetup setup, AnthropicRequest request, LLMStreamFeed feed, QObject *parent);
    ~HttpsStreamCall() override;

    void responseArrived(int status) override;
    void bodyArrived(const QByteArray &bytes) override;
    void bodyEnded() override;
    void failed(const LLMError &error) override;
    void handleEvent(const SSEParser::Event &event);

    LLMStreamFeed m_feed;
    QString m_purpose;
    int m_status = 0;
    bool m_streaming = false;
    QByteArray m_errorBody;
    SSEParser::State m_parserState;
    SSEParser::Sink m_sink;
    qint64 m_rawEvents = 0;
    qint64 m_decodedEvents = 0;
};

} // namespace scrivet
