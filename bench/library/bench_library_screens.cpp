// The Library with 2,000 pieces (titles, seed text, draft excerpts, tags):
// building the screen and its first paint, beside the same screen with 20
// pieces and a bare list of the same 2,000 titles. And the comparison of two
// 20,000-word versions with one paragraph in ten changed: the build itself,
// and the longest stall of the main thread while the worker builds it,
// measured by a 5 ms timer (goal: under 50 ms).
#include "ApiClientHarness.h"
#include "ScriptedFileChooser.h"
#include "app/ScrivetStore.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefExtractionService.h"
#include "core/Preferences.h"
#include "design/core/Motion.h"
#include "library/core/ComparisonModel.h"
#include "library/screens/LibraryAtriumView.h"
#include "library/screens/VersionsView.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"
#include "shell/core/ScreenContext.h"
#include "store/Context.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// Times the Library's screen and the comparison of versions on Qt's offscreen platform. A Shelf
// fills a store in a temporary directory and builds the workspace services over it, and
// screenContext() passes these on to a view. Shelves and texts are made before the measuring
// loops, so a pass pays only for the widgets or the comparison. The order of the members matters:
// destruction runs in reverse, so the services go before the context they were built over, and the
// directory goes last.
struct Shelf {
    QTemporaryDir dir;
    SystemClock clock;
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    MentorPresenceController presence;
    ApiClientHarness llm;
    test::ScriptedFileChooser chooser;
    std::unique_ptr<WorkspaceWordExport> wordExport;
    std::unique_ptr<WorkspaceFinishing> finishing;
    std::unique_ptr<BriefExtractionService> briefExtractionService;
    std::unique_ptr<BriefExtractionCoordinator> briefExtraction;
    QStringList titles;

    explicit Shelf(int pieces)
    {
        auto opened = ScrivetStore::open(dir.filePath(QStringLiteral("store/scrivet.store")),
                                         dir.filePath(QStringLiteral("backups")), FileManager(dir.path()), clock);
        context = std::move(std::get<std::unique_ptr<store::Context>>(opened));
        QList<Tag *> tags;
        for (int t = 0; t < 12; ++t)
            tags.append(context->insert(std::make_unique<Tag>(QUuid::createUuid(), QStringLiteral("tag %1").arg(t),
                                                              TagColor::neutral, clock.now())));
        for (int i = 0; i < pieces; ++i) {
            const QString title = QStringLiteral("Piece %1: a title of a usual length").arg(i);
            titles.append(title);
            auto *piece = context->insert(
                std::make_unique<Project>(title, QStringLiteral("What the writer brought to piece %1.").arg(i),
                                          std::nullopt, std::nullopt, Phase::composition, clock));
            // Each piece is dated about an hour before the one inserted ahead of it, so the dates
            // are spread out: piece 1999 lies 1,999 hours, some 83 days, back.
            piece->updatedAt.set(clock.now().addSecs(-3600LL * i));
            // Tags are dealt out in turn, so piece 13 gets tag 1. With 20 pieces, tags 0 to 7 hold
            // two pieces each and tags 8 to 11 one.
            piece->tags.insert(tags.at(i % tags.size()));
            auto *draft = context->insert(std::make_unique<Draft>(
                DraftKind::fullDraft,
                QStringLiteral("The opening sentence of piece %1 runs on a little. Then a second one.\n\nMore.").arg(i),
                1, clock));
            draft->project.set(piece);
        }
        context->save();
        // From here the order follows what each service is built from: the workspace needs the
        // context, the mentor store and the coordinator, the Word export needs the workspace, and
        // finishing needs both. Moving one up would dereference an empty pointer.
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences});
        wordExport = std::make_unique<WorkspaceWordExport>(*workspace, chooser);
        finishing = std::make_unique<WorkspaceFinishing>(*workspace, *wordExport, chooser);
        briefExtractionService = std::make_unique<BriefExtractionService>(llm.client);
        briefExtraction = std::make_unique<BriefExtractionCoordinator>(*briefExtractionService);
    }

    ScreenContext screenContext()
    {
        // The values are matched by position, so they must stay in the order ScreenContext
        // expects. A view made from this works on the Shelf's own services, so the Shelf has to
        // outlive it.
        return ScreenContext{*workspace, presence,         *mentor,     llm.client, chooser, *wordExport,
                             *finishing, *briefExtraction, preferences, clock,      {}};
    }
};

void openLibrary(benchmark::State &state, int pieces)
{
    setReduceMotion(true);
    Shelf shelf(pieces);
    for (auto _ : state) {
        // Declared inside the loop, so a pass counts the view's destruction as well as its
        // building and painting.
        LibraryAtriumView view(shelf.screenContext());
        view.resize(1440, 900);
        view.show();
        // Delivers the events that show() left pending. repaint() then paints at once instead of
        // queuing a paint, and the second call takes up whatever the painting itself posted.
        QCoreApplication::processEvents();
        view.repaint();
        QCoreApplication::processEvents();
    }
}

