#pragma once

#include "core/Clock.h"
#include "model/discovery/Stakes.h"
#include "model/project/AddresseeShape.h"
#include "model/project/AuthorshipLedger.h"
#include "model/project/FormClassifier.h"
#include "model/project/LengthClass.h"
#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/Phase.h"
#include "model/project/ProjectRoom.h"
#include "model/project/TimePressure.h"
#include "model/project/WritingType.h"
#include "store/Context.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>

namespace scrivet {

// One piece of writing: its own settings and classification, and the root of
// every record stored about it. Deleting a project deletes every record it
// owns and leaves its tags in place.
class Project final : public store::Record {
    SCRIVET_RECORD(Project)

public:
    // As read from the store: the schema defaults below.
    Project();
    // A new piece: a new id, createdAt and (read once more) updatedAt from the
    // clock, writing type `studentApplication`, the rest at their defaults.
    Project(QString title, QString seedText, std::optional<FormClassifier> formClassifier,
            std::optional<QString> promptAnchor, Phase startingPhase, const Clock &clock);

    // Stored fields, in declaration order.
    store::Field<QString> title{this};
    store::Field<QString> writingTypeRaw{this, QStringLiteral("studentApplication")};
    store::Field<QDateTime> createdAt{this};
    store::Field<QDateTime> updatedAt{this};
    store::Field<std::optional<qint64>> wordLimit{this};
    store::Field<std::optional<QString>> importedFrontMatter{this};
    store::Field<std::optional<QString>> importedSourceFilename{this};
    store::Field<bool> critiqueIncludesMechanics{this, false};
    store::Field<QString> seedText{this};
    store::Field<bool> writeWithMe{this, false};
    store::Field<std::optional<QString>> formClassifierRaw{this};
    store::Field<std::optional<QString>> promptAnchor{this};
    store::Field<std::optional<QString>> lengthClassRaw{this};
    store::Field<std::optional<QString>> addresseeShapeRaw{this};
    store::Field<std::optional<QString>> addresseeDescriptor{this};
    store::Field<std::optional<QString>> objective{this};
    store::Field<std::optional<QString>> modeRaw{this};
    store::Field<std::optional<QString>> modifiersRaw{this};
    store::Field<bool> doorHypothesisFlag{this, false};
    store::Field<std::optional<QString>> timePressureRaw{this};
    store::Field<std::optional<QString>> stakesRaw{this};
    store::Field<std::optional<QByteArray>> authorshipLedgerJSON{this};
    store::Field<bool> publicFacing{this, false};
    store::Field<std::optional<QString>> reversibility{this};
    store::Field<bool> askedForReview{this, false};
    store::Field<QString> currentPhaseRaw{this, QStringLiteral("discovery")};
    store::Field<std::optional<QString>> lastVisitedRoomRaw{this};
    store::Field<std::optional<QDateTime>> deletedAt{this};
    store::Field<std::optional<QDateTime>> archivedAt{this};
    // The highest version number ever given to a draft that belongs to no
    // prompt of this piece (see Prompt::draftVersionHighWater).
    store::Field<std::optional<qint64>> draftVersionHighWater{this};
    // Whether the draft of a piece from Word is known to hold the import's
    // current reading of its original: set by every import and update, and
    // by the launch once it has brought a draft an earlier import stored.
    store::Field<bool> importedDraftCurrent{this, false};
    // Whether this build wrote text into the draft of a piece from Word (its
    // paragraphs or a version) while the draft was not known current: the
    // paragraphs that differ from the import's are then the writer's, kept
    // in the current form, and the launch brings only the import's own.
    store::Field<bool> importedDraftEdited{this, false};

    // Owned records: one line per list, naming the owned record's to-one
    // `project` (see store/Context.h). Deleting the project deletes them.
    store::ToMany<class Prompt> prompts{this, "project"};
    store::ToMany<class InterviewTurn> interviewTurns{this, "project"};
    store::ToMany<class Draft> drafts{this, "project"};
    store::ToMany<class MentorContext> mentorContexts{this, "project"};
    store::ToMany<class WorkingNote> workingNotes{this, "project"};
    store::ToMany<class AssemblyBlock> assemblyBlocks{this, "project"};
    store::ToMany<class Paragraph> paragraphs{this, "project"};
    store::ToMany<class DiscoveryHarvestRecord> discoveryHarvests{this, "project"};
    store::ToMany<class CompositionTurn> compositionTurns{this, "project"};
    store::ToMany<class DiscussionQueueItem> discussionQueue{this, "project"};
    store::ToMany<class CritiqueFinding> passageFindings{this, "project"};
    store::ToMany<class ReviewNote> reviewNotes{this, "project"};
    store::ToMany<class ReviewSnippet> reviewSnippets{this, "project"};
    store::ToMany<class ReviewResult> reviewResults{this, "project"};
    store::ToMany<class BriefDocument> briefDocuments{this, "project"};

    // Shared with other projects; deleting either side only unlinks.
    store::ManyToMany<class Tag> tags{this, &Project::tagLinks};
    static const store::JoinRelation &tagLinks();

    // Typed views over the raw fields; none of them fails.
    Phase currentPhase() const;
    void setCurrentPhase(Phase phase);
    WritingType writingType() const;
    std::optional<FormClassifier> formClassifier() const;
    std::optional<LengthClass> lengthClass() const;
    std::optional<AddresseeShape> addresseeShape() const;
    std::optional<Mode> mode() const;
    void setMode(std::optional<Mode> mode);
    std::set<Modifier> modifiers() const;
    void setModifiers(const std::set<Modifier> &modifiers);
    TimePressure timePressure() const;
    std::optional<Stakes> stakes() const;
    AuthorshipLedger authorshipLedger() const;
    // Undecodable stored bytes are first kept beside the store; when they
    // cannot be kept, nothing is written.
    void setAuthorshipLedger(const AuthorshipLedger &ledger);
    std::optional<ProjectRoom> lastVisitedRoom() const;
    void setLastVisitedRoom(ProjectRoom room);

    // Lookups over the drafts, paragraphs and prompts, computed afresh at each
    // call (ProjectLookups.cpp).
    QList<Draft *> liveDrafts() const;
    // The live draft of any prompt created last; of equal dates the first in
    // stored order. None without a live draft.
    Draft *newestLiveDraft() const;
    Draft *latestDraft(const std::optional<QUuid> &promptID) const;
    // One more than the highest number of the group's drafts still stored
    // (the Trash included) and than every number the group ever gave.
    qint64 nextDraftVersion(const std::optional<QUuid> &promptID) const;
    // Records that the group gave `version`: its prompt's high-water mark, or
    // the piece's own for drafts of no prompt of the piece, rises to it.
    // Writes only when the mark rises.
    void noteDraftVersionGiven(const std::optional<QUuid> &promptID, qint64 version);
    // Records that text of this build went into the draft: a piece from Word
    // whose draft is not known current counts as edited
    // (importedDraftEdited). Writes only when that is new.
    void noteDraftWritten();
    std::optional<QString> compositionText(const std::optional<QUuid> &promptID) const;
    Draft *currentFinalDraft(const std::optional<QUuid> &promptID) const;
    bool isFinal() const;
    std::optional<QDateTime> finalDate() const;
    Prompt *promptWithID(const std::optional<QUuid> &promptID) const;
    // The prompts by `orderIndex` (stable), and the index a new prompt takes.
    QList<Prompt *> orderedPrompts() const;
    qint64 nextPromptOrderIndex() const;
};

} // namespace scrivet
