// The portrait material and the staleness test for a writer with 12 samples of
// 20,000 characters and 200 drafted pieces: gathered afresh (as after any
// change of voice data) and read again with nothing changed.
#include "core/Clock.h"
#include "core/Preferences.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr int sampleCount = 12;
// In characters, so the twelve samples come to 240,000 together.
constexpr int sampleLength = 20000;
constexpr int pieceCount = 200;

// Strings the four sentences together from the one the seed selects, then cuts at the exact
// length, even inside a word. A paragraph ends after each index whose remainder by 5 is 4: seed 3
// starts with the letter sentence, and the harbour sentence at index 4 closes the paragraph. The
// pattern repeats every 20 indexes, so seeds 0 and 20 give the same text; the 12 samples all
// differ, while the 200 drafts share 20 texts.
QString prose(int length, int seed)
{
    static const QStringList sentences{
        QStringLiteral("The harbour was quiet that morning and the boats waited."),
        QStringLiteral("I think we might walk along the wall before it rains."),
        QStringLiteral("Nobody opened the shop, so we ate bread on the steps."),
        QStringLiteral("Her letter said the house had been sold in the spring."),
    };
    QString text;
    for (int i = seed; text.size() < length; ++i)
        text += sentences[i % sentences.size()] + (i % 5 == 4 ? QStringLiteral("\n\n") : QStringLiteral(" "));
    return text.left(length);
}

// A store with the full library, opened once for the whole program.
struct Library {
    // The order of these members matters. The folder, clock, waits and preferences outlive the
    // pointers below them, and the workspace is destroyed before the mentor, coordinator and
    // context it was built on.
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context;
    std::unique_ptr<PhaseCoordinator> coordinator;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;

    Library()
    {
        context = store::Context::open(dir.filePath(QStringLiteral("voice.store")));
        coordinator = std::make_unique<PhaseCoordinator>();
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace = std::make_unique<WorkspaceStore>(*context, *mentor, *coordinator, nullptr,
                                                     WorkspaceStore::Environment{clock, waits, preferences, nullptr});
        WorkspaceVoice &voice = workspace->voice();
        for (int i = 0; i < sampleCount; ++i)
            voice.addVoiceSample(prose(sampleLength, i), QStringLiteral("Sample %1").arg(i), QStringLiteral("other"),
                                 Mode::narrative, std::nullopt);
        std::vector<VoiceEvidenceItem> items;
        for (int i = 0; i < pieceCount; ++i) {
            // The context takes over the new object, and the returned pointer is just for linking.
            // The same goes for the draft.
            auto *project = context->insert(std::make_unique<Project>(
                QStringLiteral("Piece %1").arg(i), QString(), std::nullopt, std::nullopt, Phase::composition, clock));
            auto *draft = context->insert(std::make_unique<Draft>(DraftKind::fullDraft, prose(3000, i), 1, clock));
            // Ties the draft to its piece; the constructor was not given one.
            draft->project.set(project);
            VoiceEvidenceItem item;
            item.source = VoiceEvidenceItem::Source::draft;
            // Spreads the positions over 40 to 59.
            item.position = 40 + i % 20;
            item.recordedAt = clock.now();
            // The id is written in upper case without braces, after a fixed prefix, so the
            // evidence refers to the piece inserted just above.
            item.sourceID = QStringLiteral("project-") + project->id().toString(QUuid::WithoutBraces).toUpper();
            // Matches the version number 1 given to the draft.
            item.sourceVersion = 1;
            items.push_back(item);
        }
        // The 200 items are collected first and handed over in one call.
        voice.replaceVoiceEvidence({}, items);
        // Gives the profile a reading with a fixed fingerprint, so the staleness benchmarks run on
        // a profile that has one.
        VoicePortraitReading reading;
        reading.materialFingerprint = QStringLiteral("0");
        voice.fetchVoiceProfile()->setReading(reading);
        // One save after everything has been inserted, rather than one for each piece.
        context->save();
    }
};

Library &library()
{
    // Built on the first call. The benchmarks fetch it before their loops, so filling the store is
    // not timed. They share the one instance, and revisions raised by one benchmark carry over to
    // the next.
    static Library shared;
    return shared;
}

// Every write of voice data raises the revision, which is what a change costs.
void changeVoiceData(WorkspaceVoice &voice)
{
    voice.setVoiceRevision(voice.voiceRevision() + 1);
}

void BM_MaterialFirstComputation(benchmark::State &state)
{
    WorkspaceVoice &voice = library().workspace->voice();
    for (auto _ : state) {
        // Needed in every pass: without a new revision, the second pass would measure a cached
        // read. The write of the revision is itself part of the measured time.
        changeVoiceData(voice);
        benchmark::DoNotOptimize(voice.portraitMaterial());
    }
}

void BM_MaterialCachedRead(benchmark::State &state)
{
    WorkspaceVoice &voice = library().workspace->voice();
    // Fills the cache before timing starts. The loop leaves the revision alone, so its reads find
    // nothing changed.
    voice.portraitMaterial();
    for (auto _ : state)
        benchmark::DoNotOptimize(voice.portraitMaterial());
}

void BM_StalenessFirstComputation(benchmark::State &state)
{
    WorkspaceVoice &voice = library().workspace->voice();
    for (auto _ : state) {
        // Raised before each test for the same reason as in the material benchmark, so that the
        // answer has to be worked out afresh.
        changeVoiceData(voice);
        benchmark::DoNotOptimize(voice.isPortraitStale());
    }
}

void BM_StalenessCachedRead(benchmark::State &state)
{
    WorkspaceVoice &voice = library().workspace->voice();
    // An untimed first call, so that the loop measures repeated reads alone.
    voice.isPortraitStale();
    for (auto _ : state)
        benchmark::DoNotOptimize(voice.isPortraitStale());
}

} // namespace

BENCHMARK(BM_MaterialFirstComputation)->Unit(benchmark::kMillisecond);
// Cached reads are reported in microseconds and fresh computations in milliseconds, so mind the
// unit when comparing the two: 5 ms against 5 us is a factor of 1,000.
BENCHMARK(BM_MaterialCachedRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StalenessFirstComputation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StalenessCachedRead)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Created before the benchmarks, so it exists when the first of them builds the library and
    // its Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
