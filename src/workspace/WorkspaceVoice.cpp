/*
 * Keeps the voice profile and everything hung on it: samples, measured evidence, decisions and the
 * observed state. Text is measured per axis, the measurements become evidence items filed under a
 * source ID, and the portrait is built from those items together with the decisions. Evidence is
 * swapped one source at a time by replaceVoiceEvidence(), and edits to decisions go through
 * updateVoiceDecisions(); both save and then raise the revision, the signal for observers to read
 * again. Work that may call a model is queued on the event loop, so it starts after the calling
 * operation has stored its own changes.
 */
#include "workspace/WorkspaceVoice.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voice/engine/WritingSampleImporter.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice_p.h"

#include <QPointer>
#include <algorithm>

namespace scrivet {

using detail::admiredSourceID;
using detail::sampleSourceID;

namespace {

// The field is assigned before the notification, so a slot that reads the getter already sees the
// new value. An equal value emits nothing, which lets callers set a field without checking it
// first.
template <typename T, typename Notify>
void assignVoiceField(T &field, T value, Notify notify)
{
    if (field == value)
        return;
    field = std::move(value);
    notify();
}

// The result is keyed by axis and can lack axes, so callers look an axis up or loop over what is
// there. The word minimum is a parameter because placeOwnSentence() measures a single sentence
// with a minimum of 1.
VoiceDetectors::Measurements measured(const QString &text, qint64 minimumWords)
{
    return VoiceDetectors::measure(text, VoiceCeiling::sharedScorer(), minimumWords);
}

// Samples store "unsure" when no mode is given. Evidence rows store no mode at all in that case,
// so the two must not be compared as raw strings.
QString modeRawOrUnsure(std::optional<Mode> mode)
{
    return mode ? rawValue(*mode) : QStringLiteral("unsure");
}

// The context owns the sample returned; null means the profile has none with this ID.
VoiceSample *sampleWithID(const VoiceProfile &profile, const QUuid &id)
{
    for (VoiceSample *sample : profile.samples()) {
        if (sample->id() == id)
            return sample;
    }
    return nullptr;
}

} // namespace

WorkspaceVoice::WorkspaceVoice(WorkspaceStore &store) : m_store(store)
{
}

WorkspaceVoice::~WorkspaceVoice() = default;

// The profile -----------------------------------------------------------------

VoiceProfile *WorkspaceVoice::fetchVoiceProfile() const
{
    // A failed read and an empty store both come out as null here. Code that would create a
    // profile must use fetchOrCreateVoiceProfile(), which tells the two apart.
    const std::optional<QList<VoiceProfile *>> profiles = m_store.modelContext().tryFetch<VoiceProfile>();
    return profiles && !profiles->isEmpty() ? profiles->first() : nullptr;
}

VoiceProfile *WorkspaceVoice::fetchOrCreateVoiceProfile()
{
    store::Context &context = m_store.modelContext();
    const std::optional<QList<VoiceProfile *>> profiles = context.tryFetch<VoiceProfile>();
    // A failed read must not pass for an empty store: inserting then could put a second profile
    // beside the one that could not be read.
    if (!profiles) {
        qWarning("[Voice] The voice profile could not be read; the change was not made.");
        return nullptr;
    }
    if (!profiles->isEmpty())
        return profiles->first();
    // Inserted but not saved; the new profile is stored by the save the caller makes after its own
    // change.
    return context.insert(
        std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), m_store.clock().now()));
}

bool WorkspaceVoice::isVoicePopulated() const
{
    // The profile existing is not enough, since storing a decision or evidence can create one
    // before populatedAt is set.
    const VoiceProfile *profile = fetchVoiceProfile();
    return profile && profile->populatedAt();
}

void WorkspaceVoice::raiseRevision()
{
    // The new number differs from the old one, so the equality check in assignVoiceField() lets
    // the signal through.
    setVoiceRevision(m_voiceRevision + 1);
}

// Saving alone tells observers nothing. A caller must also raise the revision, either directly or
// by going on to replaceVoiceEvidence().
void WorkspaceVoice::saveVoice(QStringView category)
{
    saveWorkspace(m_store.modelContext(), category);
}

// Samples ---------------------------------------------------------------------

