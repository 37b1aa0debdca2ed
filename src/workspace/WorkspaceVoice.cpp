#include "workspace/WorkspaceVoice.h"

#include "core/Uuid.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceLaunchMigrations.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceDetectors.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voice/engine/WritingSampleImporter.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"

#include <algorithm>

namespace scrivet {

namespace {

constexpr qint64 minimumSampleWords = 20;

template <typename T, typename Notify>
void assign(T &field, T value, Notify notify)
{
    if (field == value)
        return;
    field = std::move(value);
    notify();
}

QString sampleSourceID(const VoiceSample &sample)
{
    return QStringLiteral("sample-") + uuidText(sample.id());
}

} // namespace

WorkspaceVoice::WorkspaceVoice(WorkspaceStore &store)
    : m_store(store)
{
}

VoiceProfile *WorkspaceVoice::fetchVoiceProfile() const
{
    return voiceLaunch::firstProfile(m_store.modelContext());
}

VoiceProfile &WorkspaceVoice::fetchOrCreateVoiceProfile()
{
    if (VoiceProfile *profile = fetchVoiceProfile())
        return *profile;
    return *m_store.modelContext().insert(
        std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), m_store.clock().now()));
}

QList<VoiceSample *> WorkspaceVoice::voiceSamples() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return {};
    QList<VoiceSample *> samples = profile->samples();
    std::stable_sort(samples.begin(), samples.end(),
                     [](const VoiceSample *a, const VoiceSample *b) { return a->addedAt() > b->addedAt(); });
    return samples;
}

VoiceDecisions WorkspaceVoice::voiceDecisions() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    return profile ? profile->decisions() : VoiceDecisions();
}

void WorkspaceVoice::replaceVoiceEvidence(const QStringList &sourceIDs, const std::vector<VoiceEvidenceItem> &items)
{
    store::Context &context = m_store.modelContext();
    VoiceProfile &profile = fetchOrCreateVoiceProfile();
    for (VoiceEvidence *evidence : profile.evidence()) {
        if (sourceIDs.contains(evidence->sourceID())) {
            evidence->profile.set(nullptr);
            context.remove(evidence);
        }
    }
    for (const VoiceEvidenceItem &item : items)
        context.insert(std::make_unique<VoiceEvidence>(QUuid::createUuid(), item, &profile));
    profile.updatedAt.set(m_store.clock().now());
    saveWorkspace(context, u"voice-evidence");
    setVoiceRevision(m_voiceRevision + 1);
}

void WorkspaceVoice::recordSampleEvidence(VoiceSample &sample)
{
    const QString sourceID = sampleSourceID(sample);
    const QString cleaned = WritingSampleImporter::cleanText(sample.text());
    const std::optional<Mode> mode = sample.modeRaw() ? enumFromRaw<Mode>(*sample.modeRaw()) : std::nullopt;
    const QDateTime now = m_store.clock().now();
    const VoiceDetectors::Measurements measurements =
        VoiceDetectors::measure(cleaned, VoiceCeiling::sharedScorer(), minimumSampleWords);
    std::vector<VoiceEvidenceItem> items;
    for (const auto &[axis, measurement] : measurements)
        items.push_back(PortraitBuilder::sampleEvidence(measurement, mode, now, sample.id()));
    replaceVoiceEvidence({sourceID}, items);
}

void WorkspaceVoice::backfillSampleEvidence()
{
    VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return;
    QSet<QString> measured;
    for (const VoiceEvidence *evidence : profile->evidence())
        measured.insert(evidence->sourceID());
    for (VoiceSample *sample : profile->samples()) {
        if (!measured.contains(sampleSourceID(*sample)))
            recordSampleEvidence(*sample);
    }
}

void WorkspaceVoice::setVoiceRevision(qint64 revision)
{
    assign(m_voiceRevision, revision, [this] { emit voiceRevisionChanged(); });
}

void WorkspaceVoice::setVoicePortraitInFlight(bool inFlight)
{
    assign(m_voicePortraitInFlight, inFlight, [this] { emit voicePortraitInFlightChanged(); });
}

void WorkspaceVoice::setVoicePortraitDirty(bool dirty)
{
    assign(m_voicePortraitDirty, dirty, [this] { emit voicePortraitDirtyChanged(); });
}

void WorkspaceVoice::setVoicePiecesInFlight(const QSet<QString> &sourceIDs)
{
    assign(m_voicePiecesInFlight, sourceIDs, [this] { emit voicePiecesInFlightChanged(); });
}

void WorkspaceVoice::setVoicePiecesFailed(const QSet<QString> &sourceIDs)
{
    assign(m_voicePiecesFailed, sourceIDs, [this] { emit voicePiecesFailedChanged(); });
}

void WorkspaceVoice::setVoicePortraitFailed(bool failed)
{
    assign(m_voicePortraitFailed, failed, [this] { emit voicePortraitFailedChanged(); });
}

void WorkspaceVoice::setVoiceRefreshProgress(const std::optional<Progress> &progress)
{
    assign(m_voiceRefreshProgress, progress, [this] { emit voiceRefreshProgressChanged(); });
}

void WorkspaceVoice::setVoiceLabDestination(const std::optional<VoiceLabDestination> &destination)
{
    assign(m_voiceLabDestination, destination, [this] { emit voiceLabDestinationChanged(); });
}

} // namespace scrivet
