// A mentor's reply streamed into the composition room's margin, its tab on
// screen: the whole reply of 16 KB (the baseline) or 5 MB, in paragraphs or
// in one paragraph without a line break, handed over in
// pieces of 16 characters, each 256 characters followed by one turn of the
// event loop (a frame), from the send to the turn shown. Streaming should
// cost the window only the new text, so the longest frame while it streams
// should not grow with the reply. The landing (the stop, the turn stored and
// shown) is timed on its own, in wall time and in the main thread's CPU time
// (which the load of a shared machine does not inflate). A long turn's height
// is measured off the main thread, so the landing is followed by the turn
// settling (the height applied, the turn painted at the bottom of the tab):
// the longest frame of that is timed too. Then the writer leaving the room,
// either once settled or straight after the landing (the turn may still be
// being written): the room's view and view model go while the store stays
// open. Then the rest closing (a quit while the height is still being
// measured), the wait for the pool's threads and the store's close included.
//
// Then the room opened on a piece whose conversation already holds such a
// reply: from loading the piece to the margin's first paint, and the longest
// frame of the second that follows (the long turn measured and settling).
// Frames are timed in wall time and in the main thread's CPU time.
#include "LongestFrame.h"
#include "PaintCounter.h"
#include "StreamedProse.h"
#include "composition/DiscussionTab.h"
#include "composition/DiscussionTabParts_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/services/CompositionConversationService.h"
#include "composition/services/CompositionConversing.h"
#include "core/Preferences.h"
#include "core/WorkPool.h"
#include "design/LongText.h"
#include "design/core/Motion.h"
#include "llm/LLMStream.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace scrivet;

namespace {

const QSize marginSize(432, 860);

// Hands out the stream whose producer end the benchmark holds.
class HeldConversation final : public CompositionConversing {
public:
    std::optional<LLMStreamFeed> feed;

    std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &) override
    {
        auto [stream, producer] = LLMStream::create();
        feed = producer;
        return CompositionConversationService::parseReplyStream(std::move(stream));
    }
    QFuture<std::optional<QString>> inferRedraftIntent(WritingType, const QString &,
                                                       const std::vector<Request::Turn> &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
};

struct Room {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    RememberedMarginTabs tabs;
    std::shared_ptr<HeldConversation> service = std::make_shared<HeldConversation>();
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    std::unique_ptr<CompositionViewModel> model;
    MentorPresenceController presence;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    Project *piece = nullptr;

    // `storedReply`: a mentor's turn the piece's conversation holds already;
    // the margin is then left for open() to show.
    explicit Room(const std::optional<QString> &storedReply = std::nullopt)
    {
        setReduceMotion(true);
        context = store::Context::open(dir.filePath(QStringLiteral("stream.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        piece = context->insert(std::make_unique<Project>(QStringLiteral("The harbor"), QString(), std::nullopt,
                                                          std::nullopt, Phase::composition, clock));
        auto *prompt = context->insert(
            std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, 0, Phase::composition, piece, clock));
        auto *paragraph = context->insert(std::make_unique<Paragraph>(prose(400), 0, clock));
        paragraph->promptID.set(prompt->id());
        paragraph->project.set(piece);
        if (storedReply) {
            auto *question = context->insert(std::make_unique<CompositionTurn>(
                QStringLiteral("writer"), QStringLiteral("Can the second paragraph carry more of the morning?"), 0,
                prompt->id(), std::nullopt, false, clock));
            question->project.set(piece);
            auto *reply = context->insert(std::make_unique<CompositionTurn>(QStringLiteral("mentor"), *storedReply, 1,
                                                                            prompt->id(), std::nullopt, false, clock));
            reply->project.set(piece);
        }
        context->save();
        workspace->setActiveProject(piece);
        CompositionViewModel::Services services;
        services.conversationService = service;
        model = std::make_unique<CompositionViewModel>(*context, services, tabs, clock);
        model->setWorkspace(workspace.get());
        if (!storedReply)
            open();
    }

    // Loads the piece and shows its margin; the paints of the margin are
    // counted from here.
    void open()
    {
        model->loadFromProject(*piece);
        host->setFixedSize(marginSize);
        auto *tab = new DiscussionTab(*model, &presence, host.get());
        tab->setGeometry(QRect(QPoint(0, 0), marginSize));
        tab->installEventFilter(&paints);
        host->show();
        QCoreApplication::processEvents();
    }