QList<VoiceSample *> WorkspaceVoice::voiceSamples() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return {};
    QList<VoiceSample *> samples = profile->samples();
    // Newest first; the stable sort leaves samples with the same time in the order the profile
    // lists them.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const VoiceSample *a, const VoiceSample *b) { return a->addedAt() > b->addedAt(); });
    return samples;
}

QString WorkspaceVoice::normalizedSampleText(const QString &text)
{
    // Trimmed before the cut, so that leading blank space does not use up part of the limit.
    const QString trimmed = text::trimmed(text);
    return text::truncated(trimmed, sampleTextLimit);
}

std::variant<VoiceSample *, VoiceSampleAddFailure>
WorkspaceVoice::addVoiceSample(const QString &text, const QString &title, const QString &workTypeRaw,
                               std::optional<Mode> mode, const std::optional<QString> &filename,
                               const std::optional<VoiceDetectors::Measurements> &measured)
{
    // Checked before the profile is asked for, so a blank text does not create a profile.
    const QString normalized = normalizedSampleText(text);
    if (normalized.isEmpty())
        return VoiceSampleAddFailure{VoiceSampleAddFailure::Kind::empty, 0};
    VoiceProfile *profile = fetchOrCreateVoiceProfile();
    if (!profile)
        return VoiceSampleAddFailure{VoiceSampleAddFailure::Kind::unreadable, 0};
    // Checked before the insert: a library already holding exactly sampleLimit samples takes no
    // more, and the failure carries that limit for the caller.
    if (profile->samples.size() >= VoiceProfile::sampleLimit)
        return VoiceSampleAddFailure{VoiceSampleAddFailure::Kind::libraryFull, VoiceProfile::sampleLimit};
    // A title that is not blank is kept as given. A blank one falls back on the filename, and
    // without a usable filename the title is empty.
    const QString givenTitle =
        text::isBlank(title) ? VoiceSample::titleFromFilename(filename).value_or(QString()) : title;
    auto *sample = m_store.modelContext().insert(std::make_unique<VoiceSample>(
        normalized, givenTitle, workTypeRaw, filename, modeRawOrUnsure(mode), profile, m_store.clock()));
    const QDateTime now = m_store.clock().now();
    // Set once, so later samples leave the time the profile was first populated as it was;
    // updatedAt moves with each addition.
    if (!profile->populatedAt())
        profile->populatedAt.set(now);
    profile->updatedAt.set(now);
    saveVoice(u"voice-sample");
    // Measurements passed in are used as they are, sparing a second measuring, so they must come
    // from this same text.
    const VoiceDetectors::Measurements measurements = measured ? *measured : sampleMeasurements(normalized);
    replaceVoiceEvidence({sampleSourceID(sample->id())}, sampleEvidence(*sample, measurements));
    startSampleReading(*sample);
    const QUuid sampleID = sample->id();
    // Runs from the event loop after this method has returned. It carries the ID and not the
    // pointer, because the sample may be removed before then; the lookup below then finds nothing
    // and no listening takes place.
    QMetaObject::invokeMethod(
        this,
        [this, sampleID, measurements] {
            if (const VoiceProfile *current = fetchVoiceProfile()) {
                if (const VoiceSample *added = sampleWithID(*current, sampleID))
                    listenToSample(*added, measurements);
            }
        },
        Qt::QueuedConnection);
    return sample;
}

void WorkspaceVoice::removeVoiceSample(const QUuid &sampleID)
{
    VoiceProfile *profile = fetchVoiceProfile();
    VoiceSample *sample = profile ? sampleWithID(*profile, sampleID) : nullptr;
    if (!sample)
        return;
    // The sample must not be touched after this; the steps below work from its ID.
    m_store.modelContext().remove(sample);
    profile->updatedAt.set(m_store.clock().now());
    saveVoice(u"voice-sample");
    // An empty list of items just removes what is filed under the source. Without this the deleted
    // sample would go on shaping the portrait.
    replaceVoiceEvidence({sampleSourceID(sampleID)}, {});
    schedulePortraitRefresh();
}

bool WorkspaceVoice::renameVoiceSample(const QUuid &sampleID, const QString &title)
{
    const QString trimmed = text::trimmed(title);
    if (trimmed.isEmpty())
        return false;
    VoiceProfile *profile = fetchVoiceProfile();
    VoiceSample *sample = profile ? sampleWithID(*profile, sampleID) : nullptr;
    if (!sample)
        return false;
    sample->title.set(trimmed);
    sample->updatedAt.set(m_store.clock().now());
    saveVoice(u"voice-sample");
    // A new title touches no evidence, so nothing else here would raise the revision.
    raiseRevision();
    return true;
}

