// Dismissing one card of a 150-card critique tab beside building one card
// alone: the tab takes the dismissal in place (the one card leaves, no list
// is rebuilt), so the two should stay near 1×. Building the whole tab is
// measured as well, for scale. The dismissal is measured as the tab sees it
// (the record marked, the feedback reloaded, the tab laid out again) and, for
// reference, with the store's save the operation makes.
#include "composition/CritiqueTab.h"
#include "composition/FeedbackCard.h"
#include "composition/FeedbackGroupView.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "core/Preferences.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr int cardCount = 150;
constexpr int cardsPerRequest = 15;

// One piece with 150 passage findings in ten requests, a view model and the
// critique tab in a scroll area on screen, for the whole program.
struct Margin {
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
    Project *piece = nullptr;
    QList<CritiqueFinding *> findings;
    std::unique_ptr<QScrollArea> scroll;
    CritiqueTab *tab = nullptr;

    Margin()
    {
        context = store::Context::open(dir.filePath(QStringLiteral("margin.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        piece = context->insert(std::make_unique<Project>(QStringLiteral("Harbor"), QString(), std::nullopt,
                                                          std::nullopt, Phase::composition, clock));
        auto *prompt = context->insert(
            std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, 0, Phase::composition, piece, clock));
        for (int i = 0; i < 20; ++i) {
            auto *p = context->insert(
                std::make_unique<Paragraph>(QStringLiteral("Paragraph %1 of the harbor.").arg(i), i, clock));
            p->promptID.set(prompt->id());
            p->project.set(piece);
        }
        QUuid session;
        for (int i = 0; i < cardCount; ++i) {
            if (i % cardsPerRequest == 0)
                session = QUuid::createUuid();
            CritiqueFinding::Observation observation;
            observation.number = i % cardsPerRequest + 1;
            observation.paragraphAnchor = i % 20;
            observation.quotedSubstring = QStringLiteral("the harbor");
            observation.summary = QStringLiteral("Finding %1: the pilots trust the bell more than the clock, and the "
                                                 "reader does not yet know why.")
                                      .arg(i);
            observation.recommendation = QStringLiteral("Say what the bell means to them before the boats go out.");
            auto *finding = context->insert(
                std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, clock.now().addSecs(i)));
            finding->project.set(piece);
            finding->passageSessionID.set(session);
            findings.append(finding);
        }
        context->save();
        workspace->setActiveProject(piece);
        model = std::make_unique<CompositionViewModel>(*context, CompositionViewModel::Services{}, tabs, clock);
        model->setWorkspace(workspace.get());
        model->onAppear();
        model->reloadCritiqueFeedback(*piece);

        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        tab = new CritiqueTab(*model);
        scroll->setWidget(tab);
        scroll->resize(380, 900);
        scroll->show();
        settle();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    qsizetype cardsShown() const
    {
        qsizetype count = 0;
        for (FeedbackGroupView *group : tab->groupViews())
            count += group->cards().size();
        return count;
    }

    // Brings a dismissed finding back, so every round starts from 150 cards.
    void restore(CritiqueFinding *finding)
    {
        finding->dismissedAt.set(std::nullopt);
        context->save();
        model->reloadCritiqueFeedback(*piece);
        settle();
    }
};

Margin &margin()
{
    static Margin shared;
    return shared;
}

// The card in the middle of the tab leaves; the record is marked, the
// feedback reloaded and the tab laid out again (the save is not timed).
void BM_DismissOneCardOf150(benchmark::State &state)
{
    Margin &m = margin();
    CritiqueFinding *finding = m.findings.at(cardCount / 2);
    for (auto _ : state) {
        finding->dismissedAt.set(m.clock.now());
        m.model->reloadCritiqueFeedback(*m.piece);
        Margin::settle();
        state.PauseTiming();
        if (m.cardsShown() != cardCount - 1)
            state.SkipWithError("the card did not leave");
        m.restore(finding);
        state.ResumeTiming();
    }
    state.counters["cards"] = double(m.cardsShown());
}

// The same through the card's own operation, with the store's save.
void BM_DismissOneCardOf150WithSave(benchmark::State &state)
{
    Margin &m = margin();
    CritiqueFinding *finding = m.findings.at(cardCount / 2);
    for (auto _ : state) {
        CompositionMargin::dismissFinding(*m.model, *finding);
        Margin::settle();
        state.PauseTiming();
        m.restore(finding);
        state.ResumeTiming();
    }
}

// One card built and laid out alone in a column on screen.
void BM_BuildOneCard(benchmark::State &state)
{
    Margin &m = margin();
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    column.resize(352, 600);
    column.show();
    Margin::settle();
    CritiqueFinding *finding = m.findings.at(cardCount / 2);
    for (auto _ : state) {
        auto *card = new FeedbackCard(*finding, false, &column);
        layout->addWidget(card);
        card->show();
        Margin::settle();
        state.PauseTiming();
        delete card;
        Margin::settle();
        state.ResumeTiming();
    }
}

// The whole tab of 150 cards built and laid out: what a rebuild would cost.
void BM_BuildWholeTab150(benchmark::State &state)
{
    Margin &m = margin();
    for (auto _ : state) {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setWidget(new CritiqueTab(*m.model));
        scroll.resize(380, 900);
        scroll.show();
        Margin::settle();
        state.PauseTiming();
        scroll.hide();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DismissOneCardOf150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOneCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DismissOneCardOf150WithSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildWholeTab150)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
