#pragma once

// The Concept view model over a real store in a temporary folder, with
// scripted stand-ins for the six model services: the test decides what each
// stream delivers and when each call settles.

#include "WorkspaceFixture.h"
#include "concept/core/ConceptViewModel.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Prompt.h"
#include "workspace/MentorPresenceController.h"

#include <QPromise>
#include <QSignalSpy>
#include <deque>

namespace scrivet::test {

// A stream whose partials the test sends one at a time.
template <typename Partial>
class ScriptedStream {
public:
    // A parser that hands out the queued partials, one per event.
    struct QueueParser {
        std::shared_ptr<std::deque<Partial>> queue;
        bool finished = false;
        std::vector<Partial> take(const AnthropicStreamEvent &event)
        {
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
        m_feed->onTermination([cancelled = m_cancelled] { *cancelled = true; });
        ++m_started;
        return PartialStream<Partial>::parse(std::move(stream), QueueParser{m_queue});
    }
    void send(Partial partial)
    {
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
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
    int m_started = 0;
};

// A call the test settles.
template <typename T>
class ScriptedCall {
public:
    QFuture<T> make()
    {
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

class ConceptFixture : public WorkspaceFixture {
public:
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeQuality> quality = std::make_shared<FakeQuality>();
    std::shared_ptr<FakeNotes> notes = std::make_shared<FakeNotes>();
    std::shared_ptr<FakeHarvest> harvest = std::make_shared<FakeHarvest>();
    std::shared_ptr<FakePrelude> prelude = std::make_shared<FakePrelude>();
    MentorPresenceController presence;
    QTemporaryDir transcriptDir;

    // Which optional services the view model gets.
    struct Options {
        bool opener = true;
        bool quality = false;
        bool harvest = false;
        bool prelude = false;
        std::optional<QString> transcriptFolder;
        std::optional<QString> fallbackFolder;
    };

    std::unique_ptr<ConceptViewModel> makeViewModel(Options options)
    {
        ConceptServices services{discovery,
                                 notes,
                                 options.opener ? opener : nullptr,
                                 options.quality ? quality : nullptr,
                                 options.harvest ? harvest : nullptr,
                                 options.prelude ? prelude : nullptr};
        ConceptTranscripts transcripts{TranscriptStore(options.transcriptFolder.value_or(transcriptDir.path())),
                                       options.fallbackFolder};
        auto model = std::make_unique<ConceptViewModel>(std::move(services), std::move(transcripts), context(), clock(),
                                                        waits());
        model->setWorkspace(&workspace());
        model->setMentorStore(&mentor());
        model->setPresenceController(&presence);
        return model;
    }
    std::unique_ptr<ConceptViewModel> makeViewModel() { return makeViewModel(Options{}); }

    // A piece made active, with one prompt when `withPrompt`.
    Project *activePiece(const QString &seed = QStringLiteral("A letter to my brother about the boat"),
                         bool withPrompt = true)
    {
        Project *piece = project(QStringLiteral("Piece"));
        piece->seedText.set(seed);
        if (withPrompt)
            prompt(piece, QStringLiteral("Write about the boat."));
        context().save();
        workspace().setActiveProject(piece);
        return piece;
    }

    InterviewTurn *turn(Project *piece, InterviewSpeaker speaker, const QString &text, qint64 orderIndex,
                        std::optional<QUuid> promptID)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(speaker, text, orderIndex, promptID, clock()));
        t->project.set(piece);
        return t;
    }

    WorkingNote *note(Project *piece, const QString &text, std::optional<CoverageDimension> dimension,
                      bool pinned = false, std::optional<double> surprise = std::nullopt)
    {
        WorkingNote::Material material;
        material.text = text;
        material.dimension = dimension;
        material.pinned = pinned;
        material.surpriseScore = surprise;
        auto *n = context().insert(std::make_unique<WorkingNote>(material, clock()));
        n->project.set(piece);
        return n;
    }

    std::optional<QUuid> activePromptID()
    {
        return workspace().activePrompt() ? std::optional(workspace().activePrompt()->id()) : std::nullopt;
    }
};

} // namespace scrivet::test
