// The portrait screen redrawn over a full voice: 12 samples and 200 drafted
// pieces measured on every detected axis, with reaches from the sitting.
// One redraw's regions (the learned line, the kind chips and caption, ten
// rows, the gap section, the heard summary, the correction's kind) read one
// shared portrait build, against each region building its own; one verdict's
// portrait built from scratch, against the screen's kept one; and a verdict
// click, from the store write to the redrawn screen painted, against one
// frame (16.7 ms).
#include "core/Clock.h"
#include "core/Preferences.h"
#include "model/voice/VoiceAxis.h"
#include "store/Context.h"
#include "voice/engine/IncrementalPortrait.h"
#include "voicelab/VoiceLabPortraitView.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoicePortraitModel.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <ctime>

using namespace scrivet;

namespace {

struct Store {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context = store::Context::open(dir.filePath(QStringLiteral("voice.store")));
    PhaseCoordinator coordinator;
    MentorContextStore mentor{*context, MentorContextStore::defaultWindowSize, clock};
    WorkspaceStore workspace{*context, mentor, coordinator, nullptr,
                             WorkspaceStore::Environment{clock, waits, preferences, nullptr}};

    Store()
    {
        const VoiceAxis detected[] = {VoiceAxis::plainOrnate,          VoiceAxis::hedgedCommitted,
                                      VoiceAxis::clippedRolling,       VoiceAxis::absentPresent,
                                      VoiceAxis::formalConversational, VoiceAxis::compressedUnfolded};
        const Mode modes[] = {Mode::narrative, Mode::analytical, Mode::reflective};
        std::vector<VoiceEvidenceItem> items;
        const auto add = [&](VoiceEvidenceItem::Kind kind, VoiceEvidenceItem::Source source, VoiceAxis axis,
                             std::optional<Mode> mode, double position, const QString &sourceID, int day) {
            VoiceEvidenceItem item;
            item.kind = kind;
            item.source = source;
            item.axis = axis;
            item.mode = mode;
            item.position = position;
            item.recordedAt = clock.now().addDays(-day);
            item.sourceID = sourceID;
            item.sentences = {QStringLiteral("The harbour was quiet that morning and the boats waited.")};
            items.push_back(std::move(item));
        };
        for (int sample = 0; sample < 12; ++sample)
            for (VoiceAxis axis : detected)
                add(VoiceEvidenceItem::Kind::write, VoiceEvidenceItem::Source::upload, axis, modes[sample % 3],
                    20 + (sample * 7) % 30, QStringLiteral("sample-%1").arg(sample), sample);
        for (int piece = 0; piece < 200; ++piece)
            for (VoiceAxis axis : detected)
                add(VoiceEvidenceItem::Kind::write, VoiceEvidenceItem::Source::draft, axis, modes[piece % 3],
                    25 + (piece * 13) % 30, QStringLiteral("project-%1").arg(piece), piece % 90);
        for (int pair = 0; pair < 10; ++pair)
            for (VoiceAxis axis : detected)
                add(VoiceEvidenceItem::Kind::reach, VoiceEvidenceItem::Source::pair, axis, std::nullopt, 70 + pair % 10,
                    QStringLiteral("pair-%1").arg(pair), 0);
        workspace.voice().replaceVoiceEvidence({}, items);
    }
};

// The main thread's CPU time, in milliseconds: on a loaded machine the wall
// time of a click also holds the time it waited for a core.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Store &store()
{
    static Store shared;
    return shared;
}

// Every region of one redraw, each given the snapshot `next` hands it.
template <typename Next>
void drawRegions(const VoicePortraitModel &model, Next next)
{
    benchmark::DoNotOptimize(model.learnedLine(next()));
    benchmark::DoNotOptimize(model.chips(next()));
    benchmark::DoNotOptimize(model.kindCaption(next()));
    for (VoiceAxis axis : VoiceLabPresentation::coreAxes())
        benchmark::DoNotOptimize(model.row(next(), axis));
    for (VoiceAxis axis : VoiceLabPresentation::registerAxes())
        benchmark::DoNotOptimize(model.row(next(), axis));
    benchmark::DoNotOptimize(model.gapSection(next()));
    benchmark::DoNotOptimize(model.heardSummary(next()));
    benchmark::DoNotOptimize(model.correctionMode(next()));
}

void BM_RedrawSharedBuild(benchmark::State &state)
{
    VoicePortraitModel model(store().workspace, store().clock, QTimeZone::utc());
    for (auto _ : state) {
        const VoicePortraitModel::Snapshot snapshot = model.snapshot();
        drawRegions(model, [&]() -> const VoicePortraitModel::Snapshot & { return snapshot; });
    }
}

void BM_RedrawBuildPerRegion(benchmark::State &state)
{
    VoicePortraitModel model(store().workspace, store().clock, QTimeZone::utc());
    for (auto _ : state)
        drawRegions(model, [&] { return model.snapshot(); });
}

// One verdict's portrait: built from scratch, against the screen's kept
// portrait placing its gaps again a second later.
void BM_PortraitAfterVerdict(benchmark::State &state)
{
    const bool kept = state.range(0) == 1;
    const std::shared_ptr<const std::vector<VoiceEvidenceItem>> items =
        store().workspace.voice().sharedVoiceEvidenceItems();
    VoiceDecisions decisions = store().workspace.voice().voiceDecisions();
    const PortraitBuilder::Gap gap = PortraitBuilder::build(*items, decisions, store().clock.now()).gaps.front();
    const QString key = VoiceDecisions::verdictKey(gap.axis, gap.mode);
    IncrementalPortrait portrait;
    QDateTime now = store().clock.now();
    bool leave = true;
    for (auto _ : state) {
        now = now.addSecs(1);
        if (leave)
            decisions.verdictOverrides[key] = VoiceVerdict::leave;
        else
            decisions.verdictOverrides.erase(key);
        leave = !leave;
        benchmark::DoNotOptimize(kept ? portrait.build(items, decisions, now)
                                      : PortraitBuilder::build(*items, decisions, now));
    }
    state.SetLabel(kept ? "kept" : "from scratch");
}

// From the verdict's store write to the redrawn screen painted, a second
// after the last click (the portrait's write marks age with the clock). The
// retired rows are deleted within the click, as the event loop would. Painted
// is either the whole window grabbed (0) or, as on screen, what the redraw
// marked for repainting, once the queued layout and paint requests ran (1).
void BM_VerdictClickRepaint(benchmark::State &state)
{
    const bool grab = state.range(0) == 0;
    QWidget window;
    window.resize(1440, 900);
    auto *view = new VoiceLabPortraitView(store().workspace, store().clock, {}, QTimeZone::utc(), &window);
    view->resize(window.size());
    window.show();
    QCoreApplication::processEvents();
    const VoicePortraitModel::Snapshot snapshot = view->model().snapshot();
    if (snapshot.portrait.gaps.empty()) {
        state.SkipWithError("no gap to give a verdict");
        return;
    }
    const PortraitBuilder::Gap gap = snapshot.portrait.gaps.front();
    bool leave = true;
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        store().clock.advance(1000);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        view->model().chooseVerdict(gap.axis, gap.mode,
                                    leave ? std::optional(VoiceVerdict::leave) : std::optional<VoiceVerdict>());
        view->redrawNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (grab) {
            benchmark::DoNotOptimize(window.grab());
        } else {
            // Laying out and showing may ask for more paint: later passes
            // run it.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        worstCpu = std::max(worstCpu, threadCpuMilliseconds() - cpuStart);
        leave = !leave;
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["frames"] = worst / (1000.0 / 60);
}

} // namespace

BENCHMARK(BM_RedrawSharedBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBuildPerRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortraitAfterVerdict)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerdictClickRepaint)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
