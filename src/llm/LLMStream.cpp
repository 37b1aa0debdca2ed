/*
 * Carries events from a producer to a consumer through a queue, with one end state and an optional
 * silence timer. The feed pushes events or ends the stream; either change queues a notification,
 * from which the signals are emitted. The first end wins, and later pushes and ends are ignored.
 */
#include "llm/LLMStream.h"

namespace scrivet {

std::pair<std::unique_ptr<LLMStream>, LLMStreamFeed> LLMStream::create(std::chrono::milliseconds silenceLimit)
{
    std::unique_ptr<LLMStream> stream(new LLMStream());
    if (silenceLimit > std::chrono::milliseconds::zero()) {
        QTimer &silence = stream->m_silence;
        silence.setSingleShot(true);
        silence.setInterval(silenceLimit);
        // The timer belongs to the stream, so it cannot fire after the stream is gone.
        connect(&silence, &QTimer::timeout, stream.get(), &LLMStream::endSilent);
        silence.start();
    }
    LLMStreamFeed feed(stream.get());
    return {std::move(stream), feed};
}

LLMStream::~LLMStream()
{
    // Runs while the members still exist, so a handler that reports back through the feed meets a
    // whole object.
    terminate();
}

std::vector<AnthropicStreamEvent> LLMStream::takeEvents()
{
    std::vector<AnthropicStreamEvent> events(std::make_move_iterator(m_events.begin()),
                                             std::make_move_iterator(m_events.end()));
    m_events.clear();
    return events;
}

void LLMStream::cancel()
{
    if (m_finished)
        return;
    terminate();
    end(LLMError::cancelled());
}

void LLMStream::push(AnthropicStreamEvent event)
{
    if (m_finished)
        return;
    heardFromProducer();
    m_events.push_back(std::move(event));
    scheduleNotification();
}

void LLMStream::end(std::optional<LLMError> error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_silence.stop();
    m_error = std::move(error);
    // Frees whatever the handler captured and ensures that it cannot run after the end.
    m_onTermination = nullptr;
    scheduleNotification();
}

void LLMStream::heardFromProducer()
{
    // Without a limit the timer was never started, and starting it here would fire it at once with
    // a zero interval.
    if (m_silence.isActive())
        m_silence.start();
}

void LLMStream::endSilent()
{
    if (m_finished)
        return;
    // The stream ends first, so the producer's own report of being stopped
    // finds it finished and changes nothing.
    auto handler = std::move(m_onTermination);
    m_onTermination = nullptr;
    // Rounds up, so a limit of 1500 ms is reported as 2 seconds and a short one never as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_silence.intervalAsDuration());
    end(LLMError::stalled(int(seconds.count())));
    if (handler)
        handler();
}

void LLMStream::terminate()
{
    if (m_finished || !m_onTermination)
        return;
    auto handler = std::move(m_onTermination);
    // Cleared before the call, so a handler that cancels again does not run twice.
    m_onTermination = nullptr;
    handler();
}

void LLMStream::scheduleNotification()
{
    // Three pushes and an end before the event loop runs give one eventsAvailable, then one
    // finished.
    if (m_notificationPending)
        return;
    m_notificationPending = true;
    QMetaObject::invokeMethod(this, &LLMStream::notify, Qt::QueuedConnection);
}

void LLMStream::notify()
{
    // Reset before emitting, so an event pushed by a slot queues a new notification.
    m_notificationPending = false;
    // A slot connected to eventsAvailable may delete the stream, so its members are read again
    // only if it survives.
    const QPointer<LLMStream> alive(this);
    if (!m_events.empty())
        emit eventsAvailable();
    if (alive && m_finished && !m_finishAnnounced) {
        m_finishAnnounced = true;
        emit finished();
    }
}

void LLMStreamFeed::yield(AnthropicStreamEvent event)
{
    if (m_stream)
        m_stream->push(std::move(event));
}

void LLMStreamFeed::finish()
{
    if (m_stream)
        m_stream->end(std::nullopt);
}

void LLMStreamFeed::fail(LLMError error)
{
    if (m_stream)
        m_stream->end(std::move(error));
}

void LLMStreamFeed::noteActivity()
{
    if (m_stream && !m_stream->m_finished)
        m_stream->heardFromProducer();
}

void LLMStreamFeed::onTermination(std::function<void()> handler)
{
    if (m_stream && !m_stream->m_finished)
        m_stream->m_onTermination = std::move(handler);
}

} // namespace scrivet