void BM_Library20Pieces(benchmark::State &state)
{
    openLibrary(state, 20);
}

void BM_Library2000Pieces(benchmark::State &state)
{
    openLibrary(state, 2000);
}

void BM_BareListOf2000Titles(benchmark::State &state)
{
    // The whole Shelf is built only for its titles, so the list shows the same strings as the
    // Library with 2,000 pieces and the loop never touches the store.
    Shelf shelf(2000);
    for (auto _ : state) {
        QListWidget list;
        list.addItems(shelf.titles);
        list.resize(1440, 900);
        list.show();
        QCoreApplication::processEvents();
        list.repaint();
    }
}

// Two versions of about 20,000 words, one paragraph in ten revised.
std::pair<QString, QString> longVersions()
{
    QStringList earlier, later;
    // 400 paragraphs of five sentences of 11 words each, numbers included, come to 22,000 words.
    for (int p = 0; p < 400; ++p) {
        QString paragraph;
        for (int s = 0; s < 5; ++s)
            paragraph += QStringLiteral("Sentence %1 of paragraph %2 holds about ten plain words here. ").arg(s).arg(p);
        earlier.append(paragraph.trimmed());
        // Revises paragraphs 3, 13, 23 and so on to 393, which is 40 of the 400. Each of the five
        // sentences holds "plain" once, so 5 of a revised paragraph's 55 words differ. trimmed()
        // returns a new string, so the replacement leaves the earlier version alone.
        later.append(p % 10 == 3 ? paragraph.trimmed().replace(QStringLiteral("plain"), QStringLiteral("changed"))
                                 : paragraph.trimmed());
    }
    return {earlier.join(QStringLiteral("\n\n")), later.join(QStringLiteral("\n\n"))};
}

void BM_CompareTwo20kWordVersions(benchmark::State &state)
{
    const auto [earlier, later] = longVersions();
    // Made once, so every pass compares the same texts under the same ids.
    const ComparisonModel::Key key{QUuid::createUuid(), QUuid::createUuid(), earlier, later};
    for (auto _ : state)
        benchmark::DoNotOptimize(ComparisonModel::build(key));
}

// The longest gap between 5 ms ticks on the main thread while the worker
// builds the comparison, reported as "stall_ms".
void BM_MainThreadStallWhileComparing(benchmark::State &state)
{
    const auto [earlier, later] = longVersions();
    double longest = 0;
    for (auto _ : state) {
        ComparisonBuilder builder;
        QEventLoop loop;
        // Connected before the request is made, because a signal emitted without a receiver is
        // lost. This quit() is what ends loop.exec() below.
        QObject::connect(&builder, &ComparisonBuilder::modelChanged, &loop, &QEventLoop::quit);
        QTimer tick;
        tick.setInterval(5);
        QElapsedTimer since;
        double worst = 0;
        // restart() returns the whole milliseconds since the previous tick and starts counting
        // again. The gap includes the timer's own interval: about 5 means the thread was free,
        // while a block of 40 ms shows as 40 or a little more.
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { worst = std::max(worst, static_cast<double>(since.restart())); });
        // Must come before the first tick, since restart() needs a timer that is already running.
        // Starting it ahead of request() also puts the time request() takes on this thread into
        // the first gap.
        since.start();
        tick.start();
        builder.request({QUuid::createUuid(), QUuid::createUuid(), earlier, later});
        loop.exec();
        tick.stop();
        longest = std::max(longest, worst);
    }
    // The maximum over all passes, not their mean: passes with worst gaps of 8, 31 and 12 ms
    // report 31.
    state.counters["stall_ms"] = longest;
}

// Drawing the finished comparison of the two long versions in the pane: the
// main thread's part once the worker's model arrives.
void BM_ShowLongComparison(benchmark::State &state)
{
    setReduceMotion(true);
    const auto [earlier, later] = longVersions();
    const ComparisonModel::Key key{QUuid::createUuid(), QUuid::createUuid(), earlier, later};
    // Built outside the loop, so the passes time only the pane.
    const ComparisonModel model = ComparisonModel::build(key);
    for (auto _ : state) {
        ComparisonPane pane;
        pane.resize(1100, 800);
        pane.show();
        // The request names the key first, then deliver() hands in the model built from that same
        // key, so the drawing need not wait for a worker.
        pane.builder().request(key);
        pane.builder().deliver(model);
        QCoreApplication::processEvents();
        pane.repaint();
    }
}

} // namespace

// A fixed count keeps the library from calling the function again and again with more passes to
// find a run length. Each such call would stock a new Shelf.
BENCHMARK(BM_Library20Pieces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Library2000Pieces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareListOf2000Titles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompareTwo20kWordVersions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainThreadStallWhileComparing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowLongComparison)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Must be set before the QApplication is made, as its constructor chooses the platform plugin.
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    // Takes Qt's own options out of argc and argv, so the benchmark library then reads only what
    // is left.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
