// What a failed save costs while the store is held: the copy of what is
// unsaved, taken on the main thread, and the write of the file beside the
// store, on a worker. A piece of 5 MB of draft text in 2,000 paragraphs,
// and a 5 MB reply of the mentor in its margin, all unsaved. And a quit
// under a held store with that pending, its last save waiting a second for
// the lock.

#include "PlainSql.h"
#include "StartupFixture.h"
#include "core/WorkPool.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "startup/AppServices.h"
#include "startup/UnsavedChangesRecovery.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr qsizetype megabytes = 5 * 1024 * 1024;
constexpr int paragraphs = 2000;

// A new piece of 5 MB of draft text and a 5 MB reply in its margin.
Project &fillPiece(ScrivetApp &app)
{
    WorkspaceStore &workspace = app.services()->workspace();
    store::Context &context = workspace.modelContext();
    Project &piece = workspace.startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt, Phase::composition);
    const QString paragraph = QStringLiteral("The tide came in twice that day. ").repeated(megabytes / paragraphs / 33);
    for (int i = 0; i < paragraphs; ++i) {
        auto *record = context.insert(std::make_unique<Paragraph>(paragraph, i, app.clock()));
        record->project.set(&piece);
    }
    auto *reply = context.insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"), QStringLiteral("Consider the tide. ").repeated(megabytes / 19), 0, std::nullopt,
        std::nullopt, false, app.clock()));
    reply->project.set(&piece);
    return piece;
}

struct HeldStore {
    QTemporaryDir data;
    std::unique_ptr<ScrivetApp> app;

    HeldStore()
    {
        app = std::make_unique<ScrivetApp>(test::startupSetup(data.path(), false));
        fillPiece(*app);
    }
};

std::unique_ptr<HeldStore> &heldStore()
{
    static std::unique_ptr<HeldStore> store;
    return store;
}

HeldStore &held()
{
    if (!heldStore())
        heldStore() = std::make_unique<HeldStore>();
    return *heldStore();
}

void copyOnTheMainThread(benchmark::State &state)
{
    WorkspaceStore &workspace = held().app->services()->workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(UnsavedChangesRecovery::unsaved(workspace));
}
BENCHMARK(copyOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void writeOnAWorker(benchmark::State &state)
{
    WorkspaceStore &workspace = held().app->services()->workspace();
    const UnsavedSnapshot snapshot = UnsavedChangesRecovery::unsaved(workspace);
    const UnsavedChangesFile file(workspace.modelContext().path());
    // The keeper reads the file once and keeps its entries since.
    const QList<UnsavedChangesFile::Entry> kept = UnsavedChangesRecovery::entriesWith(snapshot, {});
    for (auto _ : state)
        UnsavedChangesRecovery::write(snapshot, UnsavedChangesRecovery::entriesWith(snapshot, kept), file);
    file.write({});
}
BENCHMARK(writeOnAWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quit while another program holds the store, the file beside it kept
// already by a save that failed: the editor's flush commits one more
// paragraph and its save waits a second for the lock, the last save fails at
// once, and what is unsaved is kept beside the store before the quit ends.
void quitUnderAHeldStore(benchmark::State &state)
{
    constexpr auto lockWait = std::chrono::milliseconds(1000);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        ScrivetApp::Setup setup = test::startupSetup(data.path(), false);
        setup.lastSaveWaitAtQuit = lockWait;
        ScrivetApp app(std::move(setup));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        Project &piece = fillPiece(app);
        test::PlainSql holder(context.path());
        holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
        context.save();
        workPool()->waitForDone();
        QCoreApplication::processEvents();
        workspace.setPendingEditFlush(
            WorkspaceStore::PendingEditFlush{&app, [&] {
                                                 auto *record = context.insert(std::make_unique<Paragraph>(
                                                     QStringLiteral("The gulls knew."), paragraphs, app.clock()));
                                                 record->project.set(&piece);
                                                 context.save();
                                             }});
        state.ResumeTiming();
        app.quit();
        state.PauseTiming();
        holder.exec(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
    state.counters["lockWaitMs"] = double(lockWait.count());
}
BENCHMARK(quitUnderAHeldStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    held();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    heldStore().reset();
    return 0;
}
