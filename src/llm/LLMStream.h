#pragma once

#include "llm/AnthropicStreamEvent.h"
#include "llm/LLMError.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

class LLMStreamFeed;

// A streamed reply as its consumer sees it. The request is under way from
// the moment the stream exists; events wait here without bound until taken.
// Signals are always delivered from the event loop, never from inside the
// producer's own work. Destroying the stream, or cancel(), stops the
// producer and its transfer. A stream with a silence limit whose producer
// shows no sign of life (an event, or bytes on the wire such as a ping) for
// that long stops the producer and ends with `stalled`. Lives on the thread
// that created it.
class LLMStream final : public QObject {
    Q_OBJECT

public:
    // A new stream and its feeding end, for a route to fill. A zero
    // `silenceLimit` lets the stream wait for its producer without bound.
    static std::pair<std::unique_ptr<LLMStream>, LLMStreamFeed>
    create(std::chrono::milliseconds silenceLimit = std::chrono::milliseconds::zero());
    ~LLMStream() override;

    // Every event delivered so far and not yet taken, in order.
    std::vector<AnthropicStreamEvent> takeEvents();
    bool isFinished() const { return m_finished; }
    // The error the stream ended with; absent while running and after a
    // normal end. Events delivered before a failure stand.
    const std::optional<LLMError> &error() const { return m_error; }
    // Stops the producer; the stream ends with `cancelled`.
    void cancel();

signals:
    void eventsAvailable();
    void finished();

private:
    friend class LLMStreamFeed;
    LLMStream() = default;
    void push(AnthropicStreamEvent event);
    void end(std::optional<LLMError> error);
    void terminate();
    void heardFromProducer();
    void endSilent();
    void scheduleNotification();
    void notify();

    std::deque<AnthropicStreamEvent> m_events;
    bool m_finished = false;
    bool m_notificationPending = false;
    bool m_finishAnnounced = false;
    std::optional<LLMError> m_error;
    std::function<void()> m_onTermination;
    QTimer m_silence;
};

// The producer's end of an LLMStream. Once the consumer has gone or
// cancelled, or the stream has finished, every call is ignored.
class LLMStreamFeed {
public:
    void yield(AnthropicStreamEvent event);
    void finish();
    void fail(LLMError error);
    // The producer is alive although no event came of it yet (bytes that
    // make no event, such as a ping); restarts the stream's silence limit.
    void noteActivity();
    // Runs once if the consumer cancels or drops the stream, or its silence
    // limit stops it, before it ends.
    void onTermination(std::function<void()> handler);
    bool isActive() const { return m_stream && !m_stream->m_finished; }

private:
    friend class LLMStream;
    explicit LLMStreamFeed(LLMStream *stream) : m_stream(stream) { }
    QPointer<LLMStream> m_stream;
};

} // namespace scrivet
