/*
 * Files a finished reading in two places: a record file that holds the letter, and store objects
 * that hold the verdict, findings and confirmations. The steps run in the order `prepare`,
 * `writeRecord`, `insert`, then a save by the caller; `persist` does all four in one call. A
 * `Filing` carries the state between them, including the re-anchored aggregate and a draft not yet
 * in the store. The same id names the record and the `CritiqueResult`, which also keeps the file's
 * relative path.
 */
#include "critique/engine/CritiquePersistence.h"

#include "app/CritiqueResultStore.h"
#include "app/FileError.h"
#include "core/Clock.h"
#include "core/JsonError.h"
#include "core/Uuid.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiqueReanchor.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <algorithm>

namespace scrivet::CritiquePersistence {

namespace {

// When several live drafts hold the same text, the newest wins. The match is exact, so a
// difference in whitespace alone counts as another text.
Draft *liveDraftHolding(const Project &project, const QString &body)
{
    QList<Draft *> drafts = project.liveDrafts();
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->createdAt() > b->createdAt(); });
    const auto found = std::find_if(drafts.begin(), drafts.end(), [&body](Draft *d) { return d->body() == body; });
    return found == drafts.end() ? nullptr : *found;
}

// A stored phase that matches no `Phase` is read as discovery.
Phase currentPhase(const Project &project)
{
    return enumFromRaw<Phase>(project.currentPhaseRaw()).value_or(Phase::discovery);
}

// The new version for the text read, numbered as the project stands when
// it is inserted.
void numberVersion(Draft &draft, const Reading &reading, Project &project)
{
    // Runs while the draft is still outside the project, so the next version and the latest draft
    // are worked out from the earlier drafts alone.
    draft.version.set(project.nextDraftVersion(reading.promptID));
    draft.promptID.set(reading.promptID);
    // The latest draft of the same prompt becomes the parent and hands on its `notInMyVoice` flag.
    // A first version has no parent and starts with the flag off.
    Draft *parent = project.latestDraft(reading.promptID);
    draft.parentVersion.set(parent ? std::optional(parent->version()) : std::nullopt);
    draft.notInMyVoice.set(parent ? parent->notInMyVoice() : false);
    draft.visitedPhasesRaw.set(Draft::encodeVisitedPhases({currentPhase(project)}));
}

// `aggregate` is the re-anchored one from the filing, not the one inside `reading`. The letter is
// stored through this record alone; `insert` does not copy it to the `CritiqueResult`.
CritiqueRecord recordOf(const QUuid &id, const QUuid &draftID, const Reading &reading,
                        const CritiqueAggregate &aggregate)
{
    CritiqueRecord record;
    record.id = id;
    record.draftID = draftID;
    record.createdAt = reading.createdAt;
    record.openingHook = aggregate.openingHook;
    record.disengagementParagraph = aggregate.disengagementParagraph;
    record.disengagementReason = aggregate.disengagementReason;
    record.centralArgument = aggregate.centralArgument;
    record.recipientSimulation = aggregate.recipientSimulation;
    record.numericScore = aggregate.numericScore;
    record.fullCritiqueMarkdown = aggregate.fullCritique;
    return record;
}

// Strips both ends and leaves punctuation inside the text alone: "(none)." becomes "none". Text
// made only of punctuation comes back empty, because the two indexes meet.
QString trimmedOfPunctuation(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).isPunct())
        ++from;
    while (to > from && text.at(to - 1).isPunct())
        --to;
    return text.mid(from, to - from);
}

} // namespace

bool isCutOff(const CritiqueAggregate &aggregate)
{
    // Open findings give false whatever the letter looks like. A letter that did close still
    // counts as cut off when the stop reason is "max_tokens".
    return aggregate.findingsClosed &&
        (!aggregate.fullCritiqueClosed || aggregate.stopReason == QStringLiteral("max_tokens"));
}

std::vector<CritiqueRubricLine> storedRubricLines(const QList<CritiqueRubricLine> &lines,
                                                  const QStringList &briefLevels)
{
    std::vector<CritiqueRubricLine> stored;
    // Each line is a copy, so the changes below do not reach the caller's list.
    for (CritiqueRubricLine line : lines) {
        // A level that matches none of the brief's levels is stored as the reading wrote it.
        if (const std::optional<QString> level = CritiqueRubricLine::matchLevel(line.level, briefLevels))
            line.level = *level;
        // Case and outer punctuation are ignored, so "None." is cleared while "none yet" is kept.
        if (trimmedOfPunctuation(line.nextLevel.toLower()) == u"none")
            line.nextLevel.clear();
        stored.push_back(line);
    }
    return stored;
}

Outcome persist(const Reading &reading, Project &project, store::Context &context, const CritiqueResultStore &store,
                const Clock &clock)
{
    Filing filing = prepare(reading, project);
    // The file first: when it cannot be written, nothing is inserted.
    const QString relativePath = writeRecord(filing.record, store);
    // Only adds objects to the context; the one save below covers the draft, the reading and
    // everything attached to it.
    const Outcome outcome = insert(filing, relativePath, project, context, clock);
    if (context.save())
        return outcome;
    // Nothing is undone: the reading is owed to the store, not refused.
    const store::StoreError error = context.lastSaveError().value_or(store::StoreError());
    // The id lets the caller recognise the reading that is still pending in the context.
    throw CritiquePersistError(error.description(), error.detail(), outcome.critiqueID);
}

