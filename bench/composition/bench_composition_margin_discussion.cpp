// Appending one turn to a discussion of 300 turns on screen, beside appending
// one to a discussion of two turns and beside building one turn view alone at
// the same width, each up to the moment it is laid out
// (and the conversation scrolled), and again up to the next paint. The
// discussion keeps its 300 views and adds one, so the laid-out pair should
// stay near 1×; a list rebuilt on every turn would be some 300 times slower.
// The painted pair differs by what is on screen: a margin full of turns
// after the append, one turn alone. The same view built in place (in the
// discussion's own column, in a process holding the 300 views) shows what
// the widget tree and a large heap add to any one view.
#include "composition/CompositionTurnView.h"
#include "composition/DiscussionTab.h"
#include "composition/core/CompositionViewModel.h"
#include "core/Preferences.h"
#include "design/core/Motion.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr int longCount = 300;
// The baseline's short discussion.
constexpr int shortCount = 2;
const QSize marginSize(432, 860);

QString words(int turn)
{
    static const QStringList sentences{
        QStringLiteral("The second paragraph feels thin; can it carry more of the morning?"),
        QStringLiteral("It can. Let the silence do the work: give one concrete thing he did instead of saying where "
                       "he went, and the reader will hear the question you never asked."),
        QStringLiteral("What if the ending moved to the quay?"),
        QStringLiteral("Try it. The quay is where the piece began, so ending there closes the circle without "
                       "announcing it.")};
    return sentences.at(turn % sentences.size());
}

// One piece with a discussion of 300 turns, its view model and the tab on screen.
struct Discussion {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    RememberedMarginTabs tabs;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
    std::unique_ptr<CompositionViewModel> model;
    MentorPresenceController presence;
    // The margin's card stands in as the tab's parent, at a fixed size.
    QWidget host;
    DiscussionTab *tab = nullptr;
    Project *piece = nullptr;
    Prompt *prompt = nullptr;
    QList<CompositionTurn *> turns;

    explicit Discussion(int turnCount = longCount)
    {
        setReduceMotion(true);
        context = store::Context::open(dir.filePath(QStringLiteral("discussion.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        piece = context->insert(std::make_unique<Project>(QStringLiteral("The harbor"), QString(), std::nullopt,
                                                          std::nullopt, Phase::composition, clock));
        prompt = context->insert(
            std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, 0, Phase::composition, piece, clock));
        auto *paragraph = context->insert(std::make_unique<Paragraph>(words(1), 0, clock));
        paragraph->promptID.set(prompt->id());
        paragraph->project.set(piece);
        for (int i = 0; i < turnCount; ++i)
            turns.append(makeTurn(i));
        context->save();
        workspace->setActiveProject(piece);
        model = std::make_unique<CompositionViewModel>(*context, CompositionViewModel::Services{}, tabs, clock);
        model->setWorkspace(workspace.get());
        model->loadFromProject(*piece);
        model->setConversationTurns(turns);
        host.setFixedSize(marginSize);
        tab = new DiscussionTab(*model, &presence, &host);
        tab->setGeometry(QRect(QPoint(0, 0), marginSize));
        host.show();
        settle();
    }

    CompositionTurn *makeTurn(int i)
    {
        auto *turn = context->insert(
            std::make_unique<CompositionTurn>(i % 2 ? QStringLiteral("mentor") : QStringLiteral("writer"), words(i), i,
                                              prompt->id(), std::nullopt, false, clock));
        turn->project.set(piece);
        if (i % 8 == 3)
            turn->proposedRevision.set(QStringLiteral("My father never said where he was going. He only checked "
                                                      "the knots twice and left the kettle on for us."));
        return turn;
    }

    // Everything, painting included.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Layout requests travel one level per pass; then the queued scroll.
    static void layOut()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
};

// Made on first use, gone before the application.
std::unique_ptr<Discussion> shared;
std::unique_ptr<Discussion> sharedShort;

Discussion &discussion()
{
    if (!shared)
        shared = std::make_unique<Discussion>();
    return *shared;
}

Discussion &shortDiscussion()
{
    if (!sharedShort)
        sharedShort = std::make_unique<Discussion>(shortCount);
    return *sharedShort;
}

void appendOneTurn(benchmark::State &state, Discussion &d, bool painted)
{
    CompositionTurn *extra = d.makeTurn(int(d.turns.size()));
    QList<CompositionTurn *> longer = d.turns;
    longer.append(extra);
    qint64 views = 0;
    for (auto _ : state) {
        d.model->setConversationTurns(longer);
        painted ? Discussion::settle() : Discussion::layOut();
        views = d.tab->turnViews().size();
        state.PauseTiming();
        d.model->setConversationTurns(d.turns);
        Discussion::settle();
        state.ResumeTiming();
    }
    state.counters["views"] = double(views);
}

void buildOneTurnView(benchmark::State &state, bool painted, bool inPlace)
{
    Discussion &d = discussion();
    CompositionTurn *extra = d.makeTurn(longCount + 1);
    QWidget alone;
    alone.setFixedSize(marginSize.width() - 44, 400);
    alone.show();
    QWidget *column = inPlace ? d.tab->findChild<QWidget *>(QStringLiteral("turnPage")) : &alone;
    for (auto _ : state) {
        auto *view = new CompositionTurnView(*extra, column);
        view->setGeometry(0, 0, column->width(), view->heightForWidth(column->width()));
        view->show();
        painted ? Discussion::settle() : Discussion::layOut();
        state.PauseTiming();
        delete view;
        Discussion::settle();
        state.ResumeTiming();
    }
}

void BM_AppendOneTurnTo300(benchmark::State &state)
{
    appendOneTurn(state, discussion(), false);
}
void BM_AppendOneTurnTo2(benchmark::State &state)
{
    appendOneTurn(state, shortDiscussion(), false);
}
void BM_BuildOneTurnView(benchmark::State &state)
{
    buildOneTurnView(state, false, false);
}
void BM_BuildOneTurnViewInPlace(benchmark::State &state)
{
    buildOneTurnView(state, false, true);
}
void BM_AppendOneTurnTo300Painted(benchmark::State &state)
{
    appendOneTurn(state, discussion(), true);
}
void BM_AppendOneTurnTo2Painted(benchmark::State &state)
{
    appendOneTurn(state, shortDiscussion(), true);
}
void BM_BuildOneTurnViewPainted(benchmark::State &state)
{
    buildOneTurnView(state, true, false);
}

} // namespace

BENCHMARK(BM_AppendOneTurnTo300)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_AppendOneTurnTo2)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BuildOneTurnView)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BuildOneTurnViewInPlace)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_AppendOneTurnTo300Painted)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_AppendOneTurnTo2Painted)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BuildOneTurnViewPainted)->Unit(benchmark::kMicrosecond)->Iterations(200);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    sharedShort.reset();
    return 0;
}