void WorkspaceVoice::setVoiceSampleMode(const QUuid &sampleID, std::optional<Mode> mode)
{
    VoiceProfile *profile = fetchVoiceProfile();
    VoiceSample *sample = profile ? sampleWithID(*profile, sampleID) : nullptr;
    if (!sample)
        return;
    sample->modeRaw.set(modeRawOrUnsure(mode));
    sample->updatedAt.set(m_store.clock().now());
    // The mode is changed on the existing rows instead of measuring again, as the measurements do
    // not depend on it. Rows of other sources keep their mode.
    const QString sourceID = sampleSourceID(sampleID);
    for (VoiceEvidence *evidence : profile->evidence()) {
        if (evidence->sourceID() == sourceID)
            evidence->modeRaw.set(mode ? std::optional(rawValue(*mode)) : std::nullopt);
    }
    saveVoice(u"voice-sample");
    raiseRevision();
    schedulePortraitRefresh();
}

VoiceDetectors::Measurements WorkspaceVoice::sampleMeasurements(const QString &text)
{
    // The text is cleaned for measuring only; the sample keeps its stored text.
    return measured(WritingSampleImporter::cleanText(text), minimumWords);
}

std::vector<VoiceEvidenceItem> WorkspaceVoice::sampleEvidence(const VoiceSample &sample) const
{
    return sampleEvidence(sample, sampleMeasurements(sample.text()));
}

// Gives one item for each axis measured, all with the same time and the sample's mode, and an
// empty list when nothing could be measured.
std::vector<VoiceEvidenceItem> WorkspaceVoice::sampleEvidence(const VoiceSample &sample,
                                                              const VoiceDetectors::Measurements &measurements) const
{
    const std::optional<Mode> mode = sample.mode();
    const QDateTime now = m_store.clock().now();
    std::vector<VoiceEvidenceItem> items;
    for (const auto &[axis, measurement] : measurements)
        items.push_back(PortraitBuilder::sampleEvidence(measurement, mode, now, sample.id()));
    return items;
}

// Measures the stored text again and swaps the result in, so calling it twice does not double the
// sample's evidence.
void WorkspaceVoice::recordSampleEvidence(VoiceSample &sample)
{
    replaceVoiceEvidence({sampleSourceID(sample.id())}, sampleEvidence(sample));
}

void WorkspaceVoice::backfillSampleEvidence()
{
    VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return;
    // Gathered once before the loop. One row under a sample's source is enough to count it as
    // measured, so samples with evidence are not measured again.
    QSet<QString> measuredSources;
    for (const VoiceEvidence *evidence : profile->evidence())
        measuredSources.insert(evidence->sourceID());
    // A sample too short to measure has no evidence and gets none: it
    // changes nothing, launch after launch.
    for (VoiceSample *sample : profile->samples()) {
        if (measuredSources.contains(sampleSourceID(sample->id())))
            continue;
        std::vector<VoiceEvidenceItem> items = sampleEvidence(*sample);
        // replaceVoiceEvidence() saves and raises the revision even for an empty list, hence the
        // check.
        if (!items.empty())
            replaceVoiceEvidence({sampleSourceID(sample->id())}, items);
    }
}

// Evidence --------------------------------------------------------------------

std::vector<VoiceEvidenceItem> WorkspaceVoice::voiceEvidenceItems() const
{
    // Copies the whole list; sharedVoiceEvidenceItems() hands out the kept one without copying.
    return *sharedVoiceEvidenceItems();
}

