// The mentor's opener streaming into the Concept room: one more piece of 256
// characters appended to a message that already holds 16 KB (the baseline)
// or 1 MB, up to the window's next paint. Showing streamed text should cost
// the window only the new text, so the pair should stay near 1×. The
// message sits in a scrolled transcript, as in the room, kept at its end.
//
// Then the whole room on screen: an opener of 16 KB or 5 MB, in paragraphs
// or in one, streamed in pieces of 16 characters, 256 of them to a frame,
// then stored and shown as the first turn: the longest frame while it
// streams, the whole stream in wall time and in the main thread's CPU time,
// the time from its end until its turn is shown, and the longest frame
// while it lands and settles (a run that streams for more than a minute
// stops there and says so). And the room opened on a piece whose interview
// holds such a turn: the time to its first paint and the longest frame of
// the second that follows. Frames are timed in wall time and in the main
// thread's CPU time.
#include "ConceptFakes.h"
#include "LongestFrame.h"
#include "PaintCounter.h"
#include "ScreenFixture.h"
#include "StreamedProse.h"
#include "concept/ConceptView.h"
#include "concept/OpenerStreamingMessage.h"
#include "concept/core/ConceptViewModel.h"
#include "core/WorkPool.h"
#include "design/core/Motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QSize windowSize(1440, 900);

// The room over a scripted opener, as the room's tests build it.
struct Room : ScreenFixture {
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeNotes> notes = std::make_shared<FakeNotes>();
    QTemporaryDir transcripts;
    Project *piece = nullptr;
    std::unique_ptr<ConceptView> view;
    PaintCounter paints;

    // `storedOpener`: the mentor's first turn the piece holds already.
    explicit Room(const std::optional<QString> &storedOpener = std::nullopt)
    {
        piece = project(QStringLiteral("The boat"));
        piece->seedText.set(QStringLiteral("Describe a place that shaped you"));
        piece->promptAnchor.set(QStringLiteral("a place that shaped you"));
        prompt(piece, QStringLiteral("Prompt 1"), 0);
        if (storedOpener) {
            auto *turn = context().insert(std::make_unique<InterviewTurn>(
                InterviewSpeaker::mentor, *storedOpener, 0,
                workspace().activePrompt() ? std::optional(workspace().activePrompt()->id()) : std::nullopt, clock()));
            turn->project.set(piece);
        }
        context().save();
        workspace().setActiveProject(piece);
    }

    void open()
    {
        view = std::make_unique<ConceptView>(screenContext(), *piece, [this](const ScreenContext &context) {
            return std::make_unique<ConceptViewModel>(
                ConceptServices{discovery, notes, opener, nullptr, nullptr, nullptr},
                ConceptTranscripts{TranscriptStore(transcripts.path()), std::nullopt}, context.workspace.modelContext(),
                context.clock, context.workspace.continuousClock());
        });
        view->installEventFilter(&paints);
        view->resize(windowSize);
        view->show();
        view->appeared();
    }
};

void BM_LongOpenerStreamsAndLands(benchmark::State &state)
{
    const QString opener = prose(state.range(0), state.range(1) != 0);
    LongestFrame streaming;
    LongestFrame landing;
    double whole = 0;
    double streamWhole = 0;
    double streamWholeCpu = 0;
    double landed = -1;
    bool stopped = false;
    for (auto _ : state) {
        Room room;
        room.open();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        FrameClock stream;
        stream.start();
        constexpr qsizetype piece = 16;
        constexpr qsizetype perFrame = 256;
        for (qsizetype at = 0; at < opener.size() && !stopped; at += piece * perFrame) {
            streaming.time([&] {
                for (qsizetype from = at; from < std::min(opener.size(), at + piece * perFrame); from += piece)
                    room.opener->stream.send({OpenerPartial::OpenerToken{opener.mid(from, piece)}});
                QCoreApplication::processEvents();
            });
            stopped = clock.elapsed() > 60000;
        }
        streamWhole = stream.wallMs();
        streamWholeCpu = stream.cpuMs();
        if (!stopped) {
            ConceptViewModel *model = room.view->viewModel();
            QElapsedTimer stop;
            const QMetaObject::Connection shown =
                QObject::connect(model, &ConceptViewModel::turnAppended, [&stop, &landed] {
                    if (landed < 0)
                        landed = double(stop.nsecsElapsed()) / 1e6;
                });
            OpenerResponse response;
            response.openerText = opener;
            stop.start();
            room.opener->stream.send({OpenerPartial::Completed{response}});
            room.opener->stream.finish();
            landing = longestFrameOver(1000, [model] { return model->visibleTurns().isEmpty(); });
            QObject::disconnect(shown);
        }
        whole = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(whole / 1e3);
        room.view.reset();
        workPool()->waitForDone();
    }
    streaming.report(state, "streamFrameMs", "streamCpuMs");
    landing.report(state, "landFrameMs", "landCpuMs");
    state.counters["streamWholeMs"] = streamWhole;
    state.counters["streamWholeCpuMs"] = streamWholeCpu;
    state.counters["landedAfterStopMs"] = landed;
    reportCores(state);
    state.counters["stoppedAtAMinute"] = stopped ? 1 : 0;
}

void BM_OpenRoomWithLongTurn(benchmark::State &state)
{
    const QString opener = prose(state.range(0), state.range(1) != 0);
    double firstPaint = 0;
    double firstPaintCpu = 0;
    LongestFrame settling;
    for (auto _ : state) {
        Room room(opener);
        FrameClock opening;
        opening.start();
        room.open();
        while (room.paints.paints == 0 && opening.wall.elapsed() < 60000)
            QCoreApplication::processEvents();
        firstPaint = opening.wallMs();
        firstPaintCpu = opening.cpuMs();
        settling = longestFrameOver(1000, [] { return false; });
        state.SetIterationTime(firstPaint / 1e3);
        room.view.reset();
        workPool()->waitForDone();
    }
    state.counters["firstPaintMs"] = firstPaint;
    state.counters["firstPaintCpuMs"] = firstPaintCpu;
    settling.report(state, "settleFrameMs", "settleCpuMs");
    reportCores(state);
}

void BM_OpenerPieceShown(benchmark::State &state)
{
    const qsizetype held = state.range(0);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *message = new OpenerStreamingMessage;
    scroll.setWidget(message);
    scroll.resize(760, 600);
    scroll.show();
    const std::optional<QString> anchor = QStringLiteral("the tide");
    message->setContent(prose(held), anchor);
    QCoreApplication::processEvents();
    const QString piece = prose(256);
    for (auto _ : state) {
        message->appendContent(piece, anchor);
        QCoreApplication::sendPostedEvents();
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        scroll.repaint();
    }
}

} // namespace

BENCHMARK(BM_OpenerPieceShown)
    ->ArgName("held")
    ->Arg(16 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

BENCHMARK(BM_LongOpenerStreamsAndLands)
    ->ArgNames({"bytes", "paragraphs"})
    ->ArgsProduct({{16 * 1024, 5 * 1024 * 1024}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(repeatedForTheWorst);

BENCHMARK(BM_OpenRoomWithLongTurn)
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
    setReduceMotion(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