Filing prepare(const Reading &reading, const Project &project)
{
    // A reading of one section passes its first and last paragraph to the re-anchoring; a reading
    // of the whole text passes no span.
    const std::optional<std::pair<qint64, qint64>> span = reading.sectionScope
        ? std::optional(std::pair(reading.sectionScope->firstParagraph, reading.sectionScope->lastParagraph))
        : std::nullopt;
    Filing filing;
    filing.reading = reading;
    // `filing.reading.aggregate` keeps the anchors as they came, so later steps must use
    // `filing.aggregate`.
    filing.aggregate = CritiqueReanchor::reanchor(reading.aggregate, reading.draftBody, span);
    if (const Draft *draft = liveDraftHolding(project, reading.draftBody)) {
        filing.draftID = draft->id();
    } else {
        // Version 0 is a placeholder that `numberVersion` replaces at insertion, since the project
        // may gain drafts in between. The draft is dated by the reading.
        filing.minted =
            std::make_unique<Draft>(DraftKind::pastedDraft, reading.draftBody, 0, ManualClock(reading.createdAt));
        filing.draftID = filing.minted->id();
    }
    // The reading's id is made here, before anything is stored, so that the file can be written
    // under it first.
    filing.record = recordOf(newUuid(), filing.draftID, reading, filing.aggregate);
    return filing;
}

QString writeRecord(const CritiqueRecord &record, const CritiqueResultStore &store)
{
    // File and JSON errors both become `storeWriteFailed`, so callers have one error type to
    // catch; any other exception passes through unchanged.
    try {
        return store.save(record);
    } catch (const FileError &error) {
        throw CritiquePersistError(CritiquePersistError::Kind::storeWriteFailed, error.description(), error.detail());
    } catch (const JsonError &error) {
        throw CritiquePersistError(CritiquePersistError::Kind::storeWriteFailed, error.description(), error.detail());
    }
}

bool draftRemains(const Filing &filing, store::Context &context)
{
    // A minted draft is owned by the filing and cannot vanish. An existing one can be deleted
    // after `prepare`, so ask this before `insert`, which uses the result of the same lookup.
    return filing.minted || context.object<Draft>(filing.draftID);
}

bool draftSaved(const Reading &reading, const Project &project)
{
    return std::ranges::any_of(project.liveDrafts(), [&reading](const Draft *draft) {
        // A draft that is inserted but not yet saved does not count, even when its text matches.
        return !draft->isInserted() && draft->body() == reading.draftBody;
    });
}

Outcome insert(Filing &filing, const QString &relativePath, Project &project, store::Context &context,
               const Clock &clock)
{
    const Reading &reading = filing.reading;
    const CritiqueAggregate &aggregate = filing.aggregate;
    Draft *draft = nullptr;
    if (filing.minted) {
        // Must come before the draft joins the project on the next line, or it could be counted
        // among its own predecessors.
        numberVersion(*filing.minted, reading, project);
        filing.minted->project.set(&project);
        // Ownership passes to the context and `filing.minted` is null from here on, so a filing
        // can be inserted only once.
        draft = context.insert(std::move(filing.minted));
        project.noteDraftVersionGiven(reading.promptID, draft->version());
    } else {
        draft = context.object<Draft>(filing.draftID);
    }

    const QUuid id = filing.record.id;
    CritiqueResult::Reading values{aggregate.openingHook,         aggregate.disengagementParagraph,
                                   aggregate.disengagementReason, aggregate.centralArgument,
                                   aggregate.recipientSimulation, aggregate.numericScore};
    auto made = std::make_unique<CritiqueResult>(id, values, reading.createdAt, relativePath);
    made->recipientJSON.set(reading.recipient ? std::optional(reading.recipient->encode()) : std::nullopt);
    made->draft.set(draft);
    made->setReadiness(aggregate.readiness);
    made->readinessNote.set(aggregate.readinessNote);
    made->fullCritiqueCutOff.set(isCutOff(aggregate));
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
    // The levels come from the brief as it stands at insertion. With no checklist the list is
    // empty and there is no brief spelling to apply.
    made->setRubricAssessment(storedRubricLines(aggregate.rubric, checklist ? checklist->rubricLevels : QStringList()));
    made->setMechanics(std::vector(aggregate.mechanics.begin(), aggregate.mechanics.end()));
    // The choice made for this reading wins; the project's current setting only fills in when
    // there was none.
    made->includedMechanics.set(reading.includeMechanics.value_or(project.critiqueIncludesMechanics()));
    made->setSectionScope(reading.sectionScope);
    // The context owns the result now; this pointer is what the findings and confirmations below
    // are linked to.
    CritiqueResult *result = context.insert(std::move(made));

    for (const ParsedFinding &finding : aggregate.findings) {
        // Findings and confirmations are stamped with the clock's time at insertion, while the
        // result carries `reading.createdAt`.
        auto record = std::make_unique<CritiqueFinding>(
            newUuid(),
            CritiqueFinding::Observation{finding.number, finding.category, finding.paragraphAnchor,
                                         finding.quotedSubstring, finding.summary, finding.readerImpact,
                                         finding.recommendation, finding.confidence, finding.noteAnchor},
            clock.now());
        record->critique.set(result);
        context.insert(std::move(record));
    }
    for (const ParsedConfirmation &confirmation : aggregate.confirmations) {
        auto record = std::make_unique<CritiqueConfirmation>(
            newUuid(),
            CritiqueConfirmation::Observation{confirmation.number, confirmation.paragraphAnchor,
                                              confirmation.quotedSubstring, confirmation.summary,
                                              confirmation.readerImpact},
            clock.now());
        // The link is set before the move, after which `record` no longer holds the object.
        record->critique.set(result);
        context.insert(std::move(record));
    }
    // Both pointers refer to objects held by the context, and neither is saved yet.
    return {id, draft, result};
}

} // namespace scrivet::CritiquePersistence
