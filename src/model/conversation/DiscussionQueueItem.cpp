/*
 * Turns findings, confirmations and draft passages into queue items and switches the first two on
 * and off. Each source is first copied into a plain Entry, from which the constructor fills the
 * record. Items from a finding or confirmation carry its identifier, and queued searches the
 * project's queue for that identifier. toggle builds on this: a match is removed, otherwise a new
 * item is inserted and linked to the project.
 */
#include "model/conversation/DiscussionQueueItem.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/ParagraphCitations.h"
#include "model/project/Project.h"

#include <QStringList>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

// Limits the summary of a passage only; its full context is kept whole.
constexpr qsizetype passageSummaryLength = 140;

// The critique's texts are kept in the writer's paragraph numbers: the queue,
// the mentor and the export read them as they are stored.
QString joinedContext(const QString &summary, const QString &readerImpact, const QString &recommendation = {})
{
    // The summary is always the first part, even when empty, while the other two appear only when
    // they have text. Each part converts its own citations, so callers pass the texts unconverted.
    QStringList parts{writerParagraphCitations(summary)};
    if (!readerImpact.isEmpty())
        parts.append(u"Reader impact: "_s + writerParagraphCitations(readerImpact));
    if (!recommendation.isEmpty())
        parts.append(u"Recommendation: "_s + writerParagraphCitations(recommendation));
    return parts.join(u"\n\n"_s);
}

// Scans in queue order and stops at the first match. The project is const but its items are not,
// which lets toggle hand the result to remove.
template <typename Match>
DiscussionQueueItem *firstItem(const Project &project, Match matches)
{
    for (DiscussionQueueItem *item : project.discussionQueue()) {
        if (matches(*item))
            return item;
    }
    return nullptr;
}

} // namespace

