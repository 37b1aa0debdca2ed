// Committing a one-paragraph edit of a 100,000-word draft (1,000 paragraphs
// of 100 words), beside splitting the same text into paragraphs: the commit
// should stay within a small multiple of the split, and write two records
// (the edited paragraph's new record and its old one's deletion).
#include "composition/core/CompositionViewModel.h"
#include "core/Preferences.h"
#include "core/Text.h"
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

// Must stay above 500, since the commit benchmark edits the paragraph labelled 500.
constexpr int paragraphCount = 1000;
constexpr int wordsPerParagraph = 100;

QString draftText()
{
    static const QStringList words{QStringLiteral("harbour"), QStringLiteral("quiet"),  QStringLiteral("morning"),
                                   QStringLiteral("boats"),   QStringLiteral("waited"), QStringLiteral("letter")};
    QStringList paragraphs;
    for (int p = 0; p < paragraphCount; ++p) {
        // The full stop closes the number, so searching for "Paragraph 500." cannot match a longer
        // number. The label also tells apart paragraphs whose other words are the same, such as 0
        // and 6.
        QStringList paragraph{QStringLiteral("Paragraph %1.").arg(p)};
        for (int w = 1; w < wordsPerParagraph; ++w)
            paragraph.append(words.at((p + w) % words.size()));
        paragraphs.append(paragraph.join(u' '));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// One piece with the draft loaded into a view model, for the whole program.
struct Room {
    // Members are destroyed in reverse order, so the model goes first, then the workspace, and the
    // context, clock and folder they were built on go after them.
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    RememberedMarginTabs tabs;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    std::unique_ptr<CompositionViewModel> model;
    // Filled before the constructor body runs, which splits it into records. It stays unchanged
    // afterwards and serves as the unedited side of each commit pair.
    QString text = draftText();
    qint64 recordsWritten = 0;

    Room()
    {
        context = store::Context::open(dir.filePath(QStringLiteral("commit.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        auto *piece = context->insert(std::make_unique<Project>(QStringLiteral("Long"), QString(), std::nullopt,
                                                                std::nullopt, Phase::composition, clock));
        auto *prompt = context->insert(
            std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, 0, Phase::composition, piece, clock));
        // Stored paragraphs come from the same splitter that the second benchmark times, so the
        // records match its division of the text.
        const QStringList paragraphs = text::splitIntoParagraphs(text);
        for (int i = 0; i < paragraphs.size(); ++i) {
            auto *p = context->insert(std::make_unique<Paragraph>(paragraphs.at(i), i, clock));
            p->promptID.set(prompt->id());
            p->project.set(piece);
        }
        context->save();
        workspace->setActiveProject(piece);
        model = std::make_unique<CompositionViewModel>(*context, CompositionViewModel::Services{}, tabs, clock);
        model->setWorkspace(workspace.get());
        model->loadFromProject(*piece);
        // Connected after the setup save, so the 1,000 inserted paragraphs are not counted, only
        // what later saves report.
        QObject::connect(context.get(), &store::Context::didSave,
                         [this](const store::ChangeSet &changes) { recordsWritten += changes.changes().size(); });
    }
};

Room &room()
{
    // Built on the first call, which comes from a benchmark once main has created the application
    // object. Later calls share the same store and model, so setup is paid once.
    static Room shared;
    return shared;
}

void BM_CommitOneParagraphEdit(benchmark::State &state)
{
    Room &r = room();
    // The replacement works on a copy because replace changes the string in place. It is made
    // before the loop and so is not timed.
    const QString edited = QString(r.text).replace(QStringLiteral("Paragraph 500."), QStringLiteral("Paragraph 500!"));
    bool flip = false;
    qint64 commits = 0;
    // The library may call this function several times while choosing an iteration count, and the
    // total in the shared room keeps growing, so only the difference belongs to this run.
    const qint64 before = r.recordsWritten;
    for (auto _ : state) {
        flip = !flip;
        // Switching between the two texts gives successive commits in a run a real change to
        // write; setting the same text again would leave nothing edited.
        r.model->setEditorBuffer(flip ? edited : r.text);
        r.model->commitEditorBuffer();
        ++commits;
    }
    // For example, 400 records over 200 commits is reported as 2.
    state.counters["recordsPerCommit"] = double(r.recordsWritten - before) / double(commits);
    // Read once after the loop, so it shows whether an error stands after the last commit, not how
    // many commits were refused.
    state.counters["refused"] = r.model->commitError() ? 1 : 0;
}

void BM_SplitIntoParagraphs(benchmark::State &state)
{
    // Fetching the text here keeps building the room, if this benchmark is the first to need it,
    // out of the timed loop.
    const QString text = room().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(text::splitIntoParagraphs(text));
}

} // namespace

BENCHMARK(BM_CommitOneParagraphEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitIntoParagraphs)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
