// Start-up to the first painted main window: opening the store with its
// backups, building the services, the windows and the menus, and painting
// the window once, either grabbed into a picture or as the window system
// shows it (its first paint event, through the event loop). A store of 500
// pieces of 200 paragraphs beside an empty one; the full store should take at
// most 1.3 times as long.
//
// Then the writer's quit (Ctrl+Q, from the save before quitting to the
// closed store) of a launch on a piece whose interview opens with a mentor's
// turn of 16 KB or 5 MB, held in the mentor's window: the quit should not
// grow with the turn, so the pair should stay near 1x. Timed in wall time
// and in the main thread's CPU time.

#include "FrameClock.h"
#include "StreamedProse.h"
#include "app/MainWindow.h"
#include "app/ScrivetStore.h"
#include "core/Preferences.h"
#include "core/WorkPool.h"
#include "llm/MemorySecretStore.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "shell/AppWindows.h"
#include "startup/ScrivetApp.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

using namespace scrivet;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The data folder holding a store of `pieces` pieces of `paragraphs` each.
QString dataFolder(int pieces, int paragraphs)
{
    const QString data = folder().filePath(QStringLiteral("data-%1").arg(pieces));
    if (QFileInfo::exists(data))
        return data;
    SystemClock clock;
    auto opened = ScrivetStore::open(std::nullopt, std::nullopt, FileManager(data), clock);
    auto &context = *std::get<std::unique_ptr<store::Context>>(opened);
    for (int p = 0; p < pieces; ++p) {
        auto *project = context.insert(std::make_unique<Project>(
            QStringLiteral("Piece %1").arg(p), QString(), std::nullopt, std::nullopt, Phase::composition, clock));
        for (int i = 0; i < paragraphs; ++i) {
            auto *paragraph = context.insert(std::make_unique<Paragraph>(
                QStringLiteral("Paragraph %1 of piece %2, a sentence or two of the writer's own prose to fill it.")
                    .arg(i)
                    .arg(p),
                i, clock));
            paragraph->project.set(project);
        }
        if (p % 50 == 49)
            context.save();
    }
    context.save();
    return data;
}

// The data folder holding one piece whose interview opens with a mentor's
// turn of `size` characters, which the mentor's window holds.
QString openerFolder(qsizetype size)
{
    const QString data = folder().filePath(QStringLiteral("opener-%1").arg(size));
    if (QFileInfo::exists(data))
        return data;
    SystemClock clock;
    auto opened = ScrivetStore::open(std::nullopt, std::nullopt, FileManager(data), clock);
    auto &context = *std::get<std::unique_ptr<store::Context>>(opened);
    auto *project = context.insert(std::make_unique<Project>(QStringLiteral("The boat"), QString(), std::nullopt,
                                                             std::nullopt, Phase::discovery, clock));
    const QString text = prose(size);
    auto *turn =
        context.insert(std::make_unique<InterviewTurn>(InterviewSpeaker::mentor, text, 0, std::nullopt, clock));
    turn->project.set(project);
    MentorContextStore(context, MentorContextStore::defaultWindowSize, clock)
        .appendTurn(*project, MentorTurn{InterviewSpeaker::mentor, text, turn->createdAt()});
    context.save();
    return data;
}

// Notes the first paint event of a top-level window.
class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            painted = true;
        return false;
    }
};

// The application over the store in `data`, with no keyring or network.
ScrivetApp::Setup setupOver(const QString &data)
{
    ScrivetApp::Setup setup;
    setup.files = FileManager(data);
    setup.secrets = std::make_shared<MemorySecretStore>();
    setup.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
    setup.preferences = std::make_unique<MemoryPreferences>();
    setup.clock = std::make_unique<SystemClock>();
    setup.continuousClock = std::make_unique<ManualContinuousClock>();
    return setup;
}

enum class Until { grabbed, shown };