std::shared_ptr<const std::vector<VoiceEvidenceItem>> WorkspaceVoice::sharedVoiceEvidenceItems() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return std::make_shared<const std::vector<VoiceEvidenceItem>>();
    const quint64 stamp = m_store.modelContext().changeStamp(VoiceEvidence::staticEntity());
    // The kept list is reused only while both the profile and the change stamp of the evidence
    // rows match. A change to the rows moves the stamp and forces a new read, while holders of the
    // older list keep it unchanged.
    if (m_evidenceRead && m_evidenceRead->profileID == profile->id() && m_evidenceRead->changeStamp == stamp)
        return m_evidenceRead->items;
    auto items = std::make_shared<std::vector<VoiceEvidenceItem>>();
    for (const VoiceEvidence *evidence : profile->evidence()) {
        // A row that yields no item is left out of the list but stays in the store.
        if (std::optional<VoiceEvidenceItem> item = evidence->item())
            items->push_back(std::move(*item));
    }
    m_evidenceRead = EvidenceRead{profile->id(), stamp, items};
    return items;
}

// Removes the rows filed under the given sources, then inserts the items, with one save for both.
// Items carry their own source ID and are not checked against the list: one filed under a source
// not named here is added beside the rows already there. If the profile cannot be read, nothing
// changes.
void WorkspaceVoice::replaceVoiceEvidence(const QStringList &sourceIDs, const std::vector<VoiceEvidenceItem> &items)
{
    store::Context &context = m_store.modelContext();
    VoiceProfile *profile = fetchOrCreateVoiceProfile();
    if (!profile)
        return;
    for (VoiceEvidence *evidence : profile->evidence()) {
        if (sourceIDs.contains(evidence->sourceID())) {
            evidence->profile.set(nullptr);
            context.remove(evidence);
        }
    }
    for (const VoiceEvidenceItem &item : items)
        context.insert(std::make_unique<VoiceEvidence>(QUuid::createUuid(), item, profile));
    profile->updatedAt.set(m_store.clock().now());
    saveVoice(u"voice-evidence");
    raiseRevision();
}

// Decisions -------------------------------------------------------------------

VoiceDecisions WorkspaceVoice::voiceDecisions() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    return profile ? profile->decisions() : VoiceDecisions();
}

// The change is made on a copy and then written back whole. `change` must therefore not call this
// method itself: the inner write would be overwritten by the outer copy. False means that nothing
// was stored; true is returned even when the change left the decisions as they were.
bool WorkspaceVoice::updateVoiceDecisions(const std::function<void(VoiceDecisions &)> &change)
{
    VoiceProfile *profile = fetchOrCreateVoiceProfile();
    if (!profile)
        return false;
    VoiceDecisions decisions = profile->decisions();
    change(decisions);
    if (!profile->setDecisions(decisions)) {
        qWarning("[Voice] The stored Voice Lab decisions no longer read and could not be kept aside; "
                 "they were left as they are and the change was not made.");
        return false;
    }
    profile->updatedAt.set(m_store.clock().now());
    saveVoice(u"voice-decisions");
    raiseRevision();
    return true;
}

void WorkspaceVoice::markVoicePopulated()
{
    VoiceProfile *profile = fetchOrCreateVoiceProfile();
    // Only the first call has an effect; later ones neither save nor raise the revision.
    if (!profile || profile->populatedAt())
        return;
    profile->populatedAt.set(m_store.clock().now());
    saveVoice(u"voice-populated");
    raiseRevision();
}

// The sitting -----------------------------------------------------------------

void WorkspaceVoice::recordPairAnswer(const QString &pairID, const VoiceDecisions::SittingProgress::PairAnswer &answer)
{
    // Keyed by pair, so answering the same pair again replaces the earlier answer.
    updateVoiceDecisions([&](VoiceDecisions &d) { d.sitting.pairAnswers[pairID] = answer; });
}

void WorkspaceVoice::storeSittingRewrite(const QString &sourceID, const QString &rewrite)
{
    updateVoiceDecisions([&](VoiceDecisions &d) {
        d.sitting.paragraphs[sourceID] = rewrite;
        // Writing a paragraph takes back an earlier pass, so the step does not count as skipped
        // while it holds a rewrite.
        d.sitting.paragraphsPassed = false;
    });
}

void WorkspaceVoice::keepSmallPage(const QString &text)
{
    updateVoiceDecisions([&](VoiceDecisions &d) {
        d.sitting.smallPage = text;
        d.sitting.smallPagePassed = false;
    });
}

void WorkspaceVoice::recordRefusals(const std::set<QString> &refusalIDs)
{
    updateVoiceDecisions([&](VoiceDecisions &d) {
        // Replaces the whole set. An empty one clears earlier refusals and still marks the step as
        // done.
        d.wonts = refusalIDs;
        d.sitting.refusalsDone = true;
    });
}

