// Start-up to the first painted main window: opening the store with its
// backups, building the services, the windows and the menus, and painting
// the window once, either grabbed into a picture or as the window system
// shows it (its first paint event, through the event loop). A store of 500
// pieces of 200 paragraphs beside an empty one; the full store should take at
// most 1.3 times as long.

#include "app/MainWindow.h"
#include "app/ScrivetStore.h"
#include "core/Preferences.h"
#include "llm/MemorySecretStore.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "shell/AppWindows.h"
#include "startup/ScrivetApp.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"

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

enum class Until { grabbed, shown };

// Launches on the store in `data` once, until the main window is grabbed or
// first painted; the quit after it is not counted. The time taken, in ms, or
// none when the window was never painted.
std::optional<double> launchOnce(const QString &data, Until until, benchmark::State &state)
{
    ScrivetApp::Setup setup;
    setup.files = FileManager(data);
    setup.secrets = std::make_shared<MemorySecretStore>();
    setup.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
    setup.preferences = std::make_unique<MemoryPreferences>();
    setup.clock = std::make_unique<SystemClock>();
    setup.continuousClock = std::make_unique<ManualContinuousClock>();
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
