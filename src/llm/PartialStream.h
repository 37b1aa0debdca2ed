#pragma once

#include "llm/LLMError.h"
#include "llm/LLMStream.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace scrivet {

// The signals and end state shared by every PartialStream.
class PartialStreamBase : public QObject {
    Q_OBJECT

public:
    bool isFinished() const { return m_finished; }
    // The error the stream ended with; absent while running and after a
    // normal end. Partials delivered before a failure stand.
    const std::optional<LLMError> &error() const { return m_error; }

signals:
    void partialsAvailable();
    void finished();

protected:
    PartialStreamBase() = default;
    void end(std::optional<LLMError> error);
    void scheduleNotification();
    virtual bool hasPartials() const = 0;

private:
    void notify();

    bool m_finished = false;
    bool m_notificationPending = false;
    bool m_finishAnnounced = false;
    std::optional<LLMError> m_error;
};

// A parser that reads a whole delivery of events at once:
// `read(events)` returns the partials of every event up to the reply's end.
template <typename Parser>
concept ReadsDeliveries = requires(Parser parser, std::span<const AnthropicStreamEvent> events)
{
    {parser.read(events)};
};

// A model reply read through a parser: the parser's partials wait here
// without bound until taken, in order. The source's call stays under way
// while the stream lives; destroying the stream, or cancel(), stops it. The
// stream ends normally once the parser has read the end of the reply, and
// with the source's error, unchanged, when the call fails first. Signals are
// delivered from the event loop. Lives on the thread that created it.
template <typename Partial>
class PartialStream final : public PartialStreamBase {
public:
    // A parser takes one event at a time (`take(event)` returns its
    // partials) or each delivery whole (`ReadsDeliveries`); `isFinished()`
    // tells whether the reply's end was read; `finish()` returns the last
    // partials of a reply that ended without its stop event.
    template <typename Parser>
    static std::unique_ptr<PartialStream> parse(std::unique_ptr<LLMStream> source, Parser parser)
    {
        std::unique_ptr<PartialStream> stream(new PartialStream(std::move(source)));
        auto state = std::make_shared<Parser>(std::move(parser));
        PartialStream *self = stream.get();
        QObject::connect(self->m_source.get(), &LLMStream::eventsAvailable, self,
                         [self, state] { self->pull(*state); });
        QObject::connect(self->m_source.get(), &LLMStream::finished, self, [self, state] { self->pull(*state); });
        // Whatever the source delivered before these connections is read too.
        QMetaObject::invokeMethod(
            self, [self, state] { self->pull(*state); }, Qt::QueuedConnection);
        return stream;
    }

    ~PartialStream() override = default;

    // Every partial delivered so far and not yet taken, in order.
    std::vector<Partial> takePartials()
    {
        std::vector<Partial> partials(std::make_move_iterator(m_partials.begin()),
                                      std::make_move_iterator(m_partials.end()));
        m_partials.clear();
        return partials;
    }

    // Stops the call; the stream ends with `cancelled` and no further partial.
    void cancel()
    {
        if (isFinished())
            return;
        m_source.reset();
        end(LLMError::cancelled());
    }

private:
    explicit PartialStream(std::unique_ptr<LLMStream> source) : m_source(std::move(source)) { }

    bool hasPartials() const override { return !m_partials.empty(); }

    template <typename Parser>
    void pull(Parser &parser)
    {
        if (isFinished() || !m_source)
            return;
        if (read(parser, m_source->takeEvents())) {
            stop(std::nullopt);
            return;
        }
        if (!m_source->isFinished())
            return;
        if (const std::optional<LLMError> &failure = m_source->error()) {
            stop(*failure);
            return;
        }
        deliver(parser.finish());
        stop(std::nullopt);
    }

    // Reads the events up to the reply's end; true once it was read.
    template <typename Parser>
    bool read(Parser &parser, const std::vector<AnthropicStreamEvent> &events)
    {
        if constexpr (ReadsDeliveries<Parser>) {
            deliver(parser.read(events));
            return parser.isFinished();
        } else {
            for (const AnthropicStreamEvent &event : events) {
                deliver(parser.take(event));
                if (parser.isFinished())
                    return true;
            }
            return false;
        }
    }

    void deliver(std::vector<Partial> partials)
    {
        if (partials.empty())
            return;
        for (Partial &partial : partials)
            m_partials.push_back(std::move(partial));
        scheduleNotification();
    }

    // Ends the stream and lets the source go: after the reply's end nothing
    // more is read, and a call still open is stopped.
    void stop(std::optional<LLMError> error)
    {
        end(std::move(error));
        // Deleted later: this may run inside one of the source's signals.
        m_source.release()->deleteLater();
    }

    std::unique_ptr<LLMStream> m_source;
    std::deque<Partial> m_partials;
};

} // namespace scrivet