void WorkspaceVoice::storeReserveQueue(const QStringList &pairIDs)
{
    updateVoiceDecisions([&](VoiceDecisions &d) { d.sitting.reserveQueue = pairIDs; });
}

void WorkspaceVoice::markVoiceSourceRead(const QString &sourceID)
{
    updateVoiceDecisions([&](VoiceDecisions &d) { d.modelReadSources.insert(sourceID); });
}

bool WorkspaceVoice::keepSittingParagraph(const QString &rewrite, const VoiceSittingContent::ParagraphSource &source)
{
    storeSittingRewrite(source.id, rewrite);
    const QDateTime now = m_store.clock().now();
    std::vector<VoiceEvidenceItem> items;
    // The rewrite is stored either way, but it counts as evidence only when at least half of it is
    // new against the source. A fraction of 0.5 is measured; 0.4 gives no items, and the method
    // returns false.
    if (newSentenceFraction(rewrite, source.text) >= 0.5) {
        for (const auto &[axis, measurement] : measured(rewrite, minimumWords))
            items.push_back(PortraitBuilder::paragraphEvidence(measurement, source, now));
    }
    // Done even with no items, so that evidence from an earlier rewrite of this paragraph does not
    // outlive it.
    replaceVoiceEvidence({QStringLiteral("sitting-paragraph-") + source.id}, items);
    return !items.empty();
}

void WorkspaceVoice::passSittingParagraphs()
{
    updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.paragraphsPassed = true; });
}

void WorkspaceVoice::passSmallPage()
{
    updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.smallPagePassed = true; });
}

void WorkspaceVoice::planReservePairs()
{
    // The portrait is built from what is stored at this moment, so answers and rewrites must be
    // recorded before the reserve pairs are planned.
    const VoiceDecisions decisions = voiceDecisions();
    const PortraitBuilder::Portrait portrait =
        PortraitBuilder::build(voiceEvidenceItems(), decisions, m_store.clock().now());
    storeReserveQueue(PortraitBuilder::reservePairIDs(decisions.sitting, portrait));
}

void WorkspaceVoice::finishSitting(const QDateTime &finishedAt)
{
    markVoicePopulated();
    // Queued, so the refresh begins after the finish time and the gap below are stored. With
    // neither a reader nor a writer there is nothing to ask, and no refresh is queued.
    if (m_store.voicePieceReader() || m_store.voicePortraitWriter())
        QMetaObject::invokeMethod(
            this, [this] { refreshVoicePortrait(); }, Qt::QueuedConnection);
    const std::optional<PortraitBuilder::Gap> gap =
        PortraitBuilder::build(voiceEvidenceItems(), voiceDecisions(), m_store.clock().now()).largestGap();
    updateVoiceDecisions([&](VoiceDecisions &d) {
        // Finishing again keeps the first finish time, and a gap already being followed is not
        // replaced by the largest one found now.
        if (!d.sitting.finishedAt)
            d.sitting.finishedAt = finishedAt;
        if (gap && !d.activeGap)
            d.activeGap = VoiceDecisions::GapState{gap->axis, gap->mode, VoiceDecisions::GapState::Stage::listening,
                                                   false, finishedAt};
    });
}

void WorkspaceVoice::addAdmiredPassage(const QString &text, const QString &author)
{
    const QString trimmed = text::trimmed(text);
    if (trimmed.isEmpty())
        return;
    // Built once, outside the change, so that the stored passage, its evidence and the queued
    // reading all share one ID.
    const VoiceDecisions::AdmiredPassage passage{QUuid::createUuid(), trimmed, text::trimmed(author),
                                                 m_store.clock().now()};
    updateVoiceDecisions([&](VoiceDecisions &d) { d.admired.push_back(passage); });
    markVoicePopulated();
    const QDateTime now = m_store.clock().now();
    std::vector<VoiceEvidenceItem> items;
    for (const auto &[axis, measurement] : measured(trimmed, minimumWords))
        items.push_back(PortraitBuilder::admiredEvidence(measurement, now, passage.id));
    replaceVoiceEvidence({admiredSourceID(passage.id)}, items);
    QMetaObject::invokeMethod(
        this,
        [this, passage] {
            const QUuid id = passage.id;
            readVoicePiece(VoicePiece{VoicePiece::Admired{passage.author}, passage.text, std::nullopt},
                           admiredSourceID(id), std::nullopt, [self = QPointer(this), id] {
                               // This check can be called after the voice object is gone, hence
                               // the guarded pointer. It answers whether the passage is still
                               // among the admired ones, reading the decisions anew because it may
                               // have been removed since the reading was queued.
                               if (!self)
                                   return false;
                               const VoiceDecisions d = self->voiceDecisions();
                               return std::any_of(d.admired.begin(), d.admired.end(),
                                                  [&](const VoiceDecisions::AdmiredPassage &p) { return p.id == id; });
                           });
        },
        Qt::QueuedConnection);
}

