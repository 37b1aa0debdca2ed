// Listening to the writer's new material: a saved draft or a new sample is
// measured, stored as evidence, read by the model and compared with the one
// gap the Voice Lab listens for.

#include "workspace/WorkspaceVoice.h"

#include "llm/MappedFuture.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"
#include "voice/engine/HedgeJudging.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voice/engine/WritingSampleImporter.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice_p.h"

#include <QPointer>
#include <cmath>

namespace scrivet {

namespace {

using Stage = VoiceDecisions::GapState::Stage;
using Kept = std::vector<std::pair<QString, double>>;

// The word minimum is left to the caller: whole drafts use minimumWords, while single sentences
// are measured with a minimum of 1.
VoiceDetectors::Measurements listenedMeasurements(const QString &text, qint64 minimumWords)
{
    return VoiceDetectors::measure(text, VoiceCeiling::sharedScorer(), minimumWords);
}

// The sentences of the text outside quotations that sit on the write side of
// the midpoint between write and reach.
Kept sentencesOnWriteSide(const QString &text, VoiceAxis axis, double reach, double write)
{
    // With reach 70 and write 40 the midpoint is 55: a sentence at 50 is kept, one at 60 is not.
    // With reach 30 and write 60 the midpoint is 45 and sentences above it are kept. One exactly
    // on the midpoint is dropped either way.
    const double midpoint = (reach + write) * 0.5;
    Kept kept;
    // Quotations go before the text is split, so another person's words are not held against the
    // writer.
    const QString plain = VoiceDetectors::stripQuotations(text);
    for (const QString &paragraph : plain.split(QStringLiteral("\n\n"))) {
        for (const QString &sentence : splitIntoSentences(paragraph).sentences) {
            // Each sentence is measured alone, with a minimum of one word, since the usual twenty
            // would discard most short sentences. One that gives no reading on the axis is
            // skipped.
            const VoiceDetectors::Measurements alone = listenedMeasurements(sentence, 1);
            const auto found = alone.find(axis);
            if (found == alone.end())
                continue;
            const double p = found->second.position;
            if (reach > write ? p < midpoint : p > midpoint)
                kept.emplace_back(sentence, p);
        }
    }
    return kept;
}

// What the pass heard, before the hedge judge has set justified hedges aside.
struct Hearing {
    // A copy of the gap as it stood when listening began, compared with the stored one before
    // anything is written.
    VoiceDecisions::GapState gap;
    // The position of the whole piece on the gap's axis, while reach and write below come from the
    // portrait.
    double measuredAt = 0;
    double reach = 0;
    double write = 0;
    Kept kept;
};

} // namespace

// Turns one measured axis of a draft into a write item. The draft's version goes along with the
// source id, and the sentences that drove the measurement are kept as its examples.
VoiceEvidenceItem WorkspaceVoice::draftEvidenceItem(const VoiceDetectors::Measurement &measurement,
                                                    std::optional<Mode> mode, const QDateTime &recordedAt,
                                                    const QString &sourceID, const Draft &draft)
{
    VoiceEvidenceItem item;
    item.kind = VoiceEvidenceItem::Kind::write;
    item.source = VoiceEvidenceItem::Source::draft;
    item.axis = measurement.axis;
    item.mode = mode;
    item.position = measurement.position;
    item.weight = 1.0;
    item.recordedAt = recordedAt;
    item.sourceID = sourceID;
    item.sourceVersion = draft.version();
    item.sentences = measurement.drivers;
    return item;
}

QFuture<void> WorkspaceVoice::listenToSample(const VoiceSample &sample)
{
    return listenToSample(sample, sampleMeasurements(sample.text()));
}

QFuture<void> WorkspaceVoice::listenToSample(const VoiceSample &sample,
                                             const VoiceDetectors::Measurements &measurements)
{
    // No measurements means the text was too short, so there is nothing to compare with the gap.
    if (measurements.empty())
        return detail::finishedFuture();
    const QString cleaned = WritingSampleImporter::cleanText(sample.text());
    // A sample has no project or draft, so its own id fills both places with version 0. The last
    // field, left empty for drafts, marks the source as a sample.
    const ListenedSource source{sample.id(), sample.id(), 0, sample.displayTitle(), sample.addedAt(), sample.id()};
    return listenForActiveGap(cleaned, sample.mode(), measurements, source, m_store.clock().now());
}

// Stores the draft's quick measures right away, then waits for the background model work to clear
// before starting the model reading and the gap comparison. The future follows the comparison, not
// the reading.
QFuture<void> WorkspaceVoice::listenToDraft(const Project &project, const Draft &draft, const QDateTime &time)
{
    if (draft.notInMyVoice())
        return detail::finishedFuture();
    // Measuring needs the shared word list. Until that is read, the work is put off and starts
    // again from the ids.
    if (!VoiceCeiling::sharedScorerRead().isFinished())
        return listenToDraftOnceListRead(project.id(), draft.id(), time);
    const QString text = detail::writersOwnText(project, draft);
    const std::optional<Mode> mode = detail::listeningMode(project);
    const VoiceDetectors::Measurements measurements = listenedMeasurements(text, minimumWords);
    if (measurements.empty())
        return detail::finishedFuture();
    const QString sourceID = detail::projectSourceID(project.id());
    std::vector<VoiceEvidenceItem> items;
    for (const auto &[axis, measurement] : measurements)
        items.push_back(draftEvidenceItem(measurement, mode, time, sourceID, draft));
    // The source id belongs to the project, so these items replace those of any earlier draft of
    // the same piece instead of adding to them.
    replaceVoiceEvidence({sourceID}, items);
    // Noted before the reading starts, because a late reading is matched against the draft
    // recorded here.
    m_listenedDrafts.insert(sourceID, draft.id());
    recordLastLearned(project, draft);

    const ListenedSource source{project.id(),    draft.id(),        draft.version(),
                                project.title(), draft.createdAt(), std::nullopt};
    // Plain values are copied for the callback, which may run after the project and draft
    // references have ceased to be valid.
    const qint64 version = draft.version();
    const QUuid draftID = draft.id();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    detail::whenFinished(m_store.backgroundLLM().waitUntilClear(), this,
                         [this, done, text, mode, measurements, source, sourceID, version, draftID, time] {
                             // The returned future is deliberately not waited for; the reading
                             // runs on beside the gap comparison.
                             readListenedDraft(text, mode, sourceID, version, draftID);
                             detail::whenFinished(listenForActiveGap(text, mode, measurements, source, time), this,
                                                  [done] { done->finish(); });
                         });
    return done->future();
}

QFuture<void> WorkspaceVoice::listenToDraftOnceListRead(const QUuid &projectID, const QUuid &draftID,
                                                        const QDateTime &time)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Both objects are fetched again by id, since either may have been deleted during the wait.
    // The second call to listenToDraft then passes the word list check and repeats its other
    // checks on the current draft.
    whenFinished(this, VoiceCeiling::sharedScorerRead(), [this, done, projectID, draftID, time] {
        const Project *project = m_store.modelContext().object<Project>(projectID);
        const Draft *draft = m_store.modelContext().object<Draft>(draftID);
        if (!project || !draft) {
            done->finish();
            return;
        }
        detail::whenFinished(listenToDraft(*project, *draft, time), this, [done] { done->finish(); });
    });
    return done->future();
}