    PaintCounter paints;
};

struct Run {
    LongestFrame streaming;
    double landingMs = 0;
    double landingCpuMs = 0;
    double wholeMs = 0;
    LongestFrame settling;
    double leaveMs = 0;
    double closeMs = 0;
};

bool measuring(QWidget &host)
{
    const auto blocks = host.findChildren<LongText *>(QStringLiteral("turnText"));
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const LongText *block) { return block->isMeasuring(block->width()); });
}

Run streamOnce(qsizetype size, bool closeAtOnce, bool paragraphs)
{
    auto room = std::make_unique<Room>();
    const QString reply = QStringLiteral("<reply>") + prose(size, paragraphs) + QStringLiteral("</reply>");
    QElapsedTimer whole;
    whole.start();
    room->model->sendTurn(QStringLiteral("Can the second paragraph carry more of the morning?"), std::nullopt,
                          std::nullopt);
    QCoreApplication::processEvents();
    Run run;
    constexpr qsizetype piece = 16;
    constexpr qsizetype perFrame = 256;
    for (qsizetype at = 0; at < reply.size(); at += perFrame) {
        run.streaming.time([&] {
            for (qsizetype from = at; from < std::min(reply.size(), at + perFrame); from += piece)
                room->service->feed->yield(AnthropicStreamEvent::textDelta(reply.mid(from, piece)));
            QCoreApplication::processEvents();
        });
    }
    FrameClock landing;
    landing.start();
    room->service->feed->yield(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 9000));
    room->service->feed->yield(AnthropicStreamEvent::messageStop());
    while (room->model->conversationStreaming())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    run.landingMs = landing.wallMs();
    run.landingCpuMs = landing.cpuMs();
    run.wholeMs = double(whole.nsecsElapsed()) / 1e6;
    if (!closeAtOnce)
        run.settling = longestFrameOver(500, [&] { return measuring(*room->host); });
    QElapsedTimer leave;
    leave.start();
    room->model->flushOnDisappear();
    // The writer goes on to another room while the reply is still written.
    room->workspace->setActivePhase(Phase::assembly);
    room->host.reset();
    room->model.reset();
    run.leaveMs = double(leave.nsecsElapsed()) / 1e6;
    QElapsedTimer close;
    close.start();
    room.reset();
    scrivet::workPool()->waitForDone();
    run.closeMs = double(close.nsecsElapsed()) / 1e6;
    return run;
}

void BM_StreamReplyIntoMargin(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = streamOnce(state.range(0), state.range(1) != 0, state.range(2) != 0);
        state.SetIterationTime(run.wholeMs / 1e3);
    }
    run.streaming.report(state, "longestFrameMs", "frameCpuMs");
    state.counters["landingMs"] = run.landingMs;
    state.counters["landingCpuMs"] = run.landingCpuMs;
    run.settling.report(state, "settleFrameMs", "settleCpuMs");
    state.counters["leaveMs"] = run.leaveMs;
    state.counters["closeMs"] = run.closeMs;
    reportCores(state);
}

struct Opening {
    double firstPaintMs = 0;
    double firstPaintCpuMs = 0;
    LongestFrame settling;
};

Opening openOnce(qsizetype size, bool paragraphs)
{
    Room room(prose(size, paragraphs));
    FrameClock opening;
    opening.start();
    room.open();
    while (room.paints.paints == 0 && opening.wall.elapsed() < 60000)
        QCoreApplication::processEvents();
    Opening run;
    run.firstPaintMs = opening.wallMs();
    run.firstPaintCpuMs = opening.cpuMs();
    run.settling = longestFrameOver(1000, [&] { return measuring(*room.host); });
    return run;
}

void BM_OpenMarginWithLongTurn(benchmark::State &state)
{
    Opening run;
    for (auto _ : state) {
        run = openOnce(state.range(0), state.range(1) != 0);
        state.SetIterationTime(run.firstPaintMs / 1e3);
    }
    state.counters["firstPaintMs"] = run.firstPaintMs;
    state.counters["firstPaintCpuMs"] = run.firstPaintCpuMs;
    run.settling.report(state, "longestFrameMs", "frameCpuMs");
    reportCores(state);
    scrivet::workPool()->waitForDone();
}

} // namespace

BENCHMARK(BM_StreamReplyIntoMargin)
    ->ArgNames({"bytes", "closeAtOnce", "paragraphs"})
    ->ArgsProduct({{16 * 1024, 5 * 1024 * 1024}, {0, 1}, {1}})
    ->Args({5 * 1024 * 1024, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(repeatedForTheWorst);

BENCHMARK(BM_OpenMarginWithLongTurn)
    ->ArgNames({"bytes", "paragraphs"})
    ->ArgsProduct({{16 * 1024, 5 * 1024 * 1024}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(repeatedForTheWorst);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
