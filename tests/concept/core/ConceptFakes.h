/*
 * Lets a test play the model services by hand: a service method returns a stream or future that
 * stays open until the test settles it. ScriptedStream joins a real LLMStream to a queue: send()
 * queues a partial and then feeds an event, and the parser trades that event for the partial.
 * ScriptedCall does the same for futures with a QPromise. Both act on what the latest make()
 * created, so the code under test has to ask before the test can send or settle.
 */
#pragma once

// Scripted stand-ins for the Concept room's six model services: the test
// decides what each stream delivers and when each call settles.

#include "discovery/BeatSummaryExtracting.h"
#include "discovery/DiscoveryPreludeResolving.h"
#include "discovery/DiscoveryStreaming.h"
#include "discovery/OpenerGenerating.h"
#include "discovery/PerTurnQualityEvaluating.h"
#include "discovery/WorkingNotesExtracting.h"
#include "llm/LLMStream.h"

#include <QPromise>
#include <deque>
#include <memory>

namespace scrivet::test {

// A stream whose partials the test sends one at a time.
template <typename Partial>
class ScriptedStream {
public:
    // A parser that hands out the queued partials, one per event.
    struct QueueParser {
        // Shared with the ScriptedStream, so a partial queued after the parser was handed over
        // still reaches it.
        std::shared_ptr<std::deque<Partial>> queue;
        bool finished = false;
        std::vector<Partial> take(const AnthropicStreamEvent &event)
        {
            // The stop event hands out nothing, not even partials still queued; it just marks the
            // parser as finished.
            if (event.asMessageStop()) {
                finished = true;
                return {};
            }
            std::vector<Partial> out;
            if (!queue->empty()) {
                out.push_back(std::move(queue->front()));
                queue->pop_front();
            }
            return out;
        }
        bool isFinished() const { return finished; }
        std::vector<Partial> finish() { return {}; }
    };

    std::unique_ptr<PartialStream<Partial>> make()
    {
        auto [stream, feed] = LLMStream::create();
        m_feed = std::make_shared<LLMStreamFeed>(feed);
        // The handler holds the shared flag rather than this object, so it stays valid if the fake
        // goes first.
        m_feed->onTermination([cancelled = m_cancelled] { *cancelled = true; });
        ++m_started;
        return PartialStream<Partial>::parse(std::move(stream), QueueParser{m_queue});
    }
    void send(Partial partial)
    {
        // Queued before the event is fed: an event that found the queue empty would yield nothing,
        // and the partial would wait for the next one. The event's own text is ignored by
        // QueueParser.
        m_queue->push_back(std::move(partial));
        m_feed->yield(AnthropicStreamEvent::textDelta(QStringLiteral("-")));
    }
    void finish() { m_feed->yield(AnthropicStreamEvent::messageStop()); }
    void fail(LLMError error) { m_feed->fail(std::move(error)); }
    int started() const { return m_started; }
    bool cancelled() const { return *m_cancelled; }

private:
    std::shared_ptr<std::deque<Partial>> m_queue = std::make_shared<std::deque<Partial>>();
    std::shared_ptr<LLMStreamFeed> m_feed;
    // Shared by the streams of successive make() calls and not set back, so once true it stays
    // true.
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
    int m_started = 0;
};

// A call the test settles.
template <typename T>
class ScriptedCall {
public:
    QFuture<T> make()
    {
        // A second call replaces the promise. Destroying a QPromise that has not finished cancels
        // its future, and later succeed() or fail() calls settle the newest one.
        m_promise = std::make_shared<QPromise<T>>();
        m_promise->start();
        ++m_started;
        return m_promise->future();
    }
    void succeed(T value)
    {
        m_promise->addResult(std::move(value));
        m_promise->finish();
    }
    template <typename E>
    void fail(E error)
    {
        // Stored with its own type E, so the code under test can catch exactly that error.
        m_promise->setException(std::make_exception_ptr(error));
        m_promise->finish();
    }
    int started() const { return m_started; }
    bool cancelled() const { return m_promise && m_promise->isCanceled(); }

private:
    std::shared_ptr<QPromise<T>> m_promise;
    int m_started = 0;
};

struct FakeDiscovery final : DiscoveryStreaming {
    ScriptedStream<DiscoveryPartial> stream;
    std::vector<Request> requests;
    std::unique_ptr<PartialStream<DiscoveryPartial>> streamMentorTurn(const Request &request) override
    {
        requests.push_back(request);
        return stream.make();
    }
    // Plays a whole mentor turn: raw text, the parsed follow-up, its sufficiency, then Completed
    // with all of it in one DiscoveryTurn, then the stop. The fragments travel in Completed alone.
    void reply(const QString &followUp, InterviewSufficiency sufficiency = InterviewSufficiency::growing,
               QStringList fragments = {})
    {
        stream.send({DiscoveryPartial::TextDelta{QStringLiteral("<follow_up>") + followUp}});
        stream.send({DiscoveryPartial::FollowUp{followUp}});
        stream.send({DiscoveryPartial::Sufficiency{sufficiency, QStringLiteral("because")}});
        DiscoveryTurn turn;
        turn.followUp = followUp;
        turn.sufficiency = sufficiency;
        turn.elevatedFragments = std::move(fragments);
        stream.send({DiscoveryPartial::Completed{turn}});
        stream.finish();
    }
};

struct FakeOpener final : OpenerGenerating {
    ScriptedStream<OpenerPartial> stream;
    std::vector<OpenerInput> inputs;
    std::unique_ptr<PartialStream<OpenerPartial>> streamOpener(const OpenerInput &input) override
    {
        inputs.push_back(input);
        return stream.make();
    }
    void open(const QString &text)
    {
        stream.send({OpenerPartial::OpenerToken{text}});
        OpenerResponse response;
        response.openerText = text;
        stream.send({OpenerPartial::Completed{response}});
        stream.finish();
    }
};

struct FakeQuality final : PerTurnQualityEvaluating {
    ScriptedCall<QualitySignal> call;
    std::vector<std::pair<QString, qint64>> asked;
    QFuture<QualitySignal> evaluateTurn(const ProjectContext &, const QString &writerTurn, qint64 turnIndex) override
    {
        asked.push_back({writerTurn, turnIndex});
        return call.make();
    }
};

struct FakeNotes final : WorkingNotesExtracting {
    ScriptedCall<std::vector<Extracted>> call;
    std::vector<Request> requests;
    QFuture<std::vector<Extracted>> extractNotes(const Request &request) override
    {
        requests.push_back(request);
        return call.make();
    }
};

struct FakeHarvest final : BeatSummaryExtracting {
    ScriptedCall<DiscoveryHarvest> call;
    QFuture<DiscoveryHarvest> extractHarvest(const ProjectContext &) override { return call.make(); }
};

struct FakePrelude final : DiscoveryPreludeResolving {
    ScriptedCall<Mode> call;
    QFuture<Mode> resolveMode(WritingType, const QString &) override { return call.make(); }
};

} // namespace scrivet::test
