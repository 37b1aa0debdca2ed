// A 64 KB critique reply read by the view model over a 10,000-word draft: in
// 16-byte deltas beside one delta holding the whole reply, and a 32 KB reply
// beside the 64 KB one. Each run streams the reply through the parser into
// the view model (live section, cards, re-anchoring against the draft) and
// stores the finished reading.
#include "ApiClientHarness.h"
#include "app/CritiqueResultStore.h"
#include "app/PieceSideFiles.h"
#include "core/Clock.h"
#include "core/Preferences.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "llm/LLMStream.h"
#include "llm/PartialStream.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// Builds a synthetic reply and a matching draft, then times how long a fresh view model takes to
// go from the first delta to a completed reading. The store, workspace and draft are built once
// per benchmark case and shared by its iterations, while the view model and its stream are new
// each time. The timing loop plays the network's part: it pushes a delta into the feed, then lets
// the event loop run so the view model can take it in. Nothing here spawns a thread, so progress
// depends on those event loop turns.
QString reply(qsizetype size)
{
    QString text = QStringLiteral("<readiness>not_yet: the argument arrives late.</readiness>\n<central_argument>"
                                  "Ledgers shaped memory, and the paper says so late.</central_argument>\n"
                                  "<opening_hook>A strong entry.</opening_hook>\n<findings>\n");
    // The limits count the whole text so far, so they are cumulative. For 64 KB, findings run to
    // 39321 characters, confirmations to 49152, and the letter fills the rest. Each quote is a
    // word the draft really holds: finding 10 quotes word370. As 37 shares no factor with 10000,
    // quotes don't repeat within the first 10000 findings.
    for (int i = 1; text.size() < size * 6 / 10; ++i)
        text += QStringLiteral("<finding number=\"%1\" category=\"structural\" paragraph=\"%2\" quote=\"word%3\" "
                               "confidence=\"70\">\n<summary>The claim arrives late.</summary>\n<reader_impact>The "
                               "reader drifts.</reader_impact>\n<recommendation>Move the claim up.</recommendation>\n"
                               "</finding>\n")
                    .arg(QString::number(i), QString::number(i % 40), QString::number(i * 37 % 10000));
    text += QStringLiteral("</findings>\n<confirmations>\n");
    for (int i = 1; text.size() < size * 75 / 100; ++i)
        text += QStringLiteral("<confirmation number=\"%1\" paragraph=\"0\"><summary>The entry as an opening."
                               "</summary><reader_impact>It sets the scene.</reader_impact></confirmation>\n")
                    .arg(i);
    text += QStringLiteral("</confirmations>\n<full_critique>\n");
    // Leaves room for the 17-character closing. The last sentence may still overshoot, so the
    // reply is near the asked size rather than exactly that long.
    while (text.size() < size - 20)
        text += QStringLiteral("The paper's instinct for the telling entry is its strength. ");
    return text + QStringLiteral("\n</full_critique>");
}

QString draftOfWords(int words)
{
    QStringList paragraphs;
    QStringList paragraph;
    for (int i = 0; i < words; ++i) {
        paragraph.append(QStringLiteral("word%1").arg(i));
        // Only full paragraphs of 250 words are kept; a shorter remainder is dropped. 10000 words
        // give exactly 40 paragraphs, matching the 0 to 39 that the findings name.
        if (paragraph.size() == 250) {
            paragraphs.append(paragraph.join(QLatin1Char(' ')) + QLatin1Char('.'));
            paragraph.clear();
        }
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Member order matters: the directory comes first so that it outlives everything opened inside it,
// and the workspace comes last so that it goes before the context, mentor store and side files it
// was given.
struct Desk {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    PhaseCoordinator coordinator;
    TranscriptStore transcripts{dir.filePath(QStringLiteral("transcripts"))};
    PieceSideFiles sideFiles{transcripts, CritiqueResultStore(dir.filePath(QStringLiteral("critiques"))),
                             ImportedOriginalStore(dir.filePath(QStringLiteral("imports")))};
    std::unique_ptr<store::Context> context;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;

    Desk()
    {
        QDir(dir.path()).mkdir(QStringLiteral("critiques"));
        context = store::Context::open(dir.filePath(QStringLiteral("s.store")));
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace =
            std::make_unique<WorkspaceStore>(*context, *mentor, coordinator, nullptr,
                                             WorkspaceStore::Environment{clock, waits, preferences, &sideFiles});
        auto *project = context->insert(std::make_unique<Project>(QStringLiteral("Paper"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::composition, clock));
        auto *draft = context->insert(std::make_unique<Draft>(DraftKind::fullDraft, draftOfWords(10000), 1, clock));
        draft->project.set(project);
        // The draft is linked to its project and saved before the project becomes active, so the
        // workspace starts from a complete piece.
        context->save();
        workspace->setActiveProject(project);
    }
};

void readThroughViewModel(benchmark::State &state)
{
    Desk desk;
    const QString text = reply(state.range(1) * 1024);
    // With 16, a 64 KB reply makes about 4096 deltas; 0 becomes the full length, so the loop below
    // runs once.
    const qsizetype deltaSize = state.range(0) == 0 ? text.size() : state.range(0);
    // Never called: the view model reads the fed stream.
    ApiClientHarness llm;
    CritiqueService service(llm.client);
    for (auto _ : state) {
        CritiqueViewModel viewModel(service, CritiqueResultStore(desk.dir.filePath(QStringLiteral("critiques"))),
                                    *desk.context, desk.workspace.get(), {}, desk.clock);
        viewModel.seedDraft();
        std::optional<LLMStreamFeed> feed;
        // The streamer keeps the writing end in feed and hands the parsed reading end to the view
        // model. It must have run by the time startReading returns, because the loop dereferences
        // feed at once.
        viewModel.setReadingStreamer([&feed](const CritiqueService::Request &) {
            auto [stream, input] = LLMStream::create();
            feed.emplace(std::move(input));
            return PartialStream<CritiquePartial>::parse(std::move(stream), CritiqueStreamParser());
        });
        viewModel.startReading(true, std::nullopt);
        for (qsizetype at = 0; at < text.size(); at += deltaSize) {
            feed->yield(AnthropicStreamEvent::textDelta(text.mid(at, deltaSize)));
            // One turn per delta keeps the deltas from piling up until the end, which would hide
            // the cost of small ones.
            QCoreApplication::processEvents();
        }
        feed->yield(AnthropicStreamEvent::messageStop());
        feed->finish();
        while (viewModel.isBusy())
            QCoreApplication::processEvents();
        if (!viewModel.phase().is(CritiqueViewModel::Phase::Kind::completed))
            state.SkipWithError("the reading did not complete");
        // The manual clock stands still unless set, so this gives each reading its own time.
        desk.clock.set(desk.clock.now().addSecs(1));
    }
    // QString holds UTF-16, two bytes for each unit that size() counts.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

// Delta size in characters (0: the whole reply in one delta), reply size in KB.
BENCHMARK(readThroughViewModel)->ArgsProduct({{0, 16}, {32, 64}})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object must exist before the benchmarks run, since they pump its event loop;
    // hence a hand-written main.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