const store::Entity &DiscussionQueueItem::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<DiscussionQueueItem>(u"DiscussionQueueItem"_s)
                                            .field("createdAt", &DiscussionQueueItem::createdAt)
                                            .field("sourceKindRaw", &DiscussionQueueItem::sourceKindRaw)
                                            .field("displayCategory", &DiscussionQueueItem::displayCategory)
                                            .field("displaySummary", &DiscussionQueueItem::displaySummary)
                                            .field("fullContext", &DiscussionQueueItem::fullContext)
                                            .field("writerNote", &DiscussionQueueItem::writerNote)
                                            .field("anchorParagraphIndex", &DiscussionQueueItem::anchorParagraphIndex)
                                            .field("sourceFindingID", &DiscussionQueueItem::sourceFindingID)
                                            .field("sourceConfirmationID", &DiscussionQueueItem::sourceConfirmationID)
                                            .ownedBy("project", &DiscussionQueueItem::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(DiscussionQueueItem)

DiscussionQueueItem::DiscussionQueueItem() = default;

// Takes the entry by value so that its strings can be moved into the fields. The project is not
// part of the entry and has to be set afterwards.
DiscussionQueueItem::DiscussionQueueItem(Entry entry, const Clock &clock) : store::Record(newUuid())
{
    createdAt.load(clock.now());
    // The kind is stored as its raw string, which sourceKind() reads back.
    sourceKindRaw.load(rawValue(entry.sourceKind));
    displayCategory.load(std::move(entry.displayCategory));
    displaySummary.load(std::move(entry.displaySummary));
    fullContext.load(std::move(entry.fullContext));
    writerNote.load(std::move(entry.writerNote));
    anchorParagraphIndex.load(entry.anchorParagraphIndex);
    sourceFindingID.load(entry.sourceFindingID);
    sourceConfirmationID.load(entry.sourceConfirmationID);
}

DiscussionQueueItem::SourceKind DiscussionQueueItem::sourceKind() const
{
    const auto kind = enumFromRaw<SourceKind>(sourceKindRaw());
    return kind.value_or(SourceKind::finding);
}

DiscussionQueueItem::Entry DiscussionQueueItem::entryFor(const CritiqueFinding &finding)
{
    Entry entry;
    entry.sourceKind = SourceKind::finding;
    entry.displayCategory = findingCategoryQueueLabel(finding.category());
    entry.displaySummary = writerParagraphCitations(finding.summary());
    // The finding's own summary is passed, not displaySummary, which has already been converted;
    // using that one would convert its citations twice.
    entry.fullContext = joinedContext(finding.summary(), finding.readerImpact(), finding.recommendation());
    entry.anchorParagraphIndex = finding.paragraphAnchor();
    // Only the finding's identifier is set. The confirmation's stays absent, so the item cannot
    // match a search for a confirmation.
    entry.sourceFindingID = finding.id();
    // The texts and the note are copies, so later edits to the finding do not reach an item
    // already queued.
    entry.writerNote = finding.writerNote();
    return entry;
}

DiscussionQueueItem::Entry DiscussionQueueItem::entryFor(const CritiqueConfirmation &confirmation)
{
    Entry entry;
    entry.sourceKind = SourceKind::confirmation;
    // Confirmations share one fixed category, whereas a finding's label depends on its own
    // category.
    entry.displayCategory = u"WORKING — KEEP"_s;
    entry.displaySummary = writerParagraphCitations(confirmation.summary());
    // No recommendation is passed, so the context holds at most the summary and the reader impact.
    entry.fullContext = joinedContext(confirmation.summary(), confirmation.readerImpact());
    entry.anchorParagraphIndex = confirmation.paragraphAnchor();
    entry.sourceConfirmationID = confirmation.id();
    entry.writerNote = confirmation.writerNote();
    return entry;
}

// The entry has no source identifier and no paragraph anchor. queued therefore cannot find a
// passage item, and there is no toggle for passages.
std::optional<DiscussionQueueItem::Entry> DiscussionQueueItem::entryForPassage(const QString &passage,
                                                                               const QString &writerNote)
{
    const QString trimmedPassage = text::trimmed(passage);
    if (trimmedPassage.isEmpty())
        return std::nullopt;
    Entry entry;
    entry.sourceKind = SourceKind::passage;
    entry.displayCategory = u"PASSAGE"_s;
    // The summary is shortened from the trimmed passage, so leading blanks do not use up its
    // length.
    entry.displaySummary = text::truncated(trimmedPassage, passageSummaryLength);
    entry.fullContext = trimmedPassage;
    const QString note = text::trimmed(writerNote);
    // A blank note is left absent, not stored as an empty string.
    if (!note.isEmpty())
        entry.writerNote = note;
    return entry;
}

DiscussionQueueItem *DiscussionQueueItem::queued(const Project &project, const CritiqueFinding &finding)
{
    // Items from other sources have no finding identifier, and an absent value never equals a real
    // one, so they are passed over.
    return firstItem(project, [&](const DiscussionQueueItem &item) { return item.sourceFindingID() == finding.id(); });
}

DiscussionQueueItem *DiscussionQueueItem::queued(const Project &project, const CritiqueConfirmation &confirmation)
{
    return firstItem(project,
                     [&](const DiscussionQueueItem &item) { return item.sourceConfirmationID() == confirmation.id(); });
}

void DiscussionQueueItem::toggle(store::Context &context, Project &project, const CritiqueFinding &finding,
                                 const Clock &clock)
{
    // The search comes first, so an existing item is removed and the early return keeps a new one
    // from being inserted in the same call.
    if (DiscussionQueueItem *item = queued(project, finding)) {
        context.remove(item);
        return;
    }
    // Ownership passes to the context, and the returned pointer is used to set the project, which
    // the constructor left empty.
    auto *item = context.insert(std::make_unique<DiscussionQueueItem>(entryFor(finding), clock));
    item->project.set(&project);
}

void DiscussionQueueItem::toggle(store::Context &context, Project &project, const CritiqueConfirmation &confirmation,
                                 const Clock &clock)
{
    // Follows the same path as the finding's toggle, but matches on sourceConfirmationID.
    if (DiscussionQueueItem *item = queued(project, confirmation)) {
        context.remove(item);
        return;
    }
    auto *item = context.insert(std::make_unique<DiscussionQueueItem>(entryFor(confirmation), clock));
    item->project.set(&project);
}

} // namespace scrivet
