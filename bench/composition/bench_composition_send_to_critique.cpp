// The first "Send to critique" of a launch, clicked in the Composition room
// on screen as soon as the room has settled, with a draft of 1,000 words:
// the longest frame from the click until two seconds later (the draft
// listened to for the voice included), in wall time and in the main
// thread's CPU time. The word list the voice measures with is read once per
// process, so every launch is a process of its own: the benchmark starts
// this program again with "--send-once" for each iteration and reports the
// mean and the worst of the launches' longest frames; again with the word
// list still unread at the click ("--send-once-unread"), read beside it.
#include "LongestFrame.h"
#include "TypingRoom.h"
#include "UnstartedWordListRead.h"
#include "design/core/Motion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace scrivet;
using namespace scrivet::bench;

namespace {

constexpr qint64 settleAfterSendMs = 2000;

QString selfPath;

// One launch: the room, one click, the frames after it. Prints "wall cpu".
// With `listUnread`, the word list is not read yet when the click comes: it
// is read beside the frames after it, as for a writer who sends at once.
int sendOnce(bool listUnread)
{
    TypingRoom room(1000, QSize(1440, 900));
    std::optional<test::UnstartedWordListRead> unstarted;
    if (listUnread)
        unstarted.emplace();
    auto *send = room.view->findChild<QAbstractButton *>(QStringLiteral("sendToCritique"));
    if (!send || !send->isEnabled()) {
        std::fprintf(stderr, "no Send to critique to click\n");
        return 1;
    }
    LongestFrame longest;
    longest.time([send] { send->click(); });
    const LongestFrame after = longestFrameOver(settleAfterSendMs, [] { return false; });
    if (room.piece->liveDrafts().isEmpty()) {
        std::fprintf(stderr, "the draft was not handed over\n");
        return 1;
    }
    std::printf("%.3f %.3f\n", std::max(longest.wallMs, after.wallMs), std::max(longest.cpuMs, after.cpuMs));
    return 0;
}

void firstSendToCritique(benchmark::State &state, const QString &option)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (auto _ : state) {
        QProcess launch;
        launch.start(selfPath, {option});
        if (!launch.waitForFinished(60000) || launch.exitCode() != 0) {
            state.SkipWithError("a launch failed");
            return;
        }
        const QStringList figures = QString::fromLatin1(launch.readAllStandardOutput()).split(u' ');
        walls.push_back(figures.value(0).toDouble());
        cpus.push_back(figures.value(1).toDouble());
    }
    const auto mean = [](const std::vector<double> &values) {
        double sum = 0;
        for (double value : values)
            sum += value;
        return values.empty() ? 0 : sum / double(values.size());
    };
    state.counters["longestFrameWallMs"] = mean(walls);
    state.counters["longestFrameCpuMs"] = mean(cpus);
    state.counters["worstFrameWallMs"] = worstOf(walls);
    state.counters["worstFrameCpuMs"] = worstOf(cpus);
    reportCores(state);
}

void BM_FirstSendToCritique(benchmark::State &state)
{
    firstSendToCritique(state, QStringLiteral("--send-once"));
}

void BM_FirstSendToCritiqueWhileTheWordListIsRead(benchmark::State &state)
{
    firstSendToCritique(state, QStringLiteral("--send-once-unread"));
}

} // namespace

BENCHMARK(BM_FirstSendToCritique)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSendToCritiqueWhileTheWordListIsRead)->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    setReduceMotion(true);
    if (argc > 1 && std::strcmp(argv[1], "--send-once") == 0)
        return sendOnce(false);
    if (argc > 1 && std::strcmp(argv[1], "--send-once-unread") == 0)
        return sendOnce(true);
    selfPath = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