void WorkspaceVoice::removeAdmiredPassage(const QUuid &passageID)
{
    updateVoiceDecisions([&](VoiceDecisions &d) {
        std::erase_if(d.admired, [&](const VoiceDecisions::AdmiredPassage &p) { return p.id == passageID; });
    });
    // The passage lives in the decisions and its measurements in the evidence, so both must be
    // cleared; removing the passage alone would leave its marks in the portrait.
    replaceVoiceEvidence({admiredSourceID(passageID)}, {});
    schedulePortraitRefresh();
}

void WorkspaceVoice::setVerdict(VoiceAxis axis, std::optional<Mode> mode, std::optional<VoiceVerdict> verdict)
{
    const QString key = VoiceDecisions::verdictKey(axis, mode);
    updateVoiceDecisions([&](VoiceDecisions &d) {
        // No verdict erases the override for this axis and mode instead of storing an empty one.
        if (verdict)
            d.verdictOverrides[key] = *verdict;
        else
            d.verdictOverrides.erase(key);
    });
}

void WorkspaceVoice::leaveActiveGap()
{
    updateVoiceDecisions([](VoiceDecisions &d) {
        if (!d.activeGap)
            return;
        // The key is taken from the gap before the gap is cleared. The verdict "leave" stays
        // behind as the record that this axis and mode was set aside.
        d.verdictOverrides[VoiceDecisions::verdictKey(d.activeGap->axis, d.activeGap->mode)] = VoiceVerdict::leave;
        d.activeGap.reset();
    });
}

void WorkspaceVoice::setBriefTravels(bool travels)
{
    updateVoiceDecisions([&](VoiceDecisions &d) { d.briefTravels = travels; });
}

VoiceLabPresentation::NextStep WorkspaceVoice::voiceLabNextStep() const
{
    // Counts as busy while the portrait is being written or at least one piece is being read.
    return VoiceLabPresentation::nextStep(voiceDecisions(),
                                          m_voicePortraitInFlight || !m_voicePiecesInFlight.isEmpty());
}

void WorkspaceVoice::dismissVoiceLabIntro()
{
    updateVoiceDecisions([](VoiceDecisions &d) { d.introDismissed = true; });
}

void WorkspaceVoice::resetPortrait()
{
    VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return;
    // Comes first because it can refuse: returning here leaves the evidence, the reading and the
    // running work as they were.
    if (!profile->setDecisions(VoiceDecisions())) {
        qWarning("[Voice] The stored Voice Lab decisions could not be kept aside; the portrait was not started over.");
        return;
    }
    // Readings, refresh runs and portrait writes still out were asked from
    // the old material: their answers store nothing, and the refresh waiting
    // to start never does.
    ++m_resetGeneration;
    if (m_portraitRefreshTask)
        *m_portraitRefreshTask = true;
    setVoiceRefreshProgress(std::nullopt);
    store::Context &context = m_store.modelContext();
    for (VoiceEvidence *evidence : profile->evidence()) {
        evidence->profile.set(nullptr);
        context.remove(evidence);
    }
    profile->setReading(std::nullopt);
    profile->updatedAt.set(m_store.clock().now());
    saveVoice(u"voice-reset");
    raiseRevision();
    setVoicePiecesFailed({});
    setVoicePortraitFailed(false);
    setVoiceBlindRound(std::nullopt);
    // The samples themselves survive the reset and are measured again from their stored text. This
    // must follow the removal above, or the new rows would be deleted with the old ones. Evidence
    // from the sitting, corrections and admired passages does not come back.
    for (VoiceSample *sample : profile->samples())
        recordSampleEvidence(*sample);
}

