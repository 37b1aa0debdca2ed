/*
 * Turns the body of a streamed reply into events on the caller's feed. The status decides the
 * path: a 2xx body goes through SSEParser piece by piece into handleEvent(), while another body is
 * collected whole and checked at the end. bodyEnded() flushes the parser and closes the feed, and
 * errors go through fail() to failed(), which logs them and fails the feed.
 */
#include "llm/HttpsStreamCall.h"

#include "llm/LLMDiagnostics.h"
#include "llm/MessagesApiRules_p.h"

namespace scrivet {

namespace {

AnthropicRequest streamed(AnthropicRequest request)
{
    request.stream = true;
    return request;
}

// What the error line says about a failure.
QString diagnosticText(const LLMError &error)
{
    switch (error.kind()) {
    case LLMError::Kind::cancelled: return QStringLiteral("cancelled");
    case LLMError::Kind::network: return error.message();
    default: return error.detail();
    }
}

} // namespace

void HttpsStreamCall::start(HttpsCallSetup setup, AnthropicRequest request, LLMStreamFeed feed, QObject *parent)
{
    auto *call = new HttpsStreamCall(std::move(setup), streamed(std::move(request)), std::move(feed), parent);
    // The base class is named because the static start() here hides its start().
    call->HttpsCall::start();
}

HttpsStreamCall::HttpsStreamCall(HttpsCallSetup setup, AnthropicRequest request, LLMStreamFeed feed, QObject *parent)
    : HttpsCall(std::move(setup), std::move(request), parent)
    , m_feed(std::move(feed))
    , m_purpose(QStringLiteral("model=") + this->request().model())
    , m_sink([this](SSEParser::Event event) { handleEvent(event); })
{
    // The feed may outlive the call, so the handler holds a guarded pointer. After a normal end,
    // cancel() returns at once.
    m_feed.onTermination([self = QPointer<HttpsStreamCall>(this)] {
        if (self)
            self->cancel();
    });
}

HttpsStreamCall::~HttpsStreamCall()
{
    // A call destroyed early, for example with its parent, still fails the feed, so the reader is
    // not left waiting.
    if (!hasEnded())
        failed(LLMError::cancelled());
}

void HttpsStreamCall::responseArrived(int status)
{
    m_feed.noteActivity();
    m_status = status;
    LLMDiagnostics::logLLMStreamResponse(status, m_purpose);
    m_streaming = status >= 200 && status <= 299;
}

void HttpsStreamCall::bodyArrived(const QByteArray &bytes)
{
    m_feed.noteActivity();
    if (!m_streaming) {
        // An error body is not an event stream; it is kept until checkHTTPResponse() can read it
        // in one piece.
        m_errorBody += bytes;
        return;
    }
    try {
        SSEParser::feed(bytes, m_parserState, m_sink);
    } catch (const LLMError &error) {
        fail(error);
    }
}

void HttpsStreamCall::bodyEnded()
{
    try {
        if (!m_streaming)
            detail::messagesApi::checkHTTPResponse(m_errorBody, m_status);
        SSEParser::finish(m_parserState, m_sink);
    } catch (const LLMError &error) {
        fail(error);
        return;
    }
    LLMDiagnostics::logLLMStreamClosed(m_purpose, m_rawEvents, m_decodedEvents);
    // Undecoded events count too: three events of which one decodes to nothing give 3 raw and 2
    // decoded, and the stream ends normally.
    if (m_rawEvents == 0) {
        fail(LLMError::decodingFailed(QStringLiteral("The stream held no event.")));
        return;
    }
    // A reply cut before "message_stop" keeps what arrived: the stream ends
    // without its stop event, which tells the reader the reply was cut.
    m_feed.finish();
    end();
}

void HttpsStreamCall::failed(const LLMError &error)
{
    LLMDiagnostics::logLLMStreamError(m_purpose, diagnosticText(error));
    m_feed.fail(error);
}

void HttpsStreamCall::handleEvent(const SSEParser::Event &event)
{
    // One chunk can hold several events, and the call may end between them; the rest are then
    // dropped.
    if (hasEnded())
        return;
    if (std::optional<AnthropicStreamEvent> decoded = detail::messagesApi::decodeStreamEvent(event.event, event.data)) {
        m_feed.yield(std::move(*decoded));
        ++m_decodedEvents;
    }
    ++m_rawEvents;
}

} // namespace scrivet
