// Every keystroke in a place to write stores the scaffold block at once. One
// keystroke's save in a store holding only the scaffold's piece, beside the
// same in a store of 50 more pieces of 200 paragraphs each (10,000
// paragraphs): both should stay well under one frame (16.7 ms), and the large
// store should cost about what the empty one does, since a save writes only
// the changed record.
#include "assembly/core/AssemblyBuilding.h"
#include "assembly/core/AssemblyViewModel.h"
#include "core/Preferences.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr int paragraphsPerPiece = 200;

// Never asked: the scaffold is there already.
class NoBuilder final : public AssemblyBuilding {
public:
    QFuture<std::vector<GeneratedBlock>> buildScaffold(const Request &) override { return {}; }
};

// The members stand in order of dependence, as they are destroyed in reverse: the model goes
// before the workspace, builder and context it uses, and the folder goes last, after the store in
// it is closed. The place is a plain pointer to a record handed over to the context.
struct Room {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    NoBuilder builder;
    std::unique_ptr<AssemblyViewModel> model;
    AssemblyBlock *place = nullptr;
    QString text;
    qint64 recordsWritten = 0;

    explicit Room(int otherPieces)
    {
        context = store::Context::open(dir.filePath(QStringLiteral("keystroke.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        for (int n = 0; n < otherPieces; ++n) {
            auto *other = context->insert(std::make_unique<Project>(
                QStringLiteral("Piece %1").arg(n), QString(), std::nullopt, std::nullopt, Phase::composition, clock));
            for (int i = 0; i < paragraphsPerPiece; ++i) {
                auto *p = context->insert(std::make_unique<Paragraph>(
                    QStringLiteral("Paragraph %1 of piece %2: the harbour was quiet that morning.")
                        .arg(QString::number(i), QString::number(n)),
                    i, clock));
                p->project.set(other);
            }
        }
        auto *piece = context->insert(std::make_unique<Project>(QStringLiteral("Harbor"), QString(), std::nullopt,
                                                                std::nullopt, Phase::assembly, clock));
        auto *prompt = context->insert(
            std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, 0, Phase::assembly, piece, clock));
        place = context->insert(std::make_unique<AssemblyBlock>(
            AssemblyBlock::Content{AssemblyBlockKind::writeHere, QString(), std::nullopt, QStringLiteral("Write here."),
                                   std::nullopt, std::nullopt},
            0, prompt->id(), clock));
        place->project.set(piece);
        // One save stores everything inserted above. Left unsaved, the 10,000 paragraphs of the
        // full room would be written by the first keystroke's save and spoil its time.
        context->save();
        workspace->setActiveProject(piece);
        workspace->setActivePrompt(prompt);
        model = std::make_unique<AssemblyViewModel>(builder, *context);
        model->setWorkspace(workspace.get());
        model->load();
        // Connected after the save that fills the store, so the count starts with what the
        // keystrokes write. The lambda holds this, so a Room must stay where it was built, as the
        // two static ones do.
        QObject::connect(context.get(), &store::Context::didSave,
                         [this](const store::ChangeSet &changes) { recordsWritten += changes.changes().size(); });
    }
};

// The first call builds both rooms, whichever is asked for, and they last until the program ends.
// Any argument other than 0 gives the room with 50 more pieces.
Room &room(int otherPieces)
{
    static Room empty(0);
    static Room full(50);
    return otherPieces == 0 ? empty : full;
}

void BM_KeystrokeSave(benchmark::State &state)
{
    // Fetched ahead of the loop, so building the rooms is not timed.
    Room &r = room(int(state.range(0)));
    qint64 keystrokes = 0;
    // The benchmark library may call this function several times to settle the number of
    // iterations, and the room keeps its count between calls. If earlier calls left 300 and this
    // one ends at 1,300 after 1,000 keystrokes, the result is 1 record per save.
    const qint64 before = r.recordsWritten;
    for (auto _ : state) {
        // Typing, then a backspace now and then, so the text stays short.
        if (r.text.size() > 400)
            r.text.clear();
        // The literal has 18 characters, so the index stays within 0 to 17 and does not reach its
        // closing null. The text saved is 1 to 401 characters long: once it reaches 401 it is
        // emptied and the next character starts it over.
        r.text += QLatin1Char("the quiet harbour "[keystrokes % 18]);
        // The place is given the whole text so far, not just the new character.
        r.model->writeIntoPlace(r.place, r.text);
        ++keystrokes;
    }
    state.counters["recordsPerSave"] = double(r.recordsWritten - before) / double(keystrokes);
    // Read once after the loop; 1 warns that the model reports a save problem, in which case the
    // times above may not be those of saves that went through.
    state.counters["saveProblem"] = r.model->saveProblem() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_KeystrokeSave)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Made before the benchmarks run, because the rooms with their stores and models are built
    // inside the first of them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
