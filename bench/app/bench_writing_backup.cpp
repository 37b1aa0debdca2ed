// The writing backup's sync over 500 pieces with 4 saved versions each: the
// first sync into an empty folder, and a later sync with one piece changed,
// which should take at most a tenth of the first. Each reports as
// "longest_main_ms" the longest stretch the main thread was kept from its
// event loop during the sync (the target is at most 50 ms).

#include "app/BackupFolder.h"
#include "app/ScrivetStore.h"
#include "core/Preferences.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "startup/WritingBackupService.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// With these numbers the store holds 500 pieces, 6,000 paragraphs (500 x 12) and 2,000 saved
// versions (500 x 4).
constexpr int pieceCount = 500;
constexpr int versionCount = 4;
constexpr int paragraphCount = 12;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The lambda fills the store on the first call and later calls get the same path back, so both
// benchmarks sync the same 500 pieces. The context that filled it is closed when the lambda
// returns, before a benchmark opens its own.
QString storeFile()
{
    static const QString path = [] {
        const QString data = folder().filePath(QStringLiteral("data"));
        SystemClock clock;
        auto opened = ScrivetStore::open(std::nullopt, std::nullopt, FileManager(data), clock);
        auto &context = *std::get<std::unique_ptr<store::Context>>(opened);
        for (int p = 0; p < pieceCount; ++p) {
            auto *project =
                context.insert(std::make_unique<Project>(QStringLiteral("Piece %1: a title").arg(p), QString(),
                                                         std::nullopt, std::nullopt, Phase::composition, clock));
            for (int i = 0; i < paragraphCount; ++i) {
                auto *paragraph = context.insert(std::make_unique<Paragraph>(
                    QStringLiteral("Paragraph %1 of piece %2, a sentence or two of the writer's own prose to fill "
                                   "it out to a readable length.")
                        .arg(i)
                        .arg(p),
                    i, clock));
                paragraph->project.set(project);
            }
            for (int v = 1; v <= versionCount; ++v) {
                auto *draft = context.insert(std::make_unique<Draft>(
                    DraftKind::fullDraft, QStringLiteral("Version %1 of piece %2.\n\nMore words.").arg(v).arg(p), v,
                    clock));
                draft->project.set(project);
            }
            // Saves in batches of 50 pieces, at p = 49, 99 and so on to 499, each batch being 850
            // records (50 x (1 + 12 + 4)). With 500 pieces the last batch ends on the last piece;
            // the save after the loop matters once pieceCount is not a multiple of 50.
            if (p % 50 == 49)
                context.save();
        }
        context.save();
        return context.path();
    }();
    return path;
}

// Runs one sync to its end and gives the longest time the main thread spent
// away from its event loop meanwhile, in milliseconds.
double syncTimingMainThread(WritingBackupService &service, const std::function<void()> &start)
{
    QEventLoop loop;
    // Connected before the sync starts, so that its end is not missed. The end has to come from a
    // later turn of the event loop: a quit that arrives before exec() has no effect, and exec()
    // would then go on waiting.
    QObject::connect(&service, &WritingBackupService::syncFinished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer ticker;
    // A timer of interval 0 fires each time the loop comes round, so the gap between two ticks is
    // how long the events between them kept the main thread busy.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    ticker.start();
    sinceTurn.start();
    start();
    // No tick can fire while start() runs, so its own stretch is measured here. Restarting the
    // timer keeps that stretch from being counted again in the first tick.
    longest = std::max(longest, sinceTurn.nsecsElapsed());
    sinceTurn.restart();
    loop.exec();
    return double(longest) / 1e6;
}

// The service is declared last and so destroyed first, before the context, preferences and clocks
// it was built on. Each Setup opens its own context on the shared store file and differs from
// others by its backup folder's name.
struct Setup {
    MemoryPreferences preferences;
    SystemClock clock;
    ManualContinuousClock waits;
    std::unique_ptr<store::Context> context = store::Context::open(storeFile());
    QString backup;
    std::unique_ptr<WritingBackupService> service;

    explicit Setup(const QString &name) : backup(folder().filePath(name))
    {
        // Both rounds of firstSync use the name "first"; without this the second would find the
        // first one's files and no longer be a sync into an empty folder.
        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
        preferences.setValue(BackupFolder::bookmarkKey, backup);
        preferences.setValue(BackupFolder::decisionKey, QStringLiteral("chosen"));
        service = std::make_unique<WritingBackupService>(*context, std::make_unique<BackupFolder>(preferences),
                                                         WritingBackupService::Environment{clock, waits}, false);
    }
};

void firstSync(benchmark::State &state)
{
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup(QStringLiteral("first"));
        state.ResumeTiming();
        longest = std::max(longest, syncTimingMainThread(*setup.service, [&] { setup.service->syncNow(); }));
        state.PauseTiming();
        if (setup.service->lastError())
            state.SkipWithError(qPrintable(*setup.service->lastError()));
        // The service goes before the context it works on, and both go while timing is paused,
        // since the rest of the Setup is destroyed at the end of the iteration with the clock
        // running.
        setup.service.reset();
        setup.context.reset();
        state.ResumeTiming();
    }
    state.counters["longest_main_ms"] = longest;
}
BENCHMARK(firstSync)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void syncWithOnePieceChanged(benchmark::State &state)
{
    Setup setup(QStringLiteral("again"));
    // Fills the backup folder before the timed loop. Its longest stretch is dropped, so the
    // counter covers the later syncs alone.
    syncTimingMainThread(*setup.service, [&] { setup.service->syncNow(); });
    const QList<Project *> projects = setup.context->fetch<Project>();
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rounds 0 to 9 change ten different pieces, and the text is numbered from 1: round 0
        // gives the first piece "Changed in round 1.", so each round writes new content. first()
        // needs a piece with at least one paragraph, which storeFile() provides.
        Project *changed = projects.at(round % projects.size());
        changed->paragraphs().first()->content.set(QStringLiteral("Changed in round %1.").arg(++round));
        state.ResumeTiming();
        longest = std::max(longest, syncTimingMainThread(*setup.service, [&] { setup.service->syncNow(); }));
    }
    if (setup.service->lastError())
        state.SkipWithError(qPrintable(*setup.service->lastError()));
    state.counters["longest_main_ms"] = longest;
}
BENCHMARK(syncWithOnePieceChanged)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Builds the store ahead of the benchmarks, so that neither pays for it.
    storeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
