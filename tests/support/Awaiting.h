#pragma once

#include "llm/AnthropicStreamEvent.h"
#include "llm/LLMStream.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <optional>
#include <vector>

namespace scrivet {

// Runs the event loop until `future` finishes or `timeoutMs` passes; true
// when it finished.
template <typename T>
bool awaitFuture(const QFuture<T> &future, int timeoutMs = 10000)
{
    if (future.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
    return future.isFinished();
}

// The LLMError a finished future failed with, if it failed with one.
template <typename T>
std::optional<LLMError> futureError(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const LLMError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs the event loop until the stream finishes (or `timeoutMs` passes) and
// returns every event it delivered.
inline std::vector<AnthropicStreamEvent> drainStream(LLMStream &stream, int timeoutMs = 10000)
{
    std::vector<AnthropicStreamEvent> events;
    QEventLoop loop;
    QObject::connect(&stream, &LLMStream::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!stream.isFinished())
        loop.exec();
    for (AnthropicStreamEvent &event : stream.takeEvents())
        events.push_back(std::move(event));
    return events;
}

// The text of the text deltas among `events`, in order.
inline QString streamedText(const std::vector<AnthropicStreamEvent> &events)
{
    QString text;
    for (const AnthropicStreamEvent &event : events) {
        if (const auto *delta = event.asTextDelta())
            text += delta->text;
    }
    return text;
}

} // namespace scrivet