void WorkspaceVoice::markDraftNotInMyVoice(const QUuid &draftID, const QUuid &projectID)
{
    const QList<Draft *> drafts = m_store.modelContext().fetch<Draft>();
    const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const Draft *d) { return d->id() == draftID; });
    if (found == drafts.end())
        return;
    (*found)->notInMyVoice.set(true);
    saveVoice(u"voice-draft");
    // Evidence from drafts is filed under the project, not the draft, so rejecting one draft drops
    // everything held under that project's source.
    replaceVoiceEvidence({detail::projectSourceID(projectID)}, {});
    schedulePortraitRefresh();
}

void WorkspaceVoice::recordLastLearned(const Project &project, const Draft &draft)
{
    // Title and time are copied, so renaming the project or deleting the draft later does not
    // change what is shown as last learned.
    const VoiceDecisions::LearnedFrom learned{project.title(), draft.createdAt()};
    updateVoiceDecisions([&](VoiceDecisions &d) { d.lastLearned = learned; });
}

// The mirror and corrections --------------------------------------------------

void WorkspaceVoice::storeCorrection(VoiceAxis axis, double position, const QStringList &sentences)
{
    // The source ID holds the axis alone, so there is one correction per axis. A second one
    // replaces the first instead of adding another item of weight 10.0 beside it.
    const QString sourceID = QStringLiteral("correction-") + rawValue(axis);
    VoiceEvidenceItem item;
    item.kind = VoiceEvidenceItem::Kind::reach;
    item.source = VoiceEvidenceItem::Source::ownSentence;
    item.axis = axis;
    item.position = position;
    item.weight = 10.0;
    item.recordedAt = m_store.clock().now();
    item.sourceID = sourceID;
    item.sentences = sentences;
    replaceVoiceEvidence({sourceID}, {item});
}

bool WorkspaceVoice::placeOwnSentence(VoiceAxis axis, const QString &sentence)
{
    const QString trimmed = text::trimmed(sentence);
    if (scoring(axis) != VoiceAxisScoring::detected)
        return false;
    // A minimum of one word lets a short sentence be measured. The axis may still be missing from
    // the result; then nothing is stored and an earlier correction on this axis stays.
    const VoiceDetectors::Measurements measurements = measured(trimmed, 1);
    const auto found = measurements.find(axis);
    if (found == measurements.end())
        return false;
    storeCorrection(axis, found->second.position, {trimmed});
    return true;
}

// Stores the position of the write mark as a reach correction, which puts the reach where the
// writing already is. The mode only picks the mark; the correction is stored for the axis without
// it. With no write mark nothing changes, and an active gap stays.
void WorkspaceVoice::moveReachToWrite(VoiceAxis axis, std::optional<Mode> mode)
{
    const std::optional<PortraitBuilder::Mark> mark =
        PortraitBuilder::build(voiceEvidenceItems(), voiceDecisions(), m_store.clock().now()).writeMark(axis, mode);
    if (!mark)
        return;
    storeCorrection(axis, mark->position, {});
    dropActiveGapOnAxis(axis);
}

void WorkspaceVoice::dropActiveGapOnAxis(VoiceAxis axis)
{
    updateVoiceDecisions([&](VoiceDecisions &d) {
        // Only the axis is compared, so a gap on this axis is dropped whatever its mode; a gap on
        // another axis stays.
        if (d.activeGap && d.activeGap->axis == axis)
            d.activeGap.reset();
    });
}

void WorkspaceVoice::rejectMirrorDraft()
{
    const std::optional<VoiceDecisions::MirrorFinding> finding = voiceDecisions().pendingFinding;
    if (!finding)
        return;
    // A finding that came from a sample removes that sample; otherwise the draft is marked as not
    // in the writer's voice. `finding` is a copy, so it stays valid while these calls rewrite the
    // decisions.
    if (finding->sampleID)
        removeVoiceSample(*finding->sampleID);
    else
        markDraftNotInMyVoice(finding->draftID, finding->projectID);
    dismissMirrorFinding();
}

void WorkspaceVoice::admireNotWrite()
{
    const std::optional<VoiceDecisions::MirrorFinding> finding = voiceDecisions().pendingFinding;
    if (!finding)
        return;
    moveReachToWrite(finding->axis, finding->mode);
    // Clears the finding without dismissing it: a gap that is still active keeps its stage and its
    // confirmation.
    clearMirrorFinding();
}

