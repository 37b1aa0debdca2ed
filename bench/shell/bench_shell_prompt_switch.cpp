// Switching prompts from the sidebar: from the click on a row to the
// window's next paint, with the rail and sidebar brought up to date. A piece
// of 50 prompts and 10,000 paragraphs beside one of 3 prompts and no
// paragraphs; both should stay well inside one 60 Hz frame (16.7 ms).

#include "ApiClientHarness.h"
#include "ScriptedFileChooser.h"
#include "app/MainWindow.h"
#include "app/ScrivetStore.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefExtractionService.h"
#include "core/Preferences.h"
#include "design/core/Motion.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/ContentView.h"
#include "shell/core/RailCeremonyController.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenRegistry.h"
#include "store/Context.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// Times one switch of prompts in a MainWindow on Qt's offscreen platform. Window fills a temporary
// store, builds the services over it, makes the piece active and paints the content once, all
// before the timing starts. switchPrompts() then clicks rows found by their object names and
// paints after each click. Destruction runs in reverse order of the members, so the window and its
// content go before the services they were built over, and the directory goes last.
struct Window {
    QTemporaryDir dir;
    SystemClock clock;
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    std::unique_ptr<MentorPresenceController> presence;
    std::unique_ptr<RailCeremonyController> ceremony;
    // The services a screen is built over; the window switches prompts
    // without calling on any of them.
    ApiClientHarness llm;
    test::ScriptedFileChooser chooser;
    std::unique_ptr<WorkspaceWordExport> wordExport;
    std::unique_ptr<WorkspaceFinishing> finishing;
    std::unique_ptr<BriefExtractionService> briefExtractionService;
    std::unique_ptr<BriefExtractionCoordinator> briefExtraction;
    ScreenRegistry screens;
    std::unique_ptr<MainWindow> window;
    // Not owned here: setCentralWidget() gives the view to the window, which deletes it.
    ContentView *content = nullptr;

    Window(int prompts, int paragraphs)
    {
        auto opened = ScrivetStore::open(dir.filePath(QStringLiteral("store/scrivet.store")),
                                         dir.filePath(QStringLiteral("backups")), FileManager(dir.path()), clock);
        context = std::move(std::get<std::unique_ptr<store::Context>>(opened));
        auto *piece = context->insert(std::make_unique<Project>(QStringLiteral("Applications"), QString(), std::nullopt,
                                                                std::nullopt, Phase::discovery, clock));
        // Two patterns cross here: every third prompt is in composition and every second one has a
        // draft. Prompt 0 is in composition with a draft, 1 in discovery without, 2 in discovery
        // with, and 3 in composition without. Of 50 prompts, 17 are in composition and 25 have a
        // draft.
        for (int p = 0; p < prompts; ++p) {
            auto *prompt = context->insert(std::make_unique<Prompt>(
                QStringLiteral("Prompt %1: tell us about something that matters to you and why.").arg(p + 1),
                std::nullopt, p, p % 3 == 0 ? Phase::composition : Phase::discovery, piece, clock));
            // The turn is tied to its prompt by id but to the piece by a relation, so both have to
            // be set. The drafts below are linked in the same way.
            auto *turn = context->insert(std::make_unique<InterviewTurn>(
                InterviewSpeaker::writer, QStringLiteral("An answer."), 0, prompt->id(), clock));
            turn->project.set(piece);
            if (p % 2 == 0) {
                auto *draft =
                    context->insert(std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("Body"), 1, clock));
                draft->project.set(piece);
                draft->promptID.set(prompt->id());
            }
        }
        // The paragraphs belong to the piece and to no prompt, so they make the piece larger
        // without changing what any one prompt holds.
        for (int i = 0; i < paragraphs; ++i) {
            auto *paragraph = context->insert(std::make_unique<Paragraph>(
                QStringLiteral("Paragraph %1, a sentence or two of the writer's own prose to fill it.").arg(i), i,
                clock));
            paragraph->project.set(piece);
        }
        context->save();
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences});
        presence = std::make_unique<MentorPresenceController>();
        ceremony = std::make_unique<RailCeremonyController>(preferences, clock.now());
        // Done before the ContentView is made, so that it is built over a workspace that already
        // has its piece.
        workspace->setActiveProject(piece);
        window = std::make_unique<MainWindow>();
        wordExport = std::make_unique<WorkspaceWordExport>(*workspace, chooser);
        finishing = std::make_unique<WorkspaceFinishing>(*workspace, *wordExport, chooser);
        briefExtractionService = std::make_unique<BriefExtractionService>(llm.client);
        briefExtraction = std::make_unique<BriefExtractionCoordinator>(*briefExtractionService);
        const ScreenContext screenContext{*workspace, *presence,        *mentor,     llm.client, chooser, *wordExport,
                                          *finishing, *briefExtraction, preferences, clock,      {}};
        content = new ContentView(screenContext, *ceremony, screens, {});
        window->setCentralWidget(content);
        window->show();
        // Gets the first layout and paint over with here, so that the first timed pass measures a
        // switch and not the opening of the window.
        QCoreApplication::processEvents();
        window->repaint();
    }
};

void switchPrompts(benchmark::State &state, int prompts, int paragraphs)
{
    setReduceMotion(true);
    Window window(prompts, paragraphs);
    int next = 1;
    for (auto _ : state) {
        // Row names count from 1 while next counts from 0, so next = 1 looks for promptRow2. The
        // row must exist, because the pointer is used at once. The search through the window's
        // children is part of the timed pass.
        auto *row = window.window->findChild<QAbstractButton *>(QStringLiteral("promptRow%1").arg(next + 1));
        // click() runs the connected slots before it returns, processEvents() then delivers what
        // they queued, and repaint() paints without waiting for a paint event. Together they cover
        // the way from click to paint.
        row->click();
        QCoreApplication::processEvents();
        window.window->repaint();
        // 7 shares no factor with 50 or 3, so the steps reach every row and no pass clicks the row
        // just clicked. With 50 prompts next goes 1, 8, 15 and on to 43, then 0, 7; with 3 it goes
        // 1, 2, 0. A count of 7 would stay on one row for good.
        next = (next + 7) % prompts;
    }
}

void BM_SwitchPromptSmallPiece(benchmark::State &state)
{
    switchPrompts(state, 3, 0);
}
void BM_SwitchPrompt50Prompts10kParagraphs(benchmark::State &state)
{
    switchPrompts(state, 50, 10'000);
}

} // namespace

// Fifty passes click each row of the large piece exactly once. The fixed count also means that the
// window and its store are built once for a run, not again for each trial length.
BENCHMARK(BM_SwitchPromptSmallPiece)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SwitchPrompt50Prompts10kParagraphs)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    // Read by the QApplication constructor, so it has to be set above it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
