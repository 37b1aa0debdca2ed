#pragma once

#include "model/critique/CritiqueFinding.h"

#include <QList>
#include <vector>

namespace scrivet {

class AssemblyBlock;
class CritiqueResult;
class DiscussionQueueItem;
class Draft;
class InterviewTurn;
class Paragraph;
class Project;
class WorkingNote;

// The order in which the conversation export lists each kind of record. Every
// sort is stable: records with equal keys keep the order in which their
// relationship gives them.
namespace ConversationExportOrder {

// "## Discovery transcript": by orderIndex.
QList<InterviewTurn *> discoveryTranscript(const Project &project);
// "## Working notes": oldest first.
QList<WorkingNote *> workingNotes(const Project &project);
// "## Assembly scaffold": by orderIndex.
QList<AssemblyBlock *> assemblyScaffold(const Project &project);
// "## Composition draft (paragraphs)": by orderIndex.
QList<Paragraph *> compositionParagraphs(const Project &project);
// "## Drafts": the drafts not in the Trash, newest first.
QList<Draft *> drafts(const Project &project);
// "## Critique (most recent)": the reading's findings by number.
QList<CritiqueFinding *> critiqueFindings(const CritiqueResult &reading);
// "## Per-passage feedback": one group per passage session (a finding without
// a session is a group of its own), the groups by their earliest finding,
// each group's findings by number.
std::vector<CritiqueFinding::PassageGroup> passageFeedback(const Project &project);
// "## Discussion queue (pending items)": oldest first.
QList<DiscussionQueueItem *> discussionQueue(const Project &project);

} // namespace ConversationExportOrder
} // namespace scrivet