bool WorkspaceVoice::placeMirrorSentence(const QString &sentence)
{
    const std::optional<VoiceDecisions::MirrorFinding> finding = voiceDecisions().pendingFinding;
    // When the sentence cannot be placed the finding stays pending, so another sentence can be
    // tried.
    if (!finding || !placeOwnSentence(finding->axis, sentence))
        return false;
    dismissMirrorFinding();
    return true;
}

void WorkspaceVoice::followMirrorGap()
{
    // The stage and the finding change in one update, so observers do not see the gap moved on
    // with its finding still pending.
    updateVoiceDecisions([](VoiceDecisions &d) {
        if (d.activeGap)
            d.activeGap->stage = VoiceDecisions::GapState::Stage::thread;
        d.pendingFinding.reset();
    });
}

void WorkspaceVoice::leaveMirrorGap()
{
    // Does what leaveActiveGap() does and drops the finding in the same save; the finding goes
    // even when no gap is active.
    updateVoiceDecisions([](VoiceDecisions &d) {
        if (d.activeGap)
            d.verdictOverrides[VoiceDecisions::verdictKey(d.activeGap->axis, d.activeGap->mode)] = VoiceVerdict::leave;
        d.activeGap.reset();
        d.pendingFinding.reset();
    });
}

void WorkspaceVoice::dismissMirrorFinding()
{
    updateVoiceDecisions([](VoiceDecisions &d) {
        // Sends the gap back to listening and takes away its confirmation, so it stays active but
        // has to be confirmed afresh.
        if (d.activeGap) {
            d.activeGap->stage = VoiceDecisions::GapState::Stage::listening;
            d.activeGap->confirmed = false;
        }
        d.pendingFinding.reset();
    });
}

// Touches the finding alone; use dismissMirrorFinding() when the gap should return to listening as
// well.
void WorkspaceVoice::clearMirrorFinding()
{
    updateVoiceDecisions([](VoiceDecisions &d) { d.pendingFinding.reset(); });
}

// Observed fields -------------------------------------------------------------

void WorkspaceVoice::setVoiceRevision(qint64 revision)
{
    assignVoiceField(m_voiceRevision, revision, [this] { emit voiceRevisionChanged(); });
}

void WorkspaceVoice::setVoicePortraitInFlight(bool inFlight)
{
    assignVoiceField(m_voicePortraitInFlight, inFlight, [this] { emit voicePortraitInFlightChanged(); });
}

void WorkspaceVoice::setVoicePortraitDirty(bool dirty)
{
    assignVoiceField(m_voicePortraitDirty, dirty, [this] { emit voicePortraitDirtyChanged(); });
}

void WorkspaceVoice::setVoicePiecesInFlight(const QSet<QString> &sourceIDs)
{
    // Takes the whole set, so a caller adding or dropping one source must pass the full new set.
    // Passing an equal set is silent.
    assignVoiceField(m_voicePiecesInFlight, sourceIDs, [this] { emit voicePiecesInFlightChanged(); });
}

void WorkspaceVoice::setVoicePiecesFailed(const QSet<QString> &sourceIDs)
{
    assignVoiceField(m_voicePiecesFailed, sourceIDs, [this] { emit voicePiecesFailedChanged(); });
}

void WorkspaceVoice::setVoicePortraitFailed(bool failed)
{
    assignVoiceField(m_voicePortraitFailed, failed, [this] { emit voicePortraitFailedChanged(); });
}

void WorkspaceVoice::setVoiceRefreshProgress(const std::optional<Progress> &progress)
{
    // None stands for no progress to show, which is what a reset sets.
    assignVoiceField(m_voiceRefreshProgress, progress, [this] { emit voiceRefreshProgressChanged(); });
}

void WorkspaceVoice::setVoiceLabDestination(const std::optional<VoiceLabDestination> &destination)
{
    assignVoiceField(m_voiceLabDestination, destination, [this] { emit voiceLabDestinationChanged(); });
}

void WorkspaceVoice::setVoiceBlindRound(const std::optional<VoiceBlindRound> &round)
{
    assignVoiceField(m_voiceBlindRound, round, [this] { emit voiceBlindRoundChanged(); });
}

} // namespace scrivet
