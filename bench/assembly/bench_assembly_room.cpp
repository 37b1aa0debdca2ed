// The Assembly room on screen with an answer of the model's that runs to
// 5 MB, beside one of ordinary length: the scaffold builder's answer holding
// one runaway directive, from the room's opening (which asks for the
// scaffold) to the scaffold shown, timed by its longest frame; then the room
// opened again on what was stored, the directive and a mentor's answer of
// the same length in the conversation, from its construction to its first
// paint.
#include "LongestFrame.h"
#include "ScreenFixture.h"
#include "StreamedProse.h"
#include "assembly/AssemblyView.h"
#include "assembly/core/AssemblyViewModel.h"
#include "design/core/Motion.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QSize roomSize(1440, 900);

QString answer(qsizetype directiveSize)
{
    return QStringLiteral("<block kind=\"prompt\" header=\"Opening\">%1</block>\n"
                          "<block kind=\"writeHere\" hint=\"Describe the first morning alone.\"></block>\n"
                          "<block kind=\"prompt\" header=\"Bridge\">Now the day it went wrong.</block>\n"
                          "<block kind=\"writeHere\" hint=\"What did he say?\"></block>")
        .arg(prose(directiveSize, false));
}

struct Room : ScreenFixture {
    Project *piece;
    Prompt *first;
    std::unique_ptr<AssemblyView> view;

    Room()
    {
        setReduceMotion(true);
        piece = project(QStringLiteral("My father's boat"), 1, Phase::assembly);
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        first = prompt(piece, QStringLiteral("A place that shaped you"), 0, Phase::assembly);
        context().save();
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(first);
    }

    void open()
    {
        view = std::make_unique<AssemblyView>(screenContext(), *piece);
        view->resize(roomSize);
        view->show();
        view->appeared();
    }
};

struct Run {
    LongestFrame building;
    double buildMs = 0;
    double openToPaintMs = 0;
    double openToPaintCpuMs = 0;
};

Run buildOnce(qsizetype size)
{
    Room room;
    room.llm.server.enqueue(ScriptedReply::message(answer(size)));
    Run run;
    QElapsedTimer build;
    build.start();
    FrameClock frame;
    frame.start();
    room.open();
    room.view->repaint();
    run.building.took(frame);
    while (room.view->viewModel()->isBuilding() || room.view->viewModel()->blocks().isEmpty()) {
        frame.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        room.view->repaint();
        run.building.took(frame);
        if (build.elapsed() > 600000)
            break;
    }
    frame.start();
    QCoreApplication::processEvents();
    room.view->repaint();
    run.building.took(frame);
    run.buildMs = double(build.nsecsElapsed()) / 1e6;
    room.view.reset();

    // The mentor's answer in the conversation, as long as the directive.
    auto *turn = room.context().insert(std::make_unique<InterviewTurn>(InterviewSpeaker::mentor, prose(size, false),
                                                                       InterviewTurn::nextOrderIndex(*room.piece),
                                                                       room.first->id(), room.clock()));
    turn->project.set(room.piece);
    room.context().save();
    QCoreApplication::processEvents();
    frame.start();
    room.open();
    room.view->repaint();
    run.openToPaintMs = frame.wallMs();
    run.openToPaintCpuMs = frame.cpuMs();
    return run;
}

void BM_LongAnswerInTheRoom(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = buildOnce(state.range(0));
        state.SetIterationTime(run.buildMs / 1e3);
    }
    run.building.report(state, "longestBuildFrameMs", "longestBuildFrameCpuMs");
    state.counters["openToPaintMs"] = run.openToPaintMs;
    state.counters["openToPaintCpuMs"] = run.openToPaintCpuMs;
    reportCores(state);
}

} // namespace

// The directive's and the answer's length in characters.
BENCHMARK(BM_LongAnswerInTheRoom)
    ->Arg(400)
    ->Arg(5 * 1024 * 1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeatedForTheWorst)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