// Compares a piece with the active gap and stores a finding. It leaves without a trace unless the
// gap is in its listening stage, the mode fits, the piece was measured on the gap's axis, and the
// portrait has both a reach and a write mark there.
QFuture<void> WorkspaceVoice::listenForActiveGap(const QString &text, std::optional<Mode> mode,
                                                 const VoiceDetectors::Measurements &measurements,
                                                 const ListenedSource &source, const QDateTime &now)
{
    const VoiceDecisions decisions = voiceDecisions();
    if (!decisions.activeGap || decisions.activeGap->stage != Stage::listening)
        return detail::finishedFuture();
    const VoiceDecisions::GapState gap = *decisions.activeGap;
    // A gap tied to a mode hears only pieces of that mode; one without a mode hears them all.
    if (gap.mode && mode != gap.mode)
        return detail::finishedFuture();
    const auto measurement = measurements.find(gap.axis);
    if (measurement == measurements.end())
        return detail::finishedFuture();
    const std::vector<VoiceEvidenceItem> evidence = voiceEvidenceItems();
    // listenToDraft replaces its evidence before coming here, so for a draft the write mark
    // already takes the new measures into account.
    const PortraitBuilder::Portrait portrait = PortraitBuilder::build(evidence, decisions, m_store.clock().now());
    const auto reach = portrait.reach.find(gap.axis);
    const std::optional<PortraitBuilder::Mark> write = portrait.writeMark(gap.axis, gap.mode);
    if (reach == portrait.reach.end() || !write)
        return detail::finishedFuture();
    Hearing hearing{gap, measurement->second.position, reach->second.position, write->position, {}};
    hearing.kept = sentencesOnWriteSide(text, gap.axis, hearing.reach, hearing.write);

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Everything is captured by value, as this may run long after the function has returned. Both
    // paths below end in it, with or without the judge's notes.
    const auto conclude = [this, done, hearing, source, now](std::vector<VoiceDecisions::JustifiedNote> leftAlone) {
        Kept kept;
        for (const auto &entry : hearing.kept) {
            // Notes are matched by the exact sentence text, so a note whose sentence differs in
            // any character excuses nothing.
            const bool justified = std::any_of(leftAlone.begin(), leftAlone.end(),
                                               [&](const auto &note) { return note.sentence == entry.first; });
            if (!justified)
                kept.push_back(entry);
        }
        const double h = hearing.reach;
        const bool fallsShort = h > hearing.write ? hearing.measuredAt < h : hearing.measuredAt > h;
        // The gap shows only if the piece misses the reach by at least 15 and an unexcused
        // sentence remains. With reach 70 and write 40, a piece at 50 shows it, one at 60 is too
        // close, and one at 80 is past the reach and does not fall short.
        const bool shows = fallsShort && std::abs(hearing.measuredAt - h) >= 15 && !kept.empty();

        VoiceDecisions::MirrorFinding finding;
        finding.outcome = shows ? VoiceDecisions::MirrorFinding::Outcome::confirmed
                                : VoiceDecisions::MirrorFinding::Outcome::disconfirmed;
        finding.axis = hearing.gap.axis;
        finding.mode = hearing.gap.mode;
        finding.projectID = source.projectID;
        finding.draftID = source.draftID;
        finding.draftVersion = source.draftVersion;
        finding.pieceTitle = source.title;
        finding.draftDate = source.date;
        // Only a confirmed finding quotes the piece; a disconfirmed one leaves these sentences
        // empty.
        if (shows) {
            if (const auto split = PortraitBuilder::splitAtMedian(kept, h)) {
                finding.wrote = split->first;
                finding.others = split->second;
            }
        }
        if (const auto example = PortraitBuilder::exampleSentence(hearing.gap.axis, voiceEvidenceItems(), h)) {
            finding.chose = example->first;
            finding.choseIsWritersOwn = example->second;
        }
        finding.leftAlone = std::move(leftAlone);
        finding.sampleID = source.sampleID;

        // The finding is about the gap heard at the start; a gap changed
        // while the judge was asked is left to its own listening.
        const std::optional<VoiceDecisions::GapState> active = voiceDecisions().activeGap;
        if (active && active->axis == hearing.gap.axis && active->mode == hearing.gap.mode &&
            active->stage == Stage::listening) {
            updateVoiceDecisions([&](VoiceDecisions &d) {
                // The update makes its own read of the decisions, so the gap is checked again
                // before it is changed.
                if (!d.activeGap)
                    return;
                d.pendingFinding = finding;
                // A confirmed gap moves on to the mirror stage and a disconfirmed one is closed.
                // The finding is stored in both cases, and either way the gap stops listening, so
                // the next piece does not overwrite this result.
                if (shows) {
                    d.activeGap->stage = Stage::mirror;
                    d.activeGap->confirmed = true;
                    d.activeGap->updatedAt = now;
                } else {
                    d.activeGap.reset();
                }
            });
        }
        // Reached even when the gap has changed and nothing was stored, so a waiting caller is
        // always released.
        done->finish();
    };

    const std::shared_ptr<HedgeJudging> judge = m_store.hedgeJudge();
    // The judge is asked only about hedges, and only when there are sentences to judge. Otherwise
    // the conclusion is drawn at once with no notes.
    if (gap.axis != VoiceAxis::hedgedCommitted || !judge || hearing.kept.empty()) {
        conclude({});
        return done->future();
    }
    QStringList sentences;
    for (const auto &entry : hearing.kept)
        sentences.append(entry.first);
    using Notes = std::vector<VoiceDecisions::JustifiedNote>;
    QFuture<Notes> judged =
        mappedFuture(judge->judgeHedges(sentences, text), this, [](const Notes &notes) { return notes; });
    // A failed judgement counts as no notes: every kept sentence then stands, and the finding is
    // still made.
    detail::whenSettled<Notes>(judged, this,
                               [conclude](std::optional<Notes> notes) { conclude(notes.value_or(Notes{})); });
    return done->future();
}

} // namespace scrivet
