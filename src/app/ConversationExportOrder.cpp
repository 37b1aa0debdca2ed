/*
 * Sorts one piece's records for the export. Each list is taken by value and the copy is sorted, so
 * the project's own order stays as it was, though the pointers still lead to the project's
 * records. Two helpers, one per direction, take a key function, and the public functions pair a
 * list with a key. Passage feedback differs: CritiqueFinding does its grouping and ordering.
 */
#include "app/ConversationExportOrder.h"

#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueResult.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

namespace scrivet::ConversationExportOrder {

namespace {

template <typename T, typename Key>
QList<T *> ascending(QList<T *> records, Key key)
{
    std::stable_sort(records.begin(), records.end(), [&](const T *a, const T *b) { return key(*a) < key(*b); });
    return records;
}

template <typename T, typename Key>
QList<T *> descending(QList<T *> records, Key key)
{
    // Swapping the arguments, rather than reversing an ascending result, keeps equal keys in their
    // given order: dates 1, 2a, 2b come out as 2a, 2b, 1, where a reversal would give 2b, 2a, 1.
    std::stable_sort(records.begin(), records.end(), [&](const T *a, const T *b) { return key(*b) < key(*a); });
    return records;
}

const auto byOrderIndex = [](const auto &record) { return record.orderIndex(); };
const auto byCreatedAt = [](const auto &record) { return record.createdAt(); };

} // namespace

QList<InterviewTurn *> discoveryTranscript(const Project &project)
{
    return ascending(project.interviewTurns(), byOrderIndex);
}

QList<WorkingNote *> workingNotes(const Project &project)
{
    return ascending(project.workingNotes(), byCreatedAt);
}

QList<AssemblyBlock *> assemblyScaffold(const Project &project)
{
    return ascending(project.assemblyBlocks(), byOrderIndex);
}

QList<Paragraph *> compositionParagraphs(const Project &project)
{
    return ascending(project.paragraphs(), byOrderIndex);
}

QList<Draft *> drafts(const Project &project)
{
    return descending(project.liveDrafts(), byCreatedAt);
}

QList<CritiqueFinding *> critiqueFindings(const CritiqueResult &reading)
{
    return ascending(reading.findings(), [](const CritiqueFinding &finding) { return finding.number(); });
}

std::vector<CritiqueFinding::PassageGroup> passageFeedback(const Project &project)
{
    return CritiqueFinding::passageGroups(project.passageFindings());
}

QList<DiscussionQueueItem *> discussionQueue(const Project &project)
{
    return ascending(project.discussionQueue(), byCreatedAt);
}

} // namespace scrivet::ConversationExportOrder