// Launches on the store in `data` once, until the main window is grabbed or
// first painted; the quit after it is not counted. The time taken, in ms, or
// none when the window was never painted.
std::optional<double> launchOnce(const QString &data, Until until, benchmark::State &state)
{
    ScrivetApp::Setup setup = setupOver(data);
    QElapsedTimer took;
    took.start();
    ScrivetApp app(std::move(setup));
    AppWindows windows(app);
    FirstPaint firstPaint;
    qApp->installEventFilter(&firstPaint);
    windows.showMainWindow();
    QCoreApplication::processEvents();
    if (until == Until::grabbed) {
        benchmark::DoNotOptimize(windows.mainWindow().grab());
    } else {
        while (!firstPaint.painted && took.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double ms = double(took.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    qApp->removeEventFilter(&firstPaint);
    windows.mainWindow().hide();
    app.quit();
    state.ResumeTiming();
    if (until == Until::shown && !firstPaint.painted)
        return std::nullopt;
    return ms;
}

void startUp(benchmark::State &state, int pieces, Until until)
{
    const QString data = dataFolder(pieces, 200);
    for (auto _ : state) {
        if (!launchOnce(data, until, state))
            state.SkipWithError("the window was never painted");
    }
}

// The writer's quit of a launch on the store in `data`, once the launch's
// own work has settled: its wall and main-thread CPU time, in ms.
std::pair<double, double> quitOnce(const QString &data)
{
    ScrivetApp::Setup setup = setupOver(data);
    ScrivetApp app(std::move(setup));
    AppWindows windows(app);
    windows.showMainWindow();
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 300 || !workPool()->waitForDone(0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    FrameClock quitting;
    quitting.start();
    windows.quitApplication();
    const std::pair<double, double> took(quitting.wallMs(), quitting.cpuMs());
    windows.mainWindow().hide();
    return took;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The full store's first paint over the empty store's, the two launched in
// turn: how fast this machine runs changes from one second to the next, and
// each pair meets it alike. The counter `ratio` is the median pair's.
void BM_FirstPaintFullOverEmpty(benchmark::State &state)
{
    const QString empty = dataFolder(0, 200);
    const QString full = dataFolder(500, 200);
    std::vector<double> emptyMs;
    std::vector<double> fullMs;
    std::vector<double> ratios;
    for (auto _ : state) {
        const std::optional<double> emptyTook = launchOnce(empty, Until::shown, state);
        const std::optional<double> fullTook = launchOnce(full, Until::shown, state);
        if (!emptyTook || !fullTook) {
            state.SkipWithError("the window was never painted");
            return;
        }
        emptyMs.push_back(*emptyTook);
        fullMs.push_back(*fullTook);
        ratios.push_back(*fullTook / *emptyTook);
    }
    state.counters["emptyMs"] = median(emptyMs);
    state.counters["fullMs"] = median(fullMs);
    state.counters["ratio"] = median(ratios);
}

// The quit with a 5 MB opener over the quit with a 16 KB one, launched in
// turn; `ratio` is the median pair's, of the main thread's CPU time.
void BM_QuitLongOverShortOpener(benchmark::State &state)
{
    const QString shortOpener = openerFolder(16 * 1024);
    const QString longOpener = openerFolder(5 * 1024 * 1024);
    std::vector<double> shortMs;
    std::vector<double> longMs;
    std::vector<double> shortCpuMs;
    std::vector<double> longCpuMs;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const auto [shortWall, shortCpu] = quitOnce(shortOpener);
        const auto [longWall, longCpu] = quitOnce(longOpener);
        state.ResumeTiming();
        shortMs.push_back(shortWall);
        longMs.push_back(longWall);
        shortCpuMs.push_back(shortCpu);
        longCpuMs.push_back(longCpu);
        ratios.push_back(longCpu / shortCpu);
    }
    state.counters["shortQuitMs"] = median(shortMs);
    state.counters["longQuitMs"] = median(longMs);
    state.counters["shortQuitCpuMs"] = median(shortCpuMs);
    state.counters["longQuitCpuMs"] = median(longCpuMs);
    state.counters["ratio"] = median(ratios);
}

void BM_StartupEmptyStore(benchmark::State &state)
{
    startUp(state, 0, Until::grabbed);
}
void BM_StartupFullStore(benchmark::State &state)
{
    startUp(state, 500, Until::grabbed);
}
void BM_FirstPaintEmptyStore(benchmark::State &state)
{
    startUp(state, 0, Until::shown);
}
void BM_FirstPaintFullStore(benchmark::State &state)
{
    startUp(state, 500, Until::shown);
}

} // namespace

BENCHMARK(BM_StartupEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupFullStore)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintFullStore)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintFullOverEmpty)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_QuitLongOverShortOpener)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
